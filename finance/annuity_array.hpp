// fv, pv and pmt over arrays: the typed library's zf_fv_array, zf_pv_array
// and zf_pmt_array (numbers/closed_forms.cpp) hand their arrays here.
//
// Every element has the scalar function's bits (annuity_forms.hpp): where
// the processor has them, AVX2 lanes (x86-64, four at a time, chosen at run
// time as the power's array form is) or NEON lanes (AArch64, two at a time)
// evaluate the fast path in double-double with a proven error bound
// (finance/annuity_lanes.hpp), and each lane either passes its rounding test
// or is handed to the scalar function. Both are correctly rounded, so they
// agree bit for bit. Elsewhere, the scalar function element by element.
#pragma once

#include <cstddef>

#include "annuity_forms.hpp"

namespace zelkora::finance::annuity {

enum class ArrayForm { kFv, kPv, kPmt };

// out[i] = f(rate[i rate_stride], nper[i nper_stride], x[i x_stride],
// y[i y_stride], when) for i in 0 .. n - 1, f being fv (x pmt, y pv), pv (x
// pmt, y fv) or pmt (x pv, y fv); strides in elements, 0 repeating one
// value. out may be one of the inputs with stride 1 (each element is read
// before its result is written), never overlap them otherwise. Every
// pointer must be valid for the elements it gives.
void closed_form_array(ArrayForm form, std::size_t n, const double *rate, std::ptrdiff_t rate_stride,
                       const double *nper, std::ptrdiff_t nper_stride, const double *x, std::ptrdiff_t x_stride,
                       const double *y, std::ptrdiff_t y_stride, int when, double *out);

// For tests and measurements: closed_form_array through the lanes asked
// for (kBest: closed_form_array's own choice; kFour: the four AVX2 lanes
// where AVX-512 would be taken; kNone: the scalar function alone), counting
// the elements that went to the scalar function (those past the last whole
// group of lanes among them). width is the number of lanes taken, 0 where
// this processor has none of those asked for (then every element is the
// scalar function's).
enum class Lanes { kBest, kFour, kNone };
struct ArrayCount {
  std::size_t elements;
  std::size_t fallbacks;
  int width;
};
ArrayCount closed_form_array_counted(Lanes lanes, ArrayForm form, std::size_t n, const double *rate,
                                     std::ptrdiff_t rate_stride, const double *nper, std::ptrdiff_t nper_stride,
                                     const double *x, std::ptrdiff_t x_stride, const double *y, std::ptrdiff_t y_stride,
                                     int when, double *out);

}  // namespace zelkora::finance::annuity
