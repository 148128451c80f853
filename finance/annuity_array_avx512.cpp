// fv, pv and pmt over arrays, eight lanes at a time, on x86-64 processors
// with AVX-512 F and DQ (chosen at run time by finance/annuity_array.cpp,
// before the four AVX2 lanes; not on Windows, see power/power_detail.hpp):
// finance/annuity_lanes.hpp on 512-bit registers, x ^ y from
// power/power_lanes_avx512.hpp.
#include "annuity_array_lanes.hpp"

#if ZELKORA_ANNUITY_AVX2_LANES

#include "power_lanes_avx512.hpp"

// GCC 12 warns of the "undefined" registers that its own AVX-512 intrinsics
// pass as the unused operand of an unmasked operation.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace zelkora::finance::annuity::lanes {
namespace {

namespace p = power_detail::avx512;

#define ZELKORA_LANES_TARGET ZELKORA_AVX512

constexpr int kWidth = 8;
using V = __m512d;
using M = __mmask8;

ZELKORA_LANES_TARGET inline V splat(double d) { return _mm512_set1_pd(d); }
ZELKORA_LANES_TARGET inline V plus(V a, V b) { return _mm512_add_pd(a, b); }
ZELKORA_LANES_TARGET inline V minus(V a, V b) { return _mm512_sub_pd(a, b); }
ZELKORA_LANES_TARGET inline V times(V a, V b) { return _mm512_mul_pd(a, b); }
ZELKORA_LANES_TARGET inline V over(V a, V b) { return _mm512_div_pd(a, b); }
ZELKORA_LANES_TARGET inline V times_minus(V a, V b, V c) { return _mm512_fmsub_pd(a, b, c); }
ZELKORA_LANES_TARGET inline V negated(V a) { return _mm512_xor_pd(a, _mm512_set1_pd(-0.0)); }
ZELKORA_LANES_TARGET inline V magnitude(V a) { return _mm512_abs_pd(a); }
ZELKORA_LANES_TARGET inline V larger(V a, V b) { return _mm512_max_pd(a, b); }
ZELKORA_LANES_TARGET inline M at_most(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
ZELKORA_LANES_TARGET inline M at_least(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
ZELKORA_LANES_TARGET inline M above(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
ZELKORA_LANES_TARGET inline M same(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
ZELKORA_LANES_TARGET inline M both(M a, M b) { return static_cast<M>(a & b); }
ZELKORA_LANES_TARGET inline M either(M a, M b) { return static_cast<M>(a | b); }
ZELKORA_LANES_TARGET inline V choose(M m, V a, V b) { return _mm512_mask_blend_pd(m, b, a); }
ZELKORA_LANES_TARGET inline V binade(V a) {
  return _mm512_and_pd(a, _mm512_castsi512_pd(_mm512_set1_epi64(0x7FF0000000000000)));
}
ZELKORA_LANES_TARGET inline int lane_bits(M m) { return static_cast<int>(m); }

ZELKORA_LANES_TARGET inline V load(const double *at, std::ptrdiff_t stride) {
  if (stride == 1) {
    return _mm512_loadu_pd(at);
  }
  if (stride == 0) {
    return _mm512_set1_pd(at[0]);
  }
  return _mm512_set_pd(at[7 * stride], at[6 * stride], at[5 * stride], at[4 * stride], at[3 * stride], at[2 * stride],
                       at[stride], at[0]);
}
ZELKORA_LANES_TARGET inline void store(double *at, V v) { _mm512_storeu_pd(at, v); }

// x ^ y's fast step scaled to its value: by 2^scale for scale in [-200, 200]
// only (taken is cleared elsewhere), exact on both parts there.
ZELKORA_LANES_TARGET inline void power_pair(V base, V n, V *hi, V *lo, V *relative, M *taken) {
  const p::Unrounded8 v = p::unrounded_power8(base, n);
  const M scale_ok = static_cast<M>(_mm512_cmpge_epi64_mask(v.scale, _mm512_set1_epi64(-200)) &
                                    _mm512_cmple_epi64_mask(v.scale, _mm512_set1_epi64(200)));
  const V scale = _mm512_castsi512_pd(_mm512_slli_epi64(_mm512_add_epi64(v.scale, _mm512_set1_epi64(1023)), 52));
  *relative = v.relative;
  *taken = static_cast<M>(v.taken & scale_ok);
  *hi = times(v.hi, scale);
  *lo = times(v.lo, scale);
}

}  // namespace
}  // namespace zelkora::finance::annuity::lanes

#include "annuity_lanes.hpp"

namespace zelkora::finance::annuity::lanes {

std::size_t closed_form_avx512(ArrayForm form, std::size_t n, const double *rate, std::ptrdiff_t rate_stride,
                               const double *nper, std::ptrdiff_t nper_stride, const double *x, std::ptrdiff_t x_stride,
                               const double *y, std::ptrdiff_t y_stride, int when, double *out) {
  switch (form) {
    case ArrayForm::kFv:
      return over_lanes_of<ArrayForm::kFv>(n, rate, rate_stride, nper, nper_stride, x, x_stride, y, y_stride, when, out,
                                           fv);
    case ArrayForm::kPv:
      return over_lanes_of<ArrayForm::kPv>(n, rate, rate_stride, nper, nper_stride, x, x_stride, y, y_stride, when, out,
                                           pv);
    case ArrayForm::kPmt:
      break;
  }
  return over_lanes_of<ArrayForm::kPmt>(n, rate, rate_stride, nper, nper_stride, x, x_stride, y, y_stride, when, out,
                                        pmt);
}

}  // namespace zelkora::finance::annuity::lanes

#endif
