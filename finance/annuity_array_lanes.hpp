// The lanes of finance/annuity_array.cpp's array forms, one set a target
// (finance/annuity_array_avx2.cpp, finance/annuity_array_neon.cpp), each
// with finance/annuity_lanes.hpp's evaluation and error analysis.
#pragma once

#include <cstddef>

#include "annuity_array.hpp"
#include "power_detail.hpp"

// Eight lanes with AVX-512, or else four with AVX2 and FMA, on x86-64 where
// the power's array form has its lanes (chosen at run time:
// power_detail::avx512_available(), avx2_available()); two with NEON on
// AArch64, always.
#define ZELKORA_ANNUITY_AVX2_LANES ZELKORA_POWER_AVX2_ARRAY
#define ZELKORA_ANNUITY_NEON_LANES ZELKORA_POWER_NEON_ARRAY

namespace zelkora::finance::annuity::lanes {

// closed_form_array over the lanes of one target, returning how many
// elements went to the scalar function. when is 0 or 1.
std::size_t closed_form_avx2(ArrayForm form, std::size_t n, const double *rate, std::ptrdiff_t rate_stride,
                             const double *nper, std::ptrdiff_t nper_stride, const double *x, std::ptrdiff_t x_stride,
                             const double *y, std::ptrdiff_t y_stride, int when, double *out);
std::size_t closed_form_avx512(ArrayForm form, std::size_t n, const double *rate, std::ptrdiff_t rate_stride,
                               const double *nper, std::ptrdiff_t nper_stride, const double *x, std::ptrdiff_t x_stride,
                               const double *y, std::ptrdiff_t y_stride, int when, double *out);
std::size_t closed_form_neon(ArrayForm form, std::size_t n, const double *rate, std::ptrdiff_t rate_stride,
                             const double *nper, std::ptrdiff_t nper_stride, const double *x, std::ptrdiff_t x_stride,
                             const double *y, std::ptrdiff_t y_stride, int when, double *out);

}  // namespace zelkora::finance::annuity::lanes
