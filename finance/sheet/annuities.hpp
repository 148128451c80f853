// The time-value, cash-flow and conversion functions of the spreadsheet:
// FV PV PMT NPER IPMT PPMT RATE NPV IRR MIRR XNPV XIRR (the closed forms
// and solvers of finance/annuity_forms and finance/cash_flows, with the
// spreadsheet's conventions: type 0 at the end of each period and any other
// at its beginning; NPV's first value one period out), CUMIPMT CUMPRINC
// ISPMT PDURATION RRI FVSCHEDULE EFFECT NOMINAL DOLLARDE DOLLARFR. A result
// that is no finite number (an overflow, no period count reaching fv) is
// #NUM!.
#pragma once

#include <cstddef>

#include "result.hpp"

namespace zelkora::finance::sheet {

Result fv(double rate, double nper, double pmt, double pv, double type);
Result pv(double rate, double nper, double pmt, double fv, double type);
// #NUM!: nper == 0.
Result pmt(double rate, double nper, double pv, double fv, double type);
// #DIV/0!: rate == 0 and pmt == 0; #NUM!: no count of periods reaches fv.
Result nper(double rate, double pmt, double pv, double fv, double type);
// #NUM!: per < 1 or per > nper.
Result ipmt(double rate, double per, double nper, double pv, double fv, double type);
Result ppmt(double rate, double per, double nper, double pv, double fv, double type);
// The root of fv + pv (1 + r)^nper + pmt (1 + r type) ((1 + r)^nper - 1) / r
// nearest guess: finance/cash_flows' solver (any nper), and where it finds
// none, a root the equation touches without crossing it (a double root:
// at r = 0, or at a double where f is exactly zero for a whole nper, or
// zero as far as 2,048 bits tell), found at the equation's extremum. #NUM!:
// nper <= 0 or above 10^6, no root, or pv, pmt and fv of one sign.
Result rate(double nper, double pmt, double pv, double fv, double type, double guess);
// sum of values[i] / (1 + rate)^(i + 1). #NUM!: n == 0; #DIV/0!: rate == -1.
Result npv(double rate, const double *values, std::size_t n);
// The rate where npv of the flows (at times 0 .. n - 1) is zero, the root
// nearest guess. #NUM!: fewer than two flows, flows of one sign, no root.
Result irr(const double *values, std::size_t n, double guess);
// #DIV/0!: flows of one sign (or no positive or no negative flow).
Result mirr(const double *values, std::size_t n, double finance_rate, double reinvest_rate);
// sum of values[i] / (1 + rate)^((dates[i] - dates[0]) / 365), dates whole
// serials. #NUM!: n == 0, rate <= -1, a date before dates[0] or not a date.
Result xnpv(double rate, const double *values, const long long *dates, std::size_t n);
// The rate where xnpv is zero, the root nearest guess. #NUM!: as xnpv,
// flows of one sign, no root.
Result xirr(const double *values, const long long *dates, std::size_t n, double guess);

// The interest (cumipmt) or principal (cumprinc) paid from period
// start_period to end_period (both truncated, both included): the sum of
// ipmt (ppmt) over those periods with fv = 0, the double nearest its exact
// value (from the balance's closed form, not a sum of rounded terms). #NUM!: rate <= 0, nper <= 0, pv <= 0,
// start_period < 1, end_period < start_period, end_period > nper, type
// neither 0 nor 1, more than 10^6 periods.
Result cumipmt(double rate, double nper, double pv, double start_period, double end_period, double type);
Result cumprinc(double rate, double nper, double pv, double start_period, double end_period, double type);
// pv rate (per / nper - 1). #DIV/0!: nper == 0.
Result ispmt(double rate, double per, double nper, double pv);
// log(fv / pv) / log(1 + rate). #NUM!: rate <= 0, pv <= 0, fv <= 0.
Result pduration(double rate, double pv, double fv);
// (fv / pv)^(1 / nper) - 1. #NUM!: nper <= 0, pv == 0, fv / pv < 0.
Result rri(double nper, double pv, double fv);
// principal (1 + schedule[0]) (1 + schedule[1]) ...
Result fvschedule(double principal, const double *schedule, std::size_t n);
// (1 + nominal_rate / npery)^npery - 1, npery truncated.
// #NUM!: nominal_rate <= 0, npery < 1.
Result effect(double nominal_rate, double npery);
// npery ((1 + effect_rate)^(1 / npery) - 1). #NUM!: effect_rate <= 0, npery < 1.
Result nominal(double effect_rate, double npery);
// With d the digits of the truncated fraction (the least d with 10^d >=
// fraction): dollarde: whole part + fractional part 10^d / fraction;
// dollarfr: whole part + fractional part fraction / 10^d.
// #NUM!: fraction < 0; #DIV/0!: fraction < 1.
Result dollarde(double fractional_dollar, double fraction);
Result dollarfr(double decimal_dollar, double fraction);

}  // namespace zelkora::finance::sheet
