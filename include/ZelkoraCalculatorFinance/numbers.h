/*
 * ZelkoraFinanceNumbers: the time-value and cash-flow functions as numbers.
 *
 *   #include <ZelkoraCalculatorFinance/numbers.h>
 *
 *   double payment = zf_pmt(0.05 / 12, 360, 200000, 0, ZF_WHEN_END);
 *   // payment == -1073.643246024278: money paid out is negative
 *
 *   double flows[] = {-100, 39, 59, 55, 20};
 *   double r;
 *   if (zf_irr(flows, 5, &r) == ZF_OK) { ... r == 0.2809484211599611 ... }
 *
 * Usable from C and C++. The signs, argument orders and results follow
 * numpy-financial: cash paid out is negative, cash received is positive, and
 * a closed form returns NaN where numpy-financial returns NaN.
 *
 * Every function here is a pure function of its arguments: no allocation, no
 * global or thread state, no locale, no errno, safe from any thread. The
 * closed forms are correctly rounded (the double nearest their exact value);
 * everything is computed from IEEE double operations and integers alone, so
 * a call gives the same bits on every target. Nothing here throws; a null pointer with a nonzero count
 * is answered with ZF_BAD_ARGUMENT, never read.
 */
#ifndef ZELKORACALCULATORFINANCE_NUMBERS_H
#define ZELKORACALCULATORFINANCE_NUMBERS_H

#include <stddef.h>

#if defined(_WIN32)
#if defined(ZELKORA_NUMBERS_BUILDING)
#define ZF_API __declspec(dllexport)
#else
#define ZF_API __declspec(dllimport)
#endif
#else
#define ZF_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* When payments fall: at the end of each period (an ordinary annuity) or at
 * its beginning (an annuity due). Any other value of a `when` argument gives
 * NaN from a closed form and ZF_BAD_ARGUMENT from a solver. */
#define ZF_WHEN_END 0
#define ZF_WHEN_BEGIN 1

/* The most cash flows that npv, irr, irr_all, mirr, xnpv and xirr take. */
#define ZF_MAX_FLOWS 1000000

/* How a solver or a function that fills arrays ended. Only ZF_OK comes with a
 * result; with any other status the result is set to NaN. */
typedef enum zf_status {
  ZF_OK = 0,                 /* the result is set */
  ZF_NO_ROOT = 1,            /* the flows have no root in (-1, inf) (rate, irr, xirr, nper: no solution) */
  ZF_TOO_FEW_FLOWS = 2,      /* fewer than two flows (or nper < 1 for a schedule) */
  ZF_ONE_SIGN = 3,           /* every flow has the same sign, or all are zero: no rate can balance them */
  ZF_NOT_FINITE = 4,         /* a NaN or an infinity among the inputs */
  ZF_DATES_OUT_OF_ORDER = 5, /* a day before the first flow's day */
  ZF_BAD_ARGUMENT = 6,       /* `when` neither 0 nor 1, a null pointer, more than ZF_MAX_FLOWS flows */
  ZF_TOO_SMALL = 7           /* irr_all: more roots than the caller's array holds; the first ones are set */
} zf_status;

/* The text of a status, e.g. "no root", for messages. Never null. */
ZF_API const char *zf_status_text(zf_status status);

/* ---- Closed forms (numpy-financial's) ---------------------------------- */
/*
 * Each returns the double nearest the exact value of its equation for the
 * given doubles, ties to even, over the whole double range: an infinity only
 * where the exact value overflows, a zero only where it underflows (with the
 * exact value's sign; an exact zero is +0), subnormal results correctly
 * rounded, NaN only in the cases listed with each function. numpy-financial
 * evaluates the same equations one rounded operation at a time, so its
 * results (and the examples in its documentation) can differ in the last
 * digits, e.g. 15692.928894335748 for the fv example below, and overflow,
 * lose the payments or give NaN where the exact value is an ordinary number.
 * With an infinite argument the equation is evaluated as numpy-financial
 * does, in IEEE arithmetic.
 *
 * NaN, for every closed form: `when` other than 0 or 1, a NaN argument, and
 * for fv, pv, pmt, ipmt and ppmt a (1 + rate) ^ nper that is not defined: a
 * fractional nper (or per) with rate < -1, or rate == -1 with nper < 0.
 */

/*
 * Future value.
 *   rate == 0: -(pv + pmt * nper)
 *   otherwise, t = (1 + rate) ^ nper:
 *     -pv * t - pmt * (1 + rate * when) / rate * (t - 1)
 * zf_fv(0.05 / 12, 10 * 12, -100, -100, ZF_WHEN_END) == 15692.92889433582
 * zf_fv(1e-20, 10, 1e307, 0, ZF_WHEN_END) == -1e308 (the payments' sum, kept)
 */
ZF_API double zf_fv(double rate, double nper, double pmt, double pv, int when);

/*
 * Present value.
 *   t = (1 + rate) ^ nper; f = rate == 0 ? nper : (1 + rate * when) * (t - 1) / rate
 *   -(fv + pmt * f) / t
 * zf_pv(0.05 / 12, 10 * 12, -100, 15692.93, ZF_WHEN_END) == -100.00067131621329
 */
ZF_API double zf_pv(double rate, double nper, double pmt, double fv, int when);

/*
 * Payment per period.
 *   t = (1 + rate) ^ nper; f = rate == 0 ? nper : (1 + rate * when) * (t - 1) / rate
 *   -(fv + pv * t) / f
 * nper == 0 divides by f == 0 as IEEE arithmetic does: an infinity, NaN
 * where fv + pv == 0.
 * zf_pmt(0.075 / 12, 12 * 15, 200000, 0, ZF_WHEN_END) == -1854.0247200054762
 */
ZF_API double zf_pmt(double rate, double nper, double pv, double fv, int when);

/*
 * Number of periods.
 *   rate == 0: -(fv + pv) / pmt
 *   otherwise, z = pmt * (1 + rate * when) / rate:
 *     log((-fv + z) / (pv + z)) / log(1 + rate)
 * NaN where no number of periods reaches fv: rate < -1, a negative ratio,
 * z + pv == 0 with z - fv of the opposite sign to rate's (or zero); where
 * z + pv == 0 otherwise (the payments only pay the interest) +-inf; z == fv
 * gives log(0) / log(1 + rate), an infinity; rate == -1, 0 for a positive
 * ratio. rate == 0 and pmt == 0 divide by zero as IEEE arithmetic does.
 * zf_nper(0.07 / 12, -150, 8000, 0, ZF_WHEN_END) == 64.07334877066212
 * zf_nper(0.05, 0, 1e200, -1e-200, ZF_WHEN_END) == -18877.453127625755
 */
ZF_API double zf_nper(double rate, double pmt, double pv, double fv, int when);

/*
 * Interest part of the payment in period per (1 .. nper); NaN for a per
 * outside 1 .. nper. With when == ZF_WHEN_BEGIN the first period's interest
 * is 0; with rate == 0 every period's is 0.
 *   ipmt = fv(rate, per - 1, pmt(...), pv, when) * rate, divided by
 *   (1 + rate) when payments fall at the beginning of each period.
 * zf_ipmt(0.0824 / 12, 1, 12, 2500, 0, ZF_WHEN_END) == -17.166666666666668
 * zf_ipmt(0.05, 1, 20000, 1000, 0, ZF_WHEN_END) == -50
 */
ZF_API double zf_ipmt(double rate, double per, double nper, double pv, double fv, int when);

/* Principal part of the payment in period per: pmt(...) - ipmt(...); NaN
 * as ipmt's.
 * zf_ppmt(0.0824 / 12, 1, 12, 2500, 0, ZF_WHEN_END) == -200.5819236867802
 * zf_ppmt(0.05, 20000, 20000, 1000, 0, ZF_WHEN_END) == -47.61904761904762 */
ZF_API double zf_ppmt(double rate, double per, double nper, double pv, double fv, int when);

/*
 * Net present value of flows at times 0, 1, ..., n - 1 (the first flow is
 * not discounted, as in numpy-financial; spreadsheets discount it once).
 *   sum of values[t] / (1 + rate) ^ t
 * The double nearest the exact sum, ties to even, however its terms cancel:
 * +-inf only where the exact sum overflows, +-0 or a subnormal only where it
 * is that small. 0 for n == 0 (numpy-financial's value). NaN and infinite
 * flows or rate, and rate == -1, go through the arithmetic as IEEE defines
 * it (NaN, +-inf); NaN for a null pointer with n > 0 or n > ZF_MAX_FLOWS.
 * zf_npv(0.08, {-40000, 5000, 8000, 12000, 30000}, 5) == 3065.222668179534
 */
ZF_API double zf_npv(double rate, const double *values, size_t n);

/*
 * Modified internal rate of return.
 *   (|npv(reinvest_rate, positive flows)| / |npv(finance_rate, negative flows)|)
 *     ^ (1 / (n - 1)) * (1 + reinvest_rate) - 1
 * the double nearest its exact value (ties to even). NaN when the flows are
 * not of both signs, with a rate of -1 or below, or with a NaN or an
 * infinity among the arguments.
 * zf_mirr({-4500, -800, 800, 800, 600, 600, 800, 800, 700, 3000}, 10, 0.08, 0.055)
 *   == 0.06659717503155355 (exactly 0.0665971750315535489...)
 */
ZF_API double zf_mirr(const double *values, size_t n, double finance_rate, double reinvest_rate);

/*
 * Net present value of dated flows, as spreadsheets define XNPV (actual/365):
 *   sum of values[i] / (1 + rate) ^ ((days[i] - days[0]) / 365)
 * days are day numbers (any epoch: only differences count). The double
 * nearest the exact sum, ties to even, as npv's; NaN and infinite flows or
 * rate, and rates at or below -1, go through IEEE arithmetic.
 * With the flows -10000, 2750, 4250, 3250, 2750 on 2008-01-01, 2008-03-01,
 * 2008-10-30, 2009-02-15 and 2009-04-01 (days 0, 60, 303, 411, 456),
 * zf_xnpv(0.09, ...) == 2086.6476020315367 (exactly 2086.64760203153665...).
 * NaN for n == 0, a null pointer, n > ZF_MAX_FLOWS, a day before days[0] or
 * more than 10^9 days after it.
 */
ZF_API double zf_xnpv(double rate, const double *values, const long long *days, size_t n);

/* ---- Solvers ------------------------------------------------------------ */
/*
 * Every root a solver returns is the double nearest an exact root of its
 * equation for the given doubles (ties to even), roots near zero (below
 * 2^-52), close together (2^-50 apart and closer), double and triple roots
 * included; a root with 1 + r below 2^-54 is returned as -1, the double
 * nearest it. Each brackets its roots first, narrows a bracket by
 * safeguarded Newton and bisection steps to a candidate, and proves the
 * candidate the nearest double by the exact function's signs at the two
 * midpoints around it, decided in double-double when its error bound
 * tells, else in wide ball arithmetic (384, then 2,048 bits). None loops
 * without bound; none returns a guess that is not a root. The result is
 * written through `result` (NaN with any status but ZF_OK; a null `result`
 * gives ZF_BAD_ARGUMENT).
 *
 * Where the flows change sign once (in time order) there is at most one
 * root, found directly. Otherwise the roots are isolated: on a piece of
 * rates the Taylor expansion (flows at whole periods: all of it up to 65
 * periods between the first and last nonzero flow, its first 32 terms and
 * a bound on the rest beyond) or bounds from the terms' magnitudes (dated
 * flows, and wide pieces) either rule a root out or prove f monotonic;
 * other pieces are halved, down to 16 doubles, whose signs are then all
 * taken. Where f touches zero without changing sign (a double root;
 * f within double-double's bound of zero at a run of doubles, of one sign),
 * the root is the double nearest where |f| is least, found from the exact
 * sign of f' at the midpoints. Roots above 2^1000 are not reported. The
 * method, its bounds and its limits are stated in finance/cash_flows.cpp.
 */

/*
 * Rate per period at which nper payments of pmt repay pv to fv: the root in
 * (-1, inf) of numpy-financial's equation
 *   fv + pv (1 + r)^nper + pmt (1 + r when) ((1 + r)^nper - 1) / r = 0
 * (at r = 0: fv + pv + pmt nper = 0), for any nper > 0, whole or not, up
 * to 1e15 and beyond, by its closed form: the cost does not grow with nper.
 * guess (numpy-financial's default 0.1): the root nearest to it is returned
 * when there are two (pv and fv of one sign, pmt of the other).
 * zf_rate(10, 0, -3500, 10000, ZF_WHEN_END, 0.1, &r): r == 0.11069085371075281
 * zf_rate(48, -200, 8000, 0, ZF_WHEN_END, 0.1, &r): r == 0.007701472488202044
 * zf_rate(10.5, -100, 1000, 0, ZF_WHEN_END, 0.1, &r): r == 0.008579616135586571
 * Statuses: ZF_NOT_FINITE, ZF_BAD_ARGUMENT (when not 0 or 1),
 * ZF_TOO_FEW_FLOWS (nper <= 0), ZF_ONE_SIGN (pv, pmt and fv do not
 * balance: no sign change), ZF_NO_ROOT.
 */
ZF_API zf_status zf_rate(double nper, double pmt, double pv, double fv, int when, double guess, double *result);

/*
 * Internal rate of return of flows at times 0, 1, ..., n - 1: the rate in
 * (-1, inf) that makes npv zero; with several, the one nearest zero (of two
 * as near, the lower).
 * zf_irr({-100, 39, 59, 55, 20}, 5, &r): r == 0.2809484211599611
 * zf_irr({-100, 100, 0, -7}, 4, &r): r == -0.08329966618493269 (the other
 * root is -0.6788943736323865)
 * Statuses: ZF_TOO_FEW_FLOWS (n < 2), ZF_NOT_FINITE, ZF_ONE_SIGN,
 * ZF_NO_ROOT (e.g. {1, -1, 1}), ZF_BAD_ARGUMENT (null pointer, n above
 * ZF_MAX_FLOWS).
 */
ZF_API zf_status zf_irr(const double *values, size_t n, double *result);

/*
 * Every rate in (-1, inf) that makes npv zero, in increasing order, into
 * roots[0 .. *count - 1]; capacity is the size of roots. ZF_TOO_SMALL when
 * there are more roots than capacity (the smallest capacity of them are set,
 * *count is capacity). ZF_NO_ROOT with *count == 0 when there is none. A
 * double root (npv touches zero) is listed once; so are roots whose nearest
 * double is the same. None is missed, for any number of flows, where the
 * isolation (Taylor expansions with their error bounds, exact signs; for up
 * to 40 flows, expansions in wide ball arithmetic where double-double's
 * bounds are too wide to decide) ends within 32,768 pieces of rates on
 * either side of zero. Past that, and for more than 40 flows where npv
 * stays within double-double's error of zero over a range of rates (around
 * a root of high multiplicity, or roots within about 2^-48 of each other
 * near zero), the pieces left are only sampled, at their ends and middles.
 * zf_irr_all({-5, 10.5, 1, -8, 1}, 5, roots, 4, &count): count == 3, roots
 * -0.8702012474847411, 0.08859833852775535, 0.7095595276861836.
 * zf_irr_all({1e6, -1.64e7, 1.1195e8, -4.0714e8, 8.319924e8, -9.0577296e8,
 * 4.1041728e8}, 7, roots, 8, &count): count == 6, roots 1.4, 1.6, 1.7, 1.8,
 * 1.9, 2.0 (as doubles). zf_irr_all({1, -3, 2.25}, ...): the double root
 * 0.5.
 * Other statuses as zf_irr's (a null count: ZF_BAD_ARGUMENT).
 */
ZF_API zf_status zf_irr_all(const double *values, size_t n, double *roots, size_t capacity, size_t *count);

/*
 * Internal rate of return of dated flows, as spreadsheets define XIRR: the
 * rate that makes xnpv zero; with several, the one nearest guess (0.1 in
 * spreadsheets). Every day must be on or after days[0]
 * (ZF_DATES_OUT_OF_ORDER otherwise), and at most 10^9 days after it
 * (ZF_BAD_ARGUMENT); the days need not be in order otherwise.
 * With xnpv's example flows and days, r == 0.37336253351883153.
 * Statuses: ZF_TOO_FEW_FLOWS, ZF_NOT_FINITE (flows or guess),
 * ZF_DATES_OUT_OF_ORDER, ZF_BAD_ARGUMENT, ZF_ONE_SIGN, ZF_NO_ROOT (also
 * when every nonzero flow falls on one day: xnpv is then their sum at every
 * rate). Where the flows' signs allow several roots, the search for the
 * nearest is zf_irr_all's isolation (flows a whole number of years apart,
 * up to 65 years, are its polynomial); other dated flows have no wide ball
 * expansions: pieces past 32,768 a side, or too narrow to halve with more
 * than 4,096 rates, are only sampled.
 */
ZF_API zf_status zf_xirr(const double *values, const long long *days, size_t n, double guess, double *result);

/* ---- Amortization schedule --------------------------------------------- */

/*
 * A loan of pv repaid in nper equal payments at rate per period, period by
 * period: payment[k], interest[k], principal[k] and balance[k] for period
 * k + 1 (arrays of nper doubles, each may be null to skip it). Signs as
 * ipmt and ppmt give them: for a positive pv (money received) payment,
 * interest and principal are negative, and balance is what is still owed
 * after the period's payment, positive, ending at 0.
 *
 * cents == 0: the exact schedule: payment[k] is zf_pmt's, interest[k] and
 * principal[k] are zf_ipmt's and zf_ppmt's for period k + 1, and balance[k]
 * is the exact balance after it, pv t_j (t_(n-j) - 1) / (t_n - 1) with
 * t_j = (1 + rate) ^ j (pv (n - j) / n at rate 0), each the nearest double
 * (the last balance exactly 0).
 * cents != 0: as lenders do it: pv is rounded to the cent, the payment is
 * zf_pmt(rate, nper, pv, 0, when) rounded to the cent, each period's
 * interest (rate * the balance, nothing in period 1 with ZF_WHEN_BEGIN) is
 * rounded to the cent, principal = payment - interest, and the last payment
 * is adjusted so that the balance ends at exactly 0.00. Every rounding is of
 * the exact value, halves away from zero (decided exactly, never on a
 * rounded product), and amounts are then kept as whole numbers of cents, so
 * every value is the double nearest a whole number of cents and the
 * principal adds up to the loan exactly.
 * zf_amortization_schedule(0.01, 3, 1000, ZF_WHEN_END, 1, ...): payments
 * -340.02, -340.02, -340.03; interest -10.00, -6.70, -3.37; balance 669.98,
 * 336.66, 0.00.
 *
 * Statuses: ZF_TOO_FEW_FLOWS (nper < 1), ZF_NOT_FINITE (rate or pv),
 * ZF_BAD_ARGUMENT (when not 0 or 1, nper above ZF_MAX_FLOWS, or in cents an
 * amount of 2^53 cents or more). With any status but ZF_OK the arrays are
 * filled with NaN, except for nper < 1 or above ZF_MAX_FLOWS (not written).
 */
ZF_API zf_status zf_amortization_schedule(double rate, size_t nper, double pv, int when, int cents, double *payment,
                                          double *interest, double *principal, double *balance);

/* ---- Array forms --------------------------------------------------------- */
/*
 * out[i] = f(a[i * a_stride], b[i * b_stride], ...) for i in 0 .. n - 1,
 * strides counted in elements (0 repeats one value, as broadcasting does).
 * The same bits as the scalar function for every element.
 */
ZF_API void zf_fv_array(size_t n, const double *rate, ptrdiff_t rate_stride, const double *nper, ptrdiff_t nper_stride,
                        const double *pmt, ptrdiff_t pmt_stride, const double *pv, ptrdiff_t pv_stride, int when,
                        double *out);
ZF_API void zf_pv_array(size_t n, const double *rate, ptrdiff_t rate_stride, const double *nper, ptrdiff_t nper_stride,
                        const double *pmt, ptrdiff_t pmt_stride, const double *fv, ptrdiff_t fv_stride, int when,
                        double *out);
ZF_API void zf_pmt_array(size_t n, const double *rate, ptrdiff_t rate_stride, const double *nper, ptrdiff_t nper_stride,
                         const double *pv, ptrdiff_t pv_stride, const double *fv, ptrdiff_t fv_stride, int when,
                         double *out);

/* ---- The seventeen commands as numbers ---------------------------------- */
/*
 * The very double that CalcFinance formats in its reply for the same numbers
 * (its argument order is the usage line's): CalcFinance(L"pv 1000 0.05 10")
 * shows zf_command_pv(1000, 0.05, 10) with two decimals. These follow the
 * commands' own conventions, not numpy-financial's (no signs flipped).
 */
ZF_API double zf_command_pv(double future_value, double rate, double periods);
ZF_API double zf_command_fv(double present_value, double rate, double periods);
ZF_API double zf_command_pmt(double principal, double rate, double periods);
ZF_API double zf_command_ci(double principal, double rate, double time, double compounding_periods);
ZF_API double zf_command_si(double principal, double rate, double time);
ZF_API double zf_command_mortgage(double principal, double annual_rate, double years);
ZF_API double zf_command_eff_rate(double nominal_rate, double compounding_periods);
ZF_API double zf_command_annuity_pv(double payment, double rate, double periods);
ZF_API double zf_command_annuity_fv(double payment, double rate, double periods);
ZF_API double zf_command_loan_balance(double principal, double rate, double periods, double payments_made);
ZF_API double zf_command_depreciation_sl(double cost, double salvage_value, double life_years);
ZF_API double zf_command_depreciation_db(double cost, double rate, double year);
ZF_API double zf_command_break_even(double fixed_costs, double price_per_unit, double variable_cost_per_unit);
ZF_API double zf_command_roe(double net_income, double shareholders_equity);
ZF_API double zf_command_roi(double gain, double cost);
ZF_API double zf_command_debt_equity(double total_debt, double total_equity);
ZF_API double zf_command_bond_price(double face_value, double coupon_rate, double market_rate, double periods);

#ifdef __cplusplus
}
#endif

#endif /* ZELKORACALCULATORFINANCE_NUMBERS_H */
