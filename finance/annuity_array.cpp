// fv, pv and pmt over arrays: the lanes where the processor has them, the
// scalar functions elsewhere (annuity_array.hpp).
#include "annuity_array.hpp"

#include "annuity_array_lanes.hpp"

namespace zelkora::finance::annuity {
namespace {

using Scalar = double (*)(double, double, double, double, int, Path *);

// kPmt leaves the switch rather than returning inside it, so the last return serves that form and
// every path gives a function.
Scalar scalar_of(ArrayForm form) {
  switch (form) {
    case ArrayForm::kFv:
      return fv;
    case ArrayForm::kPv:
      return pv;
    case ArrayForm::kPmt:
      break;
  }
  return pmt;
}

// Tries the widest lanes first and falls through to the scalar loop when none apply. The lane
// functions take all n elements and return how many they handed to the scalar function, which
// becomes the result's fallbacks.
ArrayCount over_elements(Lanes asked, ArrayForm form, std::size_t n, const double *rate, std::ptrdiff_t rate_stride,
                         const double *nper, std::ptrdiff_t nper_stride, const double *x, std::ptrdiff_t x_stride,
                         const double *y, std::ptrdiff_t y_stride, int when, double *out) {
  const bool valid_when = when == 0 || when == 1;  // otherwise NaN throughout, as the scalar function gives
#if ZELKORA_ANNUITY_AVX2_LANES
  // Only kBest may take eight lanes; kFour passes on to the next branch, which also serves kBest
  // where AVX-512 is missing.
  if (valid_when && asked == Lanes::kBest && power_detail::avx512_available()) {
    return {
        n,
        lanes::closed_form_avx512(form, n, rate, rate_stride, nper, nper_stride, x, x_stride, y, y_stride, when, out),
        8};
  }
  if (valid_when && asked != Lanes::kNone && power_detail::avx2_available()) {
    return {n,
            lanes::closed_form_avx2(form, n, rate, rate_stride, nper, nper_stride, x, x_stride, y, y_stride, when, out),
            4};
  }
#elif ZELKORA_ANNUITY_NEON_LANES
  // kFour asks for AVX2 lanes, so here it goes to the scalar loop as kNone does and reports width
  // 0.
  if (valid_when && asked == Lanes::kBest) {
    return {n,
            lanes::closed_form_neon(form, n, rate, rate_stride, nper, nper_stride, x, x_stride, y, y_stride, when, out),
            2};
  }
#endif
  (void)valid_when;
  (void)asked;
  const Scalar f = scalar_of(form);
  for (std::size_t i = 0; i < n; ++i) {
    // The index is made signed before it meets the strides, so that a negative stride is not
    // converted to a huge unsigned value. With stride 0 the product stays 0 and the first element
    // is read each time.
    const auto k = static_cast<std::ptrdiff_t>(i);
    out[i] = f(rate[k * rate_stride], nper[k * nper_stride], x[k * x_stride], y[k * y_stride], when, nullptr);
  }
  // The scalar function did all the work, so n is both counts.
  return {n, n, 0};
}

}  // namespace

void closed_form_array(ArrayForm form, std::size_t n, const double *rate, std::ptrdiff_t rate_stride,
                       const double *nper, std::ptrdiff_t nper_stride, const double *x, std::ptrdiff_t x_stride,
                       const double *y, std::ptrdiff_t y_stride, int when, double *out) {
  over_elements(Lanes::kBest, form, n, rate, rate_stride, nper, nper_stride, x, x_stride, y, y_stride, when, out);
}

ArrayCount closed_form_array_counted(Lanes asked, ArrayForm form, std::size_t n, const double *rate,
                                     std::ptrdiff_t rate_stride, const double *nper, std::ptrdiff_t nper_stride,
                                     const double *x, std::ptrdiff_t x_stride, const double *y, std::ptrdiff_t y_stride,
                                     int when, double *out) {
  return over_elements(asked, form, n, rate, rate_stride, nper, nper_stride, x, x_stride, y, y_stride, when, out);
}

}  // namespace zelkora::finance::annuity
