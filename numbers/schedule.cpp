// The amortization schedule, exact or in whole cents.
#include <ZelkoraCalculatorFinance/numbers.h>

extern "C" zf_status zf_amortization_schedule(double, size_t, double, int, int, double *, double *, double *,
                                              double *) {
  return ZF_BAD_ARGUMENT;
}
