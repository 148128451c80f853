// numpy-financial's closed forms of the time value of money: pure functions
// of doubles, with numpy-financial's signs (money paid out is negative,
// money received positive) and its NaN cases.
//
// Arguments, in every function: rate per period as a fraction (0.05 is five
// per cent); nper and per counts of periods (not rounded to whole numbers);
// pmt the payment each period, pv the amount at the start, fv the amount at
// the end, all in the same currency; when 0 for payments at the end of each
// period, 1 for payments at its beginning, anything else gives NaN.
//
// Every equation below is numpy-financial's, with t = (1 + rate) ^ nper,
// u = t - 1, c = 1 + rate * when and f = c u / rate. Each result is the
// double nearest the exact value of its equation for the given (finite)
// doubles, ties to even, over the whole range: an infinity only where the
// exact value overflows, a zero only where it underflows (of the exact
// value's sign; an exact zero is +0), subnormal results rounded as any.
//
// How (annuity_forms.cpp):
//   - a first fast path (closed_form_kernel.hpp): the power's own
//     double-double logarithm and exponential (power/power_steps.hpp)
//     inlined into one function a form, (1 + rate)^n from b^n with b = 1 +
//     rate rounded and the rounding's factor applied to another operand,
//     nper from the same logarithm of 1 + q and of 1 + rate; a proven error
//     bound beside each step (finance/proofs), and the result returned only
//     when every value within the bound rounds to it (the rounding test);
//   - then a fast path in double-double arithmetic: t and u = t - 1 from
//     the power's unrounded pair, or from log(1 + rate), y = nper log(1 +
//     rate), t = e^y and u = e^y - 1 from one series (expm1, so u keeps its
//     relative accuracy for a tiny rate or nper), with its own proven bound
//     and rounding test;
//   - otherwise (one case in billions where the terms do not cancel, and
//     wherever an amount, the rate or nper lies outside [2^-200, 2^200] or
//     |y| > 64) the same equation in wide ball arithmetic
//     (precise/wide_float.hpp) at 128, 256, ... 2,048 bits until the ball
//     rounds to one double. Whole counts of periods up to 2^20 are powered
//     exactly there, so exact ties and exact zeros are decided too.
// Identities that keep the exact value reachable where the plain formula
// overflows or cancels:
//   - fv = B - (pv + B) t with B = pmt c / rate, so fv = B exactly where
//     pv + B = 0 however large t is (the payments only pay the interest),
//     and the payment term is kept where pmt nper or pv t overflow a double;
//   - pv past t = 2^(2^50): -B - (fv - B) / t; pmt there: -(pv + fv / t)
//     rate / (c (1 - 1 / t));
//   - nper = log1p(q) / log1p(rate), q = -(fv + pv) rate / (pmt c + pv
//     rate), from the ratio's log1p (nper near 0, tiny rates and huge
//     |pv / pmt| keep their digits), and from log of the ratio itself where
//     it is below 1/2;
//   - ipmt and ppmt from the balance's closed form (below), through
//     (1 + rate)^-j where the balance grows, so no power overflows.
// Infinite arguments go through numpy-financial's expression in plain
// double arithmetic, as IEEE defines it.
#pragma once

#include <cstddef>

namespace zelkora::finance::annuity {

// Which evaluation gave a result (for tests and benchmarks): the fast path
// (or an exact special case), the wide one, or the wide one still undecided
// at 2,048 bits (the midpoint's rounding: none is known).
enum class Path { kFast, kWide, kUndecided };

// Future value of pv and nper payments of pmt.
//   rate == 0: -(pv + pmt * nper)
//   otherwise: -(pv * t + pmt * f)
// NaN: when not 0 or 1, a NaN argument, a fractional nper with rate < -1,
// rate == -1 with nper < 0 (a division by zero).
// fv(0.05 / 12, 10 * 12, -100, -100, 0) == 15692.92889433582
double fv(double rate, double nper, double pmt, double pv, int when, Path *path = nullptr);

// Present value that nper payments of pmt and a final fv are worth.
//   rate == 0: -(fv + pmt * nper)
//   otherwise: -(fv + pmt * f) / t
// NaN as fv's.
// pv(0.05 / 12, 10 * 12, -100, 15692.93, 0) == -100.00067131621329
double pv(double rate, double nper, double pmt, double fv, int when, Path *path = nullptr);

// Payment per period that takes pv to fv in nper periods.
//   rate == 0: -(fv + pv) / nper
//   otherwise: -(fv + pv * t) / f
// NaN as fv's; nper == 0 divides by zero as IEEE does (+-inf, NaN for 0 / 0).
// pmt(0.075 / 12, 12 * 15, 200000, 0, 0) == -1854.0247200054762
double pmt(double rate, double nper, double pv, double fv, int when, Path *path = nullptr);

// Number of periods that payments of pmt take to bring pv to fv.
//   rate == 0: -(fv + pv) / pmt
//   otherwise, z = pmt * (1 + rate * when) / rate:
//     log((z - fv) / (z + pv)) / log(1 + rate)
// NaN: when not 0 or 1, a NaN argument, rate <= -1, a negative ratio (no
// number of periods reaches fv), and z + pv == 0 unless z - fv has the
// rate's sign (then +-inf: the payments only pay the interest); z == fv
// gives log(0) / log(1 + rate), an infinity.
// nper(0.07 / 12, -150, 8000, 0, 0) == 64.07334877066212
double nper(double rate, double pmt, double pv, double fv, int when, Path *path = nullptr);

// Interest part of the payment of period per (1 .. nper).
//   fv(rate, per - 1, pmt(rate, nper, pv, fv, when), pv, when) * rate, that
//   is minus the balance after per - 1 periods times the rate, divided by
//   (1 + rate) when payments fall at the beginning of each period; 0 for
//   per == 1 with when == 1 (nothing has accrued yet); with rate == 0, 0.
//   NaN for a per outside 1 .. nper, and as fv's.
// computed as rate (fv u_k / u_n - pv t_k u_m / u_n) / (1 + rate * when),
// k = per - 1, m = nper - k, u_j = t_j - 1 (the same value: with pmt's own
// expression put in, t_n u_k - t_k u_n = -t_k u_m).
// ipmt(0.0824 / 12, 1, 12, 2500, 0, 0) == -17.166666666666668
double ipmt(double rate, double per, double nper, double pv, double fv, int when, Path *path = nullptr);

// Principal part of the payment of period per: pmt(...) - ipmt(...),
// computed as -rate (t_k / u_n) (fv + pv) / (1 + rate * when) (pmt itself
// for rate == 0 or the first period paid at once).
// ppmt(0.0824 / 12, 1, 12, 2500, 0, 0) == -200.5819236867802
double ppmt(double rate, double per, double nper, double pv, double fv, int when, Path *path = nullptr);

// An amortization schedule (see zf_amortization_schedule in numbers.h for
// the contract): period k + 1's payment, interest, principal and the balance
// after it, into arrays of nper doubles (any may be null). cents: whole cents
// as lenders count them. Returns false, leaving the arrays to the caller,
// when a cents schedule meets an amount of 2^53 cents or more (or one that
// is not finite), which whole cents in a double cannot hold. Without cents
// each piece is its exact value rounded once: pmt, ipmt, ppmt and the
// balance pv t_j u_(n-j) / u_n.
// The arguments are the caller's to check: finite, when 0 or 1, nper >= 1.
bool amortization_schedule(double rate, std::size_t nper, double pv, int when, bool cents, double *payment,
                           double *interest, double *principal, double *balance);

// value rounded to the nearest whole cent, halves away from zero: the double
// nearest to that decimal number of cents, decided on value's exact binary
// value (the double written 2.675 lies below 2.675, so it gives 2.67).
// Values of 2^53 cents or more, NaN and infinities are returned as they are.
// round_to_cents(0.125) == 0.13; round_to_cents(-0.125) == -0.13
double round_to_cents(double value);

}  // namespace zelkora::finance::annuity
