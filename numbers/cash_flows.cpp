// Cash flows and the solvers at the C boundary: the arguments checked, the
// work done by finance/cash_flows, its status turned into a zf_status.
#include "cash_flows.hpp"

#include <ZelkoraCalculatorFinance/numbers.h>

#include <limits>

namespace {

namespace finance = zelkora::finance;

// The value handed back when a call is turned away before any arithmetic, both as a return value
// and through a result pointer. A caller has to test for it with isnan, since a NaN compares
// unequal even to itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// These pairs are what lets status_of convert with a bare cast. Renumbering either enum alone
// stops the build here instead of reporting the wrong status at run time; a new status needs its
// own line here and a case in zf_status_text.
static_assert(static_cast<int>(finance::Solved::kOk) == ZF_OK);
static_assert(static_cast<int>(finance::Solved::kNoRoot) == ZF_NO_ROOT);
static_assert(static_cast<int>(finance::Solved::kTooFewFlows) == ZF_TOO_FEW_FLOWS);
static_assert(static_cast<int>(finance::Solved::kOneSign) == ZF_ONE_SIGN);
static_assert(static_cast<int>(finance::Solved::kNotFinite) == ZF_NOT_FINITE);
static_assert(static_cast<int>(finance::Solved::kDatesOutOfOrder) == ZF_DATES_OUT_OF_ORDER);
static_assert(static_cast<int>(finance::Solved::kBadArgument) == ZF_BAD_ARGUMENT);
static_assert(static_cast<int>(finance::Solved::kTooSmall) == ZF_TOO_SMALL);

zf_status status_of(finance::Solved s) { return static_cast<zf_status>(s); }

// A flow count the functions take: 1 .. ZF_MAX_FLOWS with the arrays there.
bool flows_given(const void *values, const void *days, size_t n) {
  // A count of 0 passes even with null arrays, so a caller that can't take an empty list has to
  // test n itself, as zf_mirr and zf_xnpv do. With n = 3, both pointers must be non-null.
  return n <= ZF_MAX_FLOWS && (n == 0 || (values != nullptr && days != nullptr));
}

}  // namespace

extern "C" {

const char *zf_status_text(zf_status status) {
  switch (status) {
    case ZF_OK:
      return "ok";
    case ZF_NO_ROOT:
      return "no root";
    case ZF_TOO_FEW_FLOWS:
      return "too few flows";
    case ZF_ONE_SIGN:
      return "flows all of one sign";
    case ZF_NOT_FINITE:
      return "not a finite number";
    case ZF_DATES_OUT_OF_ORDER:
      return "a date before the first";
    case ZF_BAD_ARGUMENT:
      return "bad argument";
    case ZF_TOO_SMALL:
      return "more roots than room";
  }
  // The switch has no default, so a number outside the listed statuses, which a C caller can pass,
  // ends up here and still gets a readable string. Each string is a literal: it lives as long as
  // the library is loaded and must not be freed.
  return "unknown status";
}

double zf_npv(double rate, const double *values, size_t n) {
  // Without dates there is only one array to check, so values stands in for days as well. An empty
  // list goes on to finance::npv.
  if (!flows_given(values, values, n)) return kNaN;
  return finance::npv(rate, values, n);
}

double zf_mirr(const double *values, size_t n, double finance_rate, double reinvest_rate) {
  if (n == 0 || !flows_given(values, values, n)) return kNaN;
  return finance::mirr(values, n, finance_rate, reinvest_rate);
}

double zf_xnpv(double rate, const double *values, const long long *days, size_t n) {
  if (n == 0 || !flows_given(values, days, n)) return kNaN;
  return finance::xnpv(rate, values, days, n);
}

zf_status zf_rate(double nper, double pmt, double pv, double fv, int when, double guess, double *result) {
  if (result == nullptr) return ZF_BAD_ARGUMENT;
  return status_of(finance::rate(nper, pmt, pv, fv, when, guess, result));
}

zf_status zf_irr(const double *values, size_t n, double *result) {
  if (result == nullptr) return ZF_BAD_ARGUMENT;
  // The result is set to NaN along with the status, so a caller who ignores the status doesn't
  // read a leftover number. An empty list isn't stopped here; the solver's own status answers it.
  if (!flows_given(values, values, n)) {
    *result = kNaN;
    return ZF_BAD_ARGUMENT;
  }
  return status_of(finance::irr(values, n, result));
}

zf_status zf_irr_all(const double *values, size_t n, double *roots, size_t capacity, size_t *count) {
  if (count == nullptr) return ZF_BAD_ARGUMENT;
  *count = 0;
  // The count is already 0 by now, so a refusal leaves it defined. Null roots are accepted only
  // together with a capacity of 0.
  if (!flows_given(values, values, n) || (roots == nullptr && capacity != 0)) return ZF_BAD_ARGUMENT;
  return status_of(finance::irr_all(values, n, roots, capacity, count));
}

zf_status zf_xirr(const double *values, const long long *days, size_t n, double guess, double *result) {
  if (result == nullptr) return ZF_BAD_ARGUMENT;
  if (!flows_given(values, days, n)) {
    *result = kNaN;
    return ZF_BAD_ARGUMENT;
  }
  return status_of(finance::xirr(values, days, n, guess, result));
}

}  // extern "C"
