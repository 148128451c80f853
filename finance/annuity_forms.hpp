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
// Every equation below is numpy-financial's and is what is computed, with
// t = (1 + rate) ^ nper and f = (1 + rate * when) * (t - 1) / rate. The
// result is the exact value of that equation for the given doubles, rounded
// once, within a small fraction of an ulp beyond the final rounding wherever
// the final sum does not cancel:
//   - 1 + rate is kept as the exact pair hi + lo, and
//     t = power(hi, nper) * (1 + nper * lo / hi + (nper * lo / hi)^2 / 2),
//     which drops only terms below 2^-100 for nper < 2^26 (a rounded 1 + rate
//     would be nper ulps off);
//   - where t lies in [1/2, 4), t - 1 would lose the bits power() rounded
//     away, so t is instead computed in double-double arithmetic: for a
//     whole nper by squaring hi + lo (about 2 log2(nper) products, each
//     within 5 * 2^-106), otherwise (or for t within 2^-30 of 1) as
//     e^(nper log(1 + rate)), log(1 + rate) from natural_log() and one
//     Newton step, e^y - 1 from its series: t - 1 then keeps its relative
//     accuracy however close t is to 1;
//   - the rest runs in double-double arithmetic (about 106 bits), and the
//     sum is rounded to a double at the end.
// Past t = 2^512, pmt and pv are worked out from 1 / t, so that pv * t
// overflowing does not stop them. Where the double-double evaluation gives
// no finite result (an intermediate value overflows), the
// equation is evaluated in plain double arithmetic instead, one rounded
// operation at a time as written, so infinities and NaNs are the
// arithmetic's. x ^ y is power() (power/power.hpp) and log is
// natural_log(): the same bits on every target.
#pragma once

#include <cstddef>

namespace zelkora::finance::annuity {

// Future value of pv and nper payments of pmt.
//   rate == 0: -(pv + pmt * nper)
//   otherwise: -(pv * t + pmt * f)
// fv(0.05 / 12, 10 * 12, -100, -100, 0) == 15692.928894335748
double fv(double rate, double nper, double pmt, double pv, int when);

// Present value that nper payments of pmt and a final fv are worth.
//   rate == 0: -(fv + pmt * nper)
//   otherwise: -(fv + pmt * f) / t
// pv(0.05 / 12, 10 * 12, -100, 15692.93, 0) == -100.00067131625819
double pv(double rate, double nper, double pmt, double fv, int when);

// Payment per period that takes pv to fv in nper periods.
//   rate == 0: -(fv + pv) / nper
//   otherwise: -(fv + pv * t) / f
// pmt(0.075 / 12, 12 * 15, 200000, 0, 0) == -1854.0247200054619
double pmt(double rate, double nper, double pv, double fv, int when);

// Number of periods that payments of pmt take to bring pv to fv.
//   rate == 0: -(fv + pv) / pmt
//   otherwise, z = pmt * (1 + rate * when) / rate:
//     log((z - fv) / (z + pv)) / log(1 + rate)
// computed as log(1 + q) / log(1 + rate) with q = -(fv + pv) / (z + pv),
// both logarithms of a double-double argument. NaN where the argument of the
// first logarithm is negative: no number of periods reaches fv.
// nper(0.07 / 12, -150, 8000, 0, 0) == 64.07334877066185
double nper(double rate, double pmt, double pv, double fv, int when);

// Interest part of the payment of period per (1 .. nper).
//   fv(rate, per - 1, pmt(rate, nper, pv, fv, when), pv, when) * rate, that
//   is minus the balance after per - 1 periods times the rate, divided by
//   (1 + rate) when payments fall at the beginning of each period; 0 for
//   per == 1 with when == 1 (nothing has accrued yet); with rate == 0, 0.
//   NaN for a per outside 1 .. nper.
// computed as rate (fv u_k / u_n - pv (t_k / u_n) u_m) / (1 + rate * when),
// k = per - 1, m = nper - k, u_j = t_j - 1 (the same value: see the .cpp).
// ipmt(0.0824 / 12, 1, 12, 2500, 0, 0) == -17.166666666666668
double ipmt(double rate, double per, double nper, double pv, double fv, int when);

// Principal part of the payment of period per: pmt(...) - ipmt(...),
// computed as -rate (t_k / u_n) (fv + pv) / (1 + rate * when) (pmt itself
// for rate == 0 or the first period paid at once).
// ppmt(0.0824 / 12, 1, 12, 2500, 0, 0) == -200.5819236867802
double ppmt(double rate, double per, double nper, double pv, double fv, int when);

// The same three with t's power already computed: power_of_growth must be
// power(1 + rate, nper) (1 + rate as a rounded double). fv(...) is
// fv_with_power(..., power(1 + rate, nper)), bit for bit, so that a caller
// can compute the powers of many cases at once with power_array().
double growth_base(double rate);  // 1 + rate, rounded: the power's base
double fv_with_power(double rate, double nper, double pmt, double pv, int when, double power_of_growth);
double pv_with_power(double rate, double nper, double pmt, double fv, int when, double power_of_growth);
double pmt_with_power(double rate, double nper, double pv, double fv, int when, double power_of_growth);

// An amortization schedule (see zf_amortization_schedule in numbers.h for
// the contract): period k + 1's payment, interest, principal and the balance
// after it, into arrays of nper doubles (any may be null). cents: whole cents
// as lenders count them. Returns false, leaving the arrays to the caller,
// when a cents schedule meets an amount of 2^53 cents or more (or one that
// is not finite), which whole cents in a double cannot hold.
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
