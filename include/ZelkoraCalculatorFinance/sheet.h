/*
 * ZelkoraFinanceNumbers: the spreadsheet's financial functions.
 *
 *   #include <ZelkoraCalculatorFinance/sheet.h>
 *
 *   double p;
 *   if (zf_sheet_price(39493, 43054, 0.0575, 0.065, 100, 2, 0, &p) == ZF_SHEET_OK) { ... }
 *
 * One function per spreadsheet function, named after it in lower case, with
 * its arguments in its order (each optional one must be given: the
 * spreadsheet's default is named in docs/sheet.md). Each returns
 * ZF_SHEET_OK and writes the result through `result`, or returns the error
 * value the spreadsheet gives and writes nothing.
 *
 * Dates are serial day numbers: days since 1899-12-30 (45292 is 2024-01-01),
 * proleptic Gregorian, 0 .. 2958465 (9999-12-31); a fraction (a time of day)
 * is dropped. basis, frequency, month, npery, DOLLARDE's and DOLLARFR's
 * fraction and the periods the spreadsheet counts in whole numbers are
 * truncated toward zero. For every function and argument:
 *   - a NaN: ZF_SHEET_VALUE (#VALUE!: not a number);
 *   - an infinity, a serial outside 0 .. 2958465, a basis outside 0 .. 4, a
 *     frequency other than 1, 2 or 4: ZF_SHEET_NUM (#NUM!);
 *   - a result that overflows: ZF_SHEET_NUM;
 *   - a null result pointer, or a null array with a nonzero count:
 *     ZF_SHEET_VALUE, nothing written.
 * The first argument in order that is wrong decides the error, each
 * argument's own fault (a NaN, an infinity, a serial, basis or frequency
 * out of range) before any condition between arguments (settlement before
 * maturity); each function's own cases are listed with it.
 *
 * Every closed form is evaluated in double-double arithmetic (about 106
 * bits; powers with fractional exponents as e^(x log(1 + r)) in
 * double-double) and rounded once; every solver returns a double next to the
 * exact root, where the function changes sign. docs/sheet.md says how close
 * each is to the exact value, as measured against an independent exact
 * reference.
 *
 * Pure functions: no allocation, no global or thread state, no locale, no
 * errno, safe from any thread, never throwing; the same bits on every
 * target.
 */
#ifndef ZELKORACALCULATORFINANCE_SHEET_H
#define ZELKORACALCULATORFINANCE_SHEET_H

#include <stddef.h>

#include "numbers.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The spreadsheet's error values. */
typedef enum zf_sheet_error {
  ZF_SHEET_OK = 0,    /* the result is written */
  ZF_SHEET_NUM = 1,   /* #NUM!: a number outside the function's domain, or no root */
  ZF_SHEET_VALUE = 2, /* #VALUE!: not a number (NaN), or no place for the result */
  ZF_SHEET_DIV0 = 3   /* #DIV/0!: the definition divides by zero */
} zf_sheet_error;

/* The error value's text as a spreadsheet shows it: "#NUM!", "#VALUE!",
 * "#DIV/0!", or "" for ZF_SHEET_OK. Never null. */
ZF_API const char *zf_sheet_error_text(zf_sheet_error error);

/* ---- Day counts and coupon dates ------------------------------------------- */
/*
 * Bases: 0 US (NASD) 30/360, 1 actual/actual, 2 actual/360, 3 actual/365,
 * 4 European 30/360. Coupon dates fall every 12 / frequency months back from
 * maturity on maturity's day of the month (every month's last day when
 * maturity is a month's last day). Every function below with settlement and
 * maturity: #NUM! when settlement >= maturity.
 */
/* YEARFRAC: Years from start_date to end_date (either order): 30/360 days / 360 for
 * bases 0 and 4, days / 360 or / 365 for 2 and 3; basis 1: days / 366 within
 * a year whose span holds a February 29, / 365 within other years, over
 * several years / the average length of the calendar years spanned. */
ZF_API zf_sheet_error zf_sheet_yearfrac(double start_date, double end_date, double basis, double *result);
/* COUPDAYBS: Days from the coupon date before settlement to settlement (the basis's count). */
ZF_API zf_sheet_error zf_sheet_coupdaybs(double settlement, double maturity, double frequency, double basis,
                                         double *result);
/* COUPDAYS: Days of settlement's coupon period: actual (basis 1), 365 / frequency (3), 360 / frequency (0, 2, 4). */
ZF_API zf_sheet_error zf_sheet_coupdays(double settlement, double maturity, double frequency, double basis,
                                        double *result);
/* COUPDAYSNC: Days from settlement to the next coupon date: coupdays - coupdaybs for bases 0 and 4, actual days
 * otherwise. */
ZF_API zf_sheet_error zf_sheet_coupdaysnc(double settlement, double maturity, double frequency, double basis,
                                          double *result);
/* COUPNCD: The next coupon date after settlement, a serial. */
ZF_API zf_sheet_error zf_sheet_coupncd(double settlement, double maturity, double frequency, double basis,
                                       double *result);
/* COUPNUM: Coupons payable from settlement to maturity. */
ZF_API zf_sheet_error zf_sheet_coupnum(double settlement, double maturity, double frequency, double basis,
                                       double *result);
/* COUPPCD: The last coupon date on or before settlement, a serial. */
ZF_API zf_sheet_error zf_sheet_couppcd(double settlement, double maturity, double frequency, double basis,
                                       double *result);

/* ---- Coupon bonds ---------------------------------------------------------- */
/*
 * C = 100 rate / frequency, v = 1 / (1 + yld / frequency); E, A, DSC, N:
 * coupdays, coupdaybs, coupdaysnc, coupnum.
 */
/* PRICE: Price per 100 of face: N > 1: v^(DSC/E) (redemption v^(N-1) + C (1 + v + ... + v^(N-1))) - C A/E;
 * N == 1: (redemption + C) / (1 + DSC/E yld/frequency) - C A/E.
 * #NUM!: rate < 0, yld < 0, redemption <= 0.
 * zf_sheet_price(39493, 43054, 0.0575, 0.065, 100, 2, 0, &p): p == 94.6343616213221 */
ZF_API zf_sheet_error zf_sheet_price(double settlement, double maturity, double rate, double yld, double redemption,
                                     double frequency, double basis, double *result);
/* YIELD: The yld at which price is pr: the double nearest the exact root (N == 1: the closed form).
 * #NUM!: rate < 0, pr <= 0, redemption <= 0, no root above -frequency 1023/1024; #DIV/0!: N == 1 and DSC == 0. */
ZF_API zf_sheet_error zf_sheet_yield(double settlement, double maturity, double rate, double pr, double redemption,
                                     double frequency, double basis, double *result);
/* DURATION: Macaulay duration in years: the flows' times (k - 1 + DSC/E periods) weighted by their present values, /
 * frequency.
 * #NUM!: coupon < 0, yld < 0. */
ZF_API zf_sheet_error zf_sheet_duration(double settlement, double maturity, double coupon, double yld, double frequency,
                                        double basis, double *result);
/* MDURATION: duration / (1 + yld / frequency). #NUM! as duration. */
ZF_API zf_sheet_error zf_sheet_mduration(double settlement, double maturity, double coupon, double yld,
                                         double frequency, double basis, double *result);
/* ACCRINT: Accrued interest: par rate / frequency times the sum, over the quasi-coupon periods dated from
 * first_interest that [start, settlement] meets, of its days there / the period's length (a whole period 1); start =
 * issue, or with calc_method == 0 and settlement after first_interest, the last coupon date on or before settlement.
 * #NUM!: issue >= settlement, rate <= 0, par <= 0. */
ZF_API zf_sheet_error zf_sheet_accrint(double issue, double first_interest, double settlement, double rate, double par,
                                       double frequency, double basis, int calc_method, double *result);
/* ACCRINTM: par rate yearfrac(issue, settlement, basis). #NUM!: issue >= settlement, rate <= 0, par <= 0. */
ZF_API zf_sheet_error zf_sheet_accrintm(double issue, double settlement, double rate, double par, double basis,
                                        double *result);
/* ODDFPRICE: Price with an odd (short or long) first period: the odd coupon, the regular coupons and the redemption
 * discounted
 * by v from their times in periods, less the interest accrued from issue (see docs/sheet.md).
 * #NUM!: unless maturity > first_coupon > settlement > issue; rate < 0, yld < 0, redemption <= 0. */
ZF_API zf_sheet_error zf_sheet_oddfprice(double settlement, double maturity, double issue, double first_coupon,
                                         double rate, double yld, double redemption, double frequency, double basis,
                                         double *result);
/* ODDFYIELD: The yld at which oddfprice is pr (the double nearest the root). #NUM! as oddfprice, pr <= 0, no root. */
ZF_API zf_sheet_error zf_sheet_oddfyield(double settlement, double maturity, double issue, double first_coupon,
                                         double rate, double pr, double redemption, double frequency, double basis,
                                         double *result);
/* ODDLPRICE: Price with an odd last period: (redemption + C sum DC/NL) / (1 + yld/frequency sum DSC/NL) - C sum A/NL
 * over the quasi-coupon periods from last_interest to maturity. #NUM!: unless maturity > settlement > last_interest;
 * rate < 0, yld < 0, redemption <= 0. */
ZF_API zf_sheet_error zf_sheet_oddlprice(double settlement, double maturity, double last_interest, double rate,
                                         double yld, double redemption, double frequency, double basis, double *result);
/* ODDLYIELD: oddlprice solved for yld (closed form). #NUM! as oddlprice, pr <= 0; #DIV/0!: 30/360 counts no days
 * from settlement to maturity. */
ZF_API zf_sheet_error zf_sheet_oddlyield(double settlement, double maturity, double last_interest, double rate,
                                         double pr, double redemption, double frequency, double basis, double *result);

/* ---- Discount securities and Treasury bills -------------------------------- */
/*
 * Y = yearfrac(settlement, maturity, basis). Treasury bills count actual days, DSM, and take a maturity at most a
 * year (12 months) after settlement, #NUM! otherwise.
 */
/* DISC: (redemption - pr) / redemption / Y. #NUM!: pr <= 0, redemption <= 0; #DIV/0!: Y == 0. */
ZF_API zf_sheet_error zf_sheet_disc(double settlement, double maturity, double pr, double redemption, double basis,
                                    double *result);
/* INTRATE: (redemption - investment) / investment / Y. #NUM!: investment <= 0, redemption <= 0; #DIV/0!: Y == 0. */
ZF_API zf_sheet_error zf_sheet_intrate(double settlement, double maturity, double investment, double redemption,
                                       double basis, double *result);
/* RECEIVED: investment / (1 - discount Y). #NUM!: investment <= 0, discount <= 0, 1 - discount Y <= 0. */
ZF_API zf_sheet_error zf_sheet_received(double settlement, double maturity, double investment, double discount,
                                        double basis, double *result);
/* PRICEDISC: redemption (1 - discount Y). #NUM!: discount <= 0, redemption <= 0. */
ZF_API zf_sheet_error zf_sheet_pricedisc(double settlement, double maturity, double discount, double redemption,
                                         double basis, double *result);
/* YIELDDISC: (redemption - pr) / pr / Y. #NUM!: pr <= 0, redemption <= 0; #DIV/0!: Y == 0. */
ZF_API zf_sheet_error zf_sheet_yielddisc(double settlement, double maturity, double pr, double redemption, double basis,
                                         double *result);
/* PRICEMAT: (100 + 100 rate Yim) / (1 + yld Y) - 100 rate Yis, Yim and Yis the year fractions from issue to maturity
 * and to settlement. #NUM!: issue > settlement, rate < 0, yld < 0. */
ZF_API zf_sheet_error zf_sheet_pricemat(double settlement, double maturity, double issue, double rate, double yld,
                                        double basis, double *result);
/* YIELDMAT: ((100 + 100 rate Yim) - (pr + 100 rate Yis)) / (pr + 100 rate Yis) / Y. #NUM!: issue > settlement, rate <
 * 0, pr
 * <= 0; #DIV/0!: Y == 0. */
ZF_API zf_sheet_error zf_sheet_yieldmat(double settlement, double maturity, double issue, double rate, double pr,
                                        double basis, double *result);
/* TBILLEQ: 365 discount / (360 - discount DSM). #NUM!: discount <= 0, a denominator <= 0. */
ZF_API zf_sheet_error zf_sheet_tbilleq(double settlement, double maturity, double discount, double *result);
/* TBILLPRICE: 100 (1 - discount DSM / 360). #NUM!: discount <= 0, a price <= 0. */
ZF_API zf_sheet_error zf_sheet_tbillprice(double settlement, double maturity, double discount, double *result);
/* TBILLYIELD: (100 - pr) / pr 360 / DSM. #NUM!: pr <= 0. */
ZF_API zf_sheet_error zf_sheet_tbillyield(double settlement, double maturity, double pr, double *result);

/* ---- Depreciation ---------------------------------------------------------- */
/*
 * Periods count from 1 (AMORLINC and AMORDEGRC from 0).
 */
/* SLN: (cost - salvage) / life. #DIV/0!: life == 0. */
ZF_API zf_sheet_error zf_sheet_sln(double cost, double salvage, double life, double *result);
/* SYD: (cost - salvage) (life - per + 1) 2 / (life (life + 1)). #NUM!: life <= 0, per <= 0, per > life. */
ZF_API zf_sheet_error zf_sheet_syd(double cost, double salvage, double life, double per, double *result);
/* DB: Fixed-declining balance, rate 1 - (salvage / cost)^(1 / life) rounded to three decimals; the first period counts
 * month / 12 of a year, period life + 1 the rest. period and month truncated (month 12 when the spreadsheet's is
 * left out).
 * #NUM!: cost < 0, salvage < 0, life <= 0, month outside 1 .. 12, period < 1 or past the last. */
ZF_API zf_sheet_error zf_sheet_db(double cost, double salvage, double life, double period, double month,
                                  double *result);
/* DDB: Declining balance at factor / life a period (factor 2 when left out): min(V k, V - salvage), V the value before
 * the period, never below salvage. #NUM!: cost < 0, salvage < 0, life <= 0, period <= 0, period > life, factor <=
 * 0. */
ZF_API zf_sheet_error zf_sheet_ddb(double cost, double salvage, double life, double period, double factor,
                                   double *result);
/* VDB: Depreciation from start_period to end_period (fractions of a period pro rata) by declining balance at factor,
 * switching to straight line when that is larger unless no_switch. #NUM!: cost < 0, salvage < 0, life <= 0,
 * start_period < 0, end_period < start_period, end_period > life, factor <= 0, end_period > 10^6. */
ZF_API zf_sheet_error zf_sheet_vdb(double cost, double salvage, double life, double start_period, double end_period,
                                   double factor, int no_switch, double *result);
/* AMORLINC: French linear: period 0 cost rate yearfrac(date_purchased, first_period, basis), then cost rate until cost
 * - salvage is used up. #NUM!: cost < 0, salvage < 0 or > cost, period < 0, rate <= 0, date_purchased > first_period,
 * basis 2. */
ZF_API zf_sheet_error zf_sheet_amorlinc(double cost, double date_purchased, double first_period, double salvage,
                                        double period, double rate, double basis, double *result);
/* AMORDEGRC: French declining: rate times 1.5 (life 1 / rate 3 .. 4), 2 (5 .. 6) or 2.5 (above 6), amounts rounded to
 * whole numbers, half the value in each of the last two periods. #NUM!: as amorlinc, a life below 3 or between 4 and 5.
 */
ZF_API zf_sheet_error zf_sheet_amordegrc(double cost, double date_purchased, double first_period, double salvage,
                                         double period, double rate, double basis, double *result);

/* ---- Time value and cash flows --------------------------------------------- */
/*
 * type 0: payments at the end of each period; any other value: at its beginning. Money paid out is negative.
 */
/* FV: Future value: -(pv t + pmt (1 + rate type) (t - 1) / rate), t = (1 + rate)^nper; -(pv + pmt nper) at rate 0. */
ZF_API zf_sheet_error zf_sheet_fv(double rate, double nper, double pmt, double pv, double type, double *result);
/* PV: Present value: -(fv + pmt (1 + rate type) (t - 1) / rate) / t. */
ZF_API zf_sheet_error zf_sheet_pv(double rate, double nper, double pmt, double fv, double type, double *result);
/* PMT: Payment: -(fv + pv t) / ((1 + rate type) (t - 1) / rate). #NUM!: nper == 0. */
ZF_API zf_sheet_error zf_sheet_pmt(double rate, double nper, double pv, double fv, double type, double *result);
/* NPER: Periods: log((z - fv) / (z + pv)) / log(1 + rate), z = pmt (1 + rate type) / rate. #DIV/0!: rate == 0 and pmt
 * == 0; #NUM!: none. */
ZF_API zf_sheet_error zf_sheet_nper(double rate, double pmt, double pv, double fv, double type, double *result);
/* IPMT: Interest part of payment per. #NUM!: per < 1, per > nper. */
ZF_API zf_sheet_error zf_sheet_ipmt(double rate, double per, double nper, double pv, double fv, double type,
                                    double *result);
/* PPMT: Principal part of payment per. #NUM!: per < 1, per > nper. */
ZF_API zf_sheet_error zf_sheet_ppmt(double rate, double per, double nper, double pv, double fv, double type,
                                    double *result);
/* RATE: Rate per period balancing pv, nper payments pmt and fv, the root nearest guess, whole or fractional nper (a
 * root the equation only touches, a double root, included). #NUM!: nper <= 0 or above 10^6, no root. */
ZF_API zf_sheet_error zf_sheet_rate(double nper, double pmt, double pv, double fv, double type, double guess,
                                    double *result);
/* NPV: sum of values[i] / (1 + rate)^(i + 1): the first value one period out. #NUM!: n == 0; #DIV/0!: rate == -1. */
ZF_API zf_sheet_error zf_sheet_npv(double rate, const double *values, size_t n, double *result);
/* IRR: The rate where the flows at times 0 .. n - 1 balance, the root nearest guess. #NUM!: n < 2, flows of one sign,
 * no root. */
ZF_API zf_sheet_error zf_sheet_irr(const double *values, size_t n, double guess, double *result);
/* MIRR: ((-npv(reinvest_rate, positive) (1 + reinvest_rate)^n) / (npv(finance_rate, negative) (1 + finance_rate)))^(1 /
 * (n - 1)) - 1. #DIV/0!: no flow of one of the signs. */
ZF_API zf_sheet_error zf_sheet_mirr(const double *values, size_t n, double finance_rate, double reinvest_rate,
                                    double *result);
/* XNPV: sum of values[i] / (1 + rate)^((dates[i] - dates[0]) / 365). #NUM!: n == 0, rate <= -1, a date before dates[0]
 * or outside 0 .. 2958465. */
ZF_API zf_sheet_error zf_sheet_xnpv(double rate, const double *values, const long long *dates, size_t n,
                                    double *result);
/* XIRR: The rate where xnpv is zero, the root nearest guess. #NUM!: as xnpv, n < 2, flows of one sign, no root. */
ZF_API zf_sheet_error zf_sheet_xirr(const double *values, const long long *dates, size_t n, double guess,
                                    double *result);
/* CUMIPMT: Interest paid from start_period to end_period (truncated, inclusive): the sum of ipmt (fv 0), the double
 * nearest its exact value. #NUM!: rate <= 0,
 * nper <= 0, pv <= 0, start_period < 1, end_period < start_period, end_period > nper, type neither 0 nor 1. */
ZF_API zf_sheet_error zf_sheet_cumipmt(double rate, double nper, double pv, double start_period, double end_period,
                                       double type, double *result);
/* CUMPRINC: Principal paid over the same periods: the sum of ppmt, the double nearest it. #NUM! as cumipmt. */
ZF_API zf_sheet_error zf_sheet_cumprinc(double rate, double nper, double pv, double start_period, double end_period,
                                        double type, double *result);
/* ISPMT: Interest of period per of a loan repaid in equal principal parts: pv rate (per / nper - 1). #DIV/0!: nper ==
 * 0. */
ZF_API zf_sheet_error zf_sheet_ispmt(double rate, double per, double nper, double pv, double *result);
/* PDURATION: Periods for pv to grow to fv: log(fv / pv) / log(1 + rate). #NUM!: rate <= 0, pv <= 0, fv <= 0. */
ZF_API zf_sheet_error zf_sheet_pduration(double rate, double pv, double fv, double *result);
/* RRI: Equivalent rate: (fv / pv)^(1 / nper) - 1. #NUM!: nper <= 0, pv == 0, fv / pv < 0. */
ZF_API zf_sheet_error zf_sheet_rri(double nper, double pv, double fv, double *result);
/* FVSCHEDULE: principal (1 + schedule[0]) (1 + schedule[1]) ... (principal for n == 0). */
ZF_API zf_sheet_error zf_sheet_fvschedule(double principal, const double *schedule, size_t n, double *result);
/* EFFECT: (1 + nominal_rate / npery)^npery - 1, npery truncated. #NUM!: nominal_rate <= 0, npery < 1. */
ZF_API zf_sheet_error zf_sheet_effect(double nominal_rate, double npery, double *result);
/* NOMINAL: npery ((1 + effect_rate)^(1 / npery) - 1), npery truncated. #NUM!: effect_rate <= 0, npery < 1. */
ZF_API zf_sheet_error zf_sheet_nominal(double effect_rate, double npery, double *result);
/* DOLLARDE: whole part + fractional part 10^d / fraction, d the digits of the truncated fraction. #NUM!: fraction < 0;
 * #DIV/0!: fraction < 1. */
ZF_API zf_sheet_error zf_sheet_dollarde(double fractional_dollar, double fraction, double *result);
/* DOLLARFR: whole part + fractional part fraction / 10^d. #NUM!: fraction < 0; #DIV/0!: fraction < 1. */
ZF_API zf_sheet_error zf_sheet_dollarfr(double decimal_dollar, double fraction, double *result);

#ifdef __cplusplus
}
#endif

#endif /* ZELKORACALCULATORFINANCE_SHEET_H */
