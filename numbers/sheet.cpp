// The spreadsheet functions at the C boundary: each zf_sheet_* hands its
// arguments to finance/sheet/, which reads and checks them, and turns the
// result into a status and a value written through the pointer.
#include <ZelkoraCalculatorFinance/sheet.h>

#include "sheet/annuities.hpp"
#include "sheet/bonds.hpp"
#include "sheet/day_count_functions.hpp"
#include "sheet/depreciation.hpp"
#include "sheet/discount.hpp"

namespace {

namespace sheet = zelkora::finance::sheet;

// These four asserts tie each sheet::Error enumerator to the C constant of the same meaning. The
// cast in give depends on them: renumbering either enum stops the build here instead of sending C
// callers a wrong status.
static_assert(static_cast<int>(sheet::Error::kNone) == ZF_SHEET_OK);
static_assert(static_cast<int>(sheet::Error::kNum) == ZF_SHEET_NUM);
static_assert(static_cast<int>(sheet::Error::kValue) == ZF_SHEET_VALUE);
static_assert(static_cast<int>(sheet::Error::kDivZero) == ZF_SHEET_DIV0);

// Turns a calculation's outcome into the C convention: the status is returned and the value goes
// through result. By the time it runs, the calculation is already done, because r is evaluated as
// an argument. A null result therefore saves no work and just discards the outcome.
zf_sheet_error give(sheet::Result r, double *result) {
  // Tested before r.error, so a null pointer reports ZF_SHEET_VALUE even where the calculation
  // itself failed with kNum or kDivZero.
  if (result == nullptr) return ZF_SHEET_VALUE;
  // On failure *result keeps whatever it held before. Callers must look at the status before
  // reading the value, unlike zf_amortization_schedule, which fills its arrays with NaN on most
  // errors. The cast is a plain renumbering, valid because of the asserts above.
  if (r.error != sheet::Error::kNone) return static_cast<zf_sheet_error>(r.error);
  *result = r.value;
  return ZF_SHEET_OK;
}

// The answer for a null input array with a nonzero count. The pointer is unnamed because nothing
// is written through it; the status is the one give returns for a null result, so the outcome is
// the same whether one pointer or both are null.
zf_sheet_error null_arrays(double *) { return ZF_SHEET_VALUE; }

}  // namespace

extern "C" {

// Maps a status to its spreadsheet error text. The strings are literals with static storage, so
// the caller must not free or modify them, and they stay valid for the whole run.
const char *zf_sheet_error_text(zf_sheet_error error) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point here
  // when a new status is added.
  switch (error) {
    // Success gives an empty string rather than a null pointer, so the return value can be printed
    // without a test.
    case ZF_SHEET_OK:
      return "";
    case ZF_SHEET_NUM:
      return "#NUM!";
    case ZF_SHEET_VALUE:
      return "#VALUE!";
    case ZF_SHEET_DIV0:
      return "#DIV/0!";
  }
  // Reached when the argument is none of the four constants, which a C caller can bring about by
  // passing a plain integer. Such a number reads as "#VALUE!".
  return "#VALUE!";
}

// Dates and basis arrive as doubles and go on unconverted, so fractions, NaN and infinities reach
// sheet::yearfrac as given. Any truncation or range check has to happen there, not at this
// boundary.
zf_sheet_error zf_sheet_yearfrac(double start_date, double end_date, double basis, double *result) {
  return give(sheet::yearfrac(start_date, end_date, basis), result);
}

// The six coupon functions from here to zf_sheet_couppcd share one argument list. A call to the
// wrong one still compiles, so the name after sheet:: must match the exported name.
zf_sheet_error zf_sheet_coupdaybs(double settlement, double maturity, double frequency, double basis, double *result) {
  return give(sheet::coupdaybs(settlement, maturity, frequency, basis), result);
}

zf_sheet_error zf_sheet_coupdays(double settlement, double maturity, double frequency, double basis, double *result) {
  return give(sheet::coupdays(settlement, maturity, frequency, basis), result);
}

zf_sheet_error zf_sheet_coupdaysnc(double settlement, double maturity, double frequency, double basis, double *result) {
  return give(sheet::coupdaysnc(settlement, maturity, frequency, basis), result);
}

// A date result, like the day counts, comes back as a double through the same pointer.
zf_sheet_error zf_sheet_coupncd(double settlement, double maturity, double frequency, double basis, double *result) {
  return give(sheet::coupncd(settlement, maturity, frequency, basis), result);
}

zf_sheet_error zf_sheet_coupnum(double settlement, double maturity, double frequency, double basis, double *result) {
  return give(sheet::coupnum(settlement, maturity, frequency, basis), result);
}

zf_sheet_error zf_sheet_couppcd(double settlement, double maturity, double frequency, double basis, double *result) {
  return give(sheet::couppcd(settlement, maturity, frequency, basis), result);
}

// Seven neighbouring doubles mean the compiler can't catch two swapped arguments. The order here
// has to match both the public header and sheet::price.
zf_sheet_error zf_sheet_price(double settlement, double maturity, double rate, double yld, double redemption,
                              double frequency, double basis, double *result) {
  return give(sheet::price(settlement, maturity, rate, yld, redemption, frequency, basis), result);
}

// Same shape as zf_sheet_price, except that the fourth argument is the price pr where that one
// takes the yield yld.
zf_sheet_error zf_sheet_yield(double settlement, double maturity, double rate, double pr, double redemption,
                              double frequency, double basis, double *result) {
  return give(sheet::yield(settlement, maturity, rate, pr, redemption, frequency, basis), result);
}

zf_sheet_error zf_sheet_duration(double settlement, double maturity, double coupon, double yld, double frequency,
                                 double basis, double *result) {
  return give(sheet::duration(settlement, maturity, coupon, yld, frequency, basis), result);
}

zf_sheet_error zf_sheet_mduration(double settlement, double maturity, double coupon, double yld, double frequency,
                                  double basis, double *result) {
  return give(sheet::mduration(settlement, maturity, coupon, yld, frequency, basis), result);
}

// calc_method is an int where the other inputs are doubles. A C caller's fractional value is
// therefore truncated by the language's conversion before sheet::accrint sees it.
zf_sheet_error zf_sheet_accrint(double issue, double first_interest, double settlement, double rate, double par,
                                double frequency, double basis, int calc_method, double *result) {
  return give(sheet::accrint(issue, first_interest, settlement, rate, par, frequency, basis, calc_method), result);
}

// Takes neither a first interest date nor a frequency, so its positions don't line up with
// zf_sheet_accrint: the third argument is the rate here and the settlement date there.
zf_sheet_error zf_sheet_accrintm(double issue, double settlement, double rate, double par, double basis,
                                 double *result) {
  return give(sheet::accrintm(issue, settlement, rate, par, basis), result);
}

// The issue and first coupon dates sit between maturity and rate. The zf_sheet_oddl* pair has a
// single date in that place, last_interest, so the later arguments shift by one.
zf_sheet_error zf_sheet_oddfprice(double settlement, double maturity, double issue, double first_coupon, double rate,
                                  double yld, double redemption, double frequency, double basis, double *result) {
  return give(sheet::oddfprice(settlement, maturity, issue, first_coupon, rate, yld, redemption, frequency, basis),
              result);
}

zf_sheet_error zf_sheet_oddfyield(double settlement, double maturity, double issue, double first_coupon, double rate,
                                  double pr, double redemption, double frequency, double basis, double *result) {
  return give(sheet::oddfyield(settlement, maturity, issue, first_coupon, rate, pr, redemption, frequency, basis),
              result);
}

zf_sheet_error zf_sheet_oddlprice(double settlement, double maturity, double last_interest, double rate, double yld,
                                  double redemption, double frequency, double basis, double *result) {
  return give(sheet::oddlprice(settlement, maturity, last_interest, rate, yld, redemption, frequency, basis), result);
}

zf_sheet_error zf_sheet_oddlyield(double settlement, double maturity, double last_interest, double rate, double pr,
                                  double redemption, double frequency, double basis, double *result) {
  return give(sheet::oddlyield(settlement, maturity, last_interest, rate, pr, redemption, frequency, basis), result);
}

// The third argument is what sets the discount functions apart: a price here and in
// zf_sheet_yielddisc, an investment in zf_sheet_intrate and zf_sheet_received, a discount in
// zf_sheet_pricedisc.
zf_sheet_error zf_sheet_disc(double settlement, double maturity, double pr, double redemption, double basis,
                             double *result) {
  return give(sheet::disc(settlement, maturity, pr, redemption, basis), result);
}

zf_sheet_error zf_sheet_intrate(double settlement, double maturity, double investment, double redemption, double basis,
                                double *result) {
  return give(sheet::intrate(settlement, maturity, investment, redemption, basis), result);
}

zf_sheet_error zf_sheet_received(double settlement, double maturity, double investment, double discount, double basis,
                                 double *result) {
  return give(sheet::received(settlement, maturity, investment, discount, basis), result);
}

zf_sheet_error zf_sheet_pricedisc(double settlement, double maturity, double discount, double redemption, double basis,
                                  double *result) {
  return give(sheet::pricedisc(settlement, maturity, discount, redemption, basis), result);
}

zf_sheet_error zf_sheet_yielddisc(double settlement, double maturity, double pr, double redemption, double basis,
                                  double *result) {
  return give(sheet::yielddisc(settlement, maturity, pr, redemption, basis), result);
}

zf_sheet_error zf_sheet_pricemat(double settlement, double maturity, double issue, double rate, double yld,
                                 double basis, double *result) {
  return give(sheet::pricemat(settlement, maturity, issue, rate, yld, basis), result);
}

zf_sheet_error zf_sheet_yieldmat(double settlement, double maturity, double issue, double rate, double pr, double basis,
                                 double *result) {
  return give(sheet::yieldmat(settlement, maturity, issue, rate, pr, basis), result);
}

// The three tbill functions take no basis, so a caller can't choose the day count.
zf_sheet_error zf_sheet_tbilleq(double settlement, double maturity, double discount, double *result) {
  return give(sheet::tbilleq(settlement, maturity, discount), result);
}

zf_sheet_error zf_sheet_tbillprice(double settlement, double maturity, double discount, double *result) {
  return give(sheet::tbillprice(settlement, maturity, discount), result);
}

zf_sheet_error zf_sheet_tbillyield(double settlement, double maturity, double pr, double *result) {
  return give(sheet::tbillyield(settlement, maturity, pr), result);
}

zf_sheet_error zf_sheet_sln(double cost, double salvage, double life, double *result) {
  return give(sheet::sln(cost, salvage, life), result);
}

zf_sheet_error zf_sheet_syd(double cost, double salvage, double life, double per, double *result) {
  return give(sheet::syd(cost, salvage, life, per), result);
}

// The last input is month here but factor in zf_sheet_ddb. Both are doubles, so mixing up the two
// calls goes unnoticed by the compiler.
zf_sheet_error zf_sheet_db(double cost, double salvage, double life, double period, double month, double *result) {
  return give(sheet::db(cost, salvage, life, period, month), result);
}

zf_sheet_error zf_sheet_ddb(double cost, double salvage, double life, double period, double factor, double *result) {
  return give(sheet::ddb(cost, salvage, life, period, factor), result);
}

// no_switch is passed on as an int, not reduced to 0 or 1 here; its reading is left to sheet::vdb.
zf_sheet_error zf_sheet_vdb(double cost, double salvage, double life, double start_period, double end_period,
                            double factor, int no_switch, double *result) {
  return give(sheet::vdb(cost, salvage, life, start_period, end_period, factor, no_switch), result);
}

zf_sheet_error zf_sheet_amorlinc(double cost, double date_purchased, double first_period, double salvage, double period,
                                 double rate, double basis, double *result) {
  return give(sheet::amorlinc(cost, date_purchased, first_period, salvage, period, rate, basis), result);
}

zf_sheet_error zf_sheet_amordegrc(double cost, double date_purchased, double first_period, double salvage,
                                  double period, double rate, double basis, double *result) {
  return give(sheet::amordegrc(cost, date_purchased, first_period, salvage, period, rate, basis), result);
}

// In this group the quantity being solved for is missing from the argument list and the rest keep
// their order: this one has pmt, pv where zf_sheet_pv has pmt, fv and zf_sheet_pmt has pv, fv.
zf_sheet_error zf_sheet_fv(double rate, double nper, double pmt, double pv, double type, double *result) {
  return give(sheet::fv(rate, nper, pmt, pv, type), result);
}

zf_sheet_error zf_sheet_pv(double rate, double nper, double pmt, double fv, double type, double *result) {
  return give(sheet::pv(rate, nper, pmt, fv, type), result);
}

zf_sheet_error zf_sheet_pmt(double rate, double nper, double pv, double fv, double type, double *result) {
  return give(sheet::pmt(rate, nper, pv, fv, type), result);
}

zf_sheet_error zf_sheet_nper(double rate, double pmt, double pv, double fv, double type, double *result) {
  return give(sheet::nper(rate, pmt, pv, fv, type), result);
}

zf_sheet_error zf_sheet_ipmt(double rate, double per, double nper, double pv, double fv, double type, double *result) {
  return give(sheet::ipmt(rate, per, nper, pv, fv, type), result);
}

zf_sheet_error zf_sheet_ppmt(double rate, double per, double nper, double pv, double fv, double type, double *result) {
  return give(sheet::ppmt(rate, per, nper, pv, fv, type), result);
}

// guess has no default, since C has none; the caller must supply a starting value.
zf_sheet_error zf_sheet_rate(double nper, double pmt, double pv, double fv, double type, double guess, double *result) {
  return give(sheet::rate(nper, pmt, pv, fv, type, guess), result);
}

zf_sheet_error zf_sheet_npv(double rate, const double *values, size_t n, double *result) {
  // The test must come before the call, which receives the raw pointer. With n = 3 and null values
  // the answer is ZF_SHEET_VALUE at once; with n = 0 a null pointer is let through, and sheet::npv
  // decides what an empty list gives.
  if (n != 0 && (values == nullptr)) return null_arrays(result);
  return give(sheet::npv(rate, values, n), result);
}

zf_sheet_error zf_sheet_irr(const double *values, size_t n, double guess, double *result) {
  if (n != 0 && (values == nullptr)) return null_arrays(result);
  return give(sheet::irr(values, n, guess), result);
}

zf_sheet_error zf_sheet_mirr(const double *values, size_t n, double finance_rate, double reinvest_rate,
                             double *result) {
  if (n != 0 && (values == nullptr)) return null_arrays(result);
  return give(sheet::mirr(values, n, finance_rate, reinvest_rate), result);
}

// One n covers both arrays, so values and dates must each hold at least n elements; a shorter one
// can't be detected here. Dates are whole numbers here, not the doubles that the bond functions
// take.
zf_sheet_error zf_sheet_xnpv(double rate, const double *values, const long long *dates, size_t n, double *result) {
  // Either array missing is enough to refuse: with n = 2, valid values and null dates, sheet::xnpv
  // isn't called and *result stays as it was.
  if (n != 0 && (values == nullptr || dates == nullptr)) return null_arrays(result);
  return give(sheet::xnpv(rate, values, dates, n), result);
}

// guess follows n, as in zf_sheet_irr, while zf_sheet_xnpv puts its rate first.
zf_sheet_error zf_sheet_xirr(const double *values, const long long *dates, size_t n, double guess, double *result) {
  if (n != 0 && (values == nullptr || dates == nullptr)) return null_arrays(result);
  return give(sheet::xirr(values, dates, n, guess), result);
}

zf_sheet_error zf_sheet_cumipmt(double rate, double nper, double pv, double start_period, double end_period,
                                double type, double *result) {
  return give(sheet::cumipmt(rate, nper, pv, start_period, end_period, type), result);
}

zf_sheet_error zf_sheet_cumprinc(double rate, double nper, double pv, double start_period, double end_period,
                                 double type, double *result) {
  return give(sheet::cumprinc(rate, nper, pv, start_period, end_period, type), result);
}

// Has no fv or type, unlike zf_sheet_ipmt, whose first four arguments are otherwise the same.
zf_sheet_error zf_sheet_ispmt(double rate, double per, double nper, double pv, double *result) {
  return give(sheet::ispmt(rate, per, nper, pv), result);
}

zf_sheet_error zf_sheet_pduration(double rate, double pv, double fv, double *result) {
  return give(sheet::pduration(rate, pv, fv), result);
}

zf_sheet_error zf_sheet_rri(double nper, double pv, double fv, double *result) {
  return give(sheet::rri(nper, pv, fv), result);
}

// principal is a single amount and needs no pointer test; the guard covers schedule alone, and an
// empty schedule may be null.
zf_sheet_error zf_sheet_fvschedule(double principal, const double *schedule, size_t n, double *result) {
  if (n != 0 && (schedule == nullptr)) return null_arrays(result);
  return give(sheet::fvschedule(principal, schedule, n), result);
}

zf_sheet_error zf_sheet_effect(double nominal_rate, double npery, double *result) {
  return give(sheet::effect(nominal_rate, npery), result);
}

zf_sheet_error zf_sheet_nominal(double effect_rate, double npery, double *result) {
  return give(sheet::nominal(effect_rate, npery), result);
}

// fraction is handed over as a double here and in zf_sheet_dollarfr, so a zero or fractional value
// is for the sheet functions to judge.
zf_sheet_error zf_sheet_dollarde(double fractional_dollar, double fraction, double *result) {
  return give(sheet::dollarde(fractional_dollar, fraction), result);
}

zf_sheet_error zf_sheet_dollarfr(double decimal_dollar, double fraction, double *result) {
  return give(sheet::dollarfr(decimal_dollar, fraction), result);
}

}  // extern "C"
