// The amortization schedule, exact or in whole cents: the C boundary, which
// checks the arguments; the schedule itself is finance/annuity_forms.
#include <ZelkoraCalculatorFinance/numbers.h>

#include <cmath>
#include <limits>

#include "annuity_forms.hpp"

namespace {

void fill(double *array, size_t n, double value) {
  if (array != nullptr) {
    for (size_t k = 0; k < n; ++k) array[k] = value;
  }
}

}  // namespace

extern "C" zf_status zf_amortization_schedule(double rate, size_t nper, double pv, int when, int cents, double *payment,
                                              double *interest, double *principal, double *balance) {
  if (nper < 1) {
    return ZF_TOO_FEW_FLOWS;
  }
  if (nper > ZF_MAX_FLOWS) {
    return ZF_BAD_ARGUMENT;  // the arrays may be shorter: nothing is written
  }
  zf_status status = ZF_OK;
  if (!std::isfinite(rate) || !std::isfinite(pv)) {
    status = ZF_NOT_FINITE;
  } else if (when != ZF_WHEN_END && when != ZF_WHEN_BEGIN) {
    status = ZF_BAD_ARGUMENT;
  } else if (!zelkora::finance::annuity::amortization_schedule(rate, nper, pv, when, cents != 0, payment, interest,
                                                               principal, balance)) {
    status = ZF_BAD_ARGUMENT;  // an amount of 2^53 cents or more
  }
  if (status != ZF_OK) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    fill(payment, nper, nan);
    fill(interest, nper, nan);
    fill(principal, nper, nan);
    fill(balance, nper, nan);
  }
  return status;
}
