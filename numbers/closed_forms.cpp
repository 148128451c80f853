// numpy-financial's closed forms: fv, pv, pmt, nper, ipmt, ppmt, and their
// array forms. The C boundary only: the mathematics is in
// finance/annuity_forms.
#include <ZelkoraCalculatorFinance/numbers.h>

#include <limits>

#include "annuity_array.hpp"
#include "annuity_forms.hpp"

namespace {

namespace a = zelkora::finance::annuity;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// out[i] = f(rate[i], nper[i], x[i], y[i], when), element by element: the
// scalar function's bits (finance/annuity_array.hpp).
void over_elements(a::ArrayForm form, size_t n, const double *rate, ptrdiff_t rate_stride, const double *nper,
                   ptrdiff_t nper_stride, const double *x, ptrdiff_t x_stride, const double *y, ptrdiff_t y_stride,
                   int when, double *out) {
  // Having no elements comes before the null checks on the inputs, so n = 0 with null arrays is a
  // quiet no-op. A null out also returns, as there is nowhere to put even a NaN.
  if (n == 0 || out == nullptr) {
    return;
  }
  // One missing input spoils the whole output: with n = 3 and only y null, out becomes three NaNs.
  // There is no status to return, so the NaNs are the only sign of the refusal. Output elements
  // are adjacent; only the inputs have strides.
  if (rate == nullptr || nper == nullptr || x == nullptr || y == nullptr) {
    for (size_t i = 0; i < n; ++i) out[i] = kNaN;
    return;
  }
  a::closed_form_array(form, n, rate, rate_stride, nper, nper_stride, x, x_stride, y, y_stride, when, out);
}

}  // namespace

extern "C" {

double zf_fv(double rate, double nper, double pmt, double pv, int when) { return a::fv(rate, nper, pmt, pv, when); }
double zf_pv(double rate, double nper, double pmt, double fv, int when) { return a::pv(rate, nper, pmt, fv, when); }
double zf_pmt(double rate, double nper, double pv, double fv, int when) { return a::pmt(rate, nper, pv, fv, when); }
// The number of periods is the unknown here, so the payment moves up to second place, where the
// neighbouring functions take nper. All are doubles, so the compiler won't catch a mix-up.
double zf_nper(double rate, double pmt, double pv, double fv, int when) { return a::nper(rate, pmt, pv, fv, when); }
// The period asked about, per, comes before the total nper, here and in zf_ppmt; swapped arguments
// would still compile.
double zf_ipmt(double rate, double per, double nper, double pv, double fv, int when) {
  return a::ipmt(rate, per, nper, pv, fv, when);
}
double zf_ppmt(double rate, double per, double nper, double pv, double fv, int when) {
  return a::ppmt(rate, per, nper, pv, fv, when);
}

// The form decides what x and y mean, and they must keep the order of the scalar function's
// arguments. Here x is pmt and y is pv, so out[i] matches zf_fv(rate[i], nper[i], pmt[i], pv[i],
// when) when each stride steps one element. The single when applies to the whole array.
void zf_fv_array(size_t n, const double *rate, ptrdiff_t rate_stride, const double *nper, ptrdiff_t nper_stride,
                 const double *pmt, ptrdiff_t pmt_stride, const double *pv, ptrdiff_t pv_stride, int when,
                 double *out) {
  over_elements(a::ArrayForm::kFv, n, rate, rate_stride, nper, nper_stride, pmt, pmt_stride, pv, pv_stride, when, out);
}
void zf_pv_array(size_t n, const double *rate, ptrdiff_t rate_stride, const double *nper, ptrdiff_t nper_stride,
                 const double *pmt, ptrdiff_t pmt_stride, const double *fv, ptrdiff_t fv_stride, int when,
                 double *out) {
  over_elements(a::ArrayForm::kPv, n, rate, rate_stride, nper, nper_stride, pmt, pmt_stride, fv, fv_stride, when, out);
}
// The payment is the result, so x is pv and y is fv, as in zf_pmt.
void zf_pmt_array(size_t n, const double *rate, ptrdiff_t rate_stride, const double *nper, ptrdiff_t nper_stride,
                  const double *pv, ptrdiff_t pv_stride, const double *fv, ptrdiff_t fv_stride, int when, double *out) {
  over_elements(a::ArrayForm::kPmt, n, rate, rate_stride, nper, nper_stride, pv, pv_stride, fv, fv_stride, when, out);
}

}  // extern "C"
