// fv, pv and pmt over arrays, four lanes at a time, on x86-64 processors
// with AVX2 and FMA (chosen at run time by finance/annuity_array.cpp; not on
// Windows, see power/power_detail.hpp): finance/annuity_lanes.hpp on
// 256-bit registers, x ^ y from power/power_lanes_avx2.hpp.
#include "annuity_array_lanes.hpp"

#if ZELKORA_ANNUITY_AVX2_LANES

#include "power_lanes_avx2.hpp"

namespace zelkora::finance::annuity::lanes {
namespace {

namespace p = power_detail::avx2;

#define ZELKORA_LANES_TARGET ZELKORA_AVX2

constexpr int kWidth = 4;
using V = __m256d;
using M = __m256d;

ZELKORA_LANES_TARGET inline V splat(double d) { return _mm256_set1_pd(d); }
ZELKORA_LANES_TARGET inline V plus(V a, V b) { return _mm256_add_pd(a, b); }
ZELKORA_LANES_TARGET inline V minus(V a, V b) { return _mm256_sub_pd(a, b); }
ZELKORA_LANES_TARGET inline V times(V a, V b) { return _mm256_mul_pd(a, b); }
ZELKORA_LANES_TARGET inline V over(V a, V b) { return _mm256_div_pd(a, b); }
// a * b - c with a single rounding: when c is the rounded product of a and b, this is that
// product's rounding error, exact barring underflow.
ZELKORA_LANES_TARGET inline V times_minus(V a, V b, V c) { return _mm256_fmsub_pd(a, b, c); }
ZELKORA_LANES_TARGET inline V negated(V a) { return _mm256_xor_pd(a, _mm256_set1_pd(-0.0)); }
ZELKORA_LANES_TARGET inline V magnitude(V a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
// Not symmetric for NaN: b is returned when either operand is NaN, so larger(NaN, 1) is 1 but
// larger(1, NaN) is NaN.
ZELKORA_LANES_TARGET inline V larger(V a, V b) { return _mm256_max_pd(a, b); }
// The four comparisons set all bits of a lane where they hold and none elsewhere. They are
// ordered, so a NaN operand makes the lane false, in same too.
ZELKORA_LANES_TARGET inline M at_most(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
ZELKORA_LANES_TARGET inline M at_least(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
ZELKORA_LANES_TARGET inline M above(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
ZELKORA_LANES_TARGET inline M same(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
ZELKORA_LANES_TARGET inline M both(M a, M b) { return _mm256_and_pd(a, b); }
ZELKORA_LANES_TARGET inline M either(M a, M b) { return _mm256_or_pd(a, b); }
// The blend takes its second operand where the mask's sign bit is set, hence b before a.
ZELKORA_LANES_TARGET inline V choose(M m, V a, V b) { return _mm256_blendv_pd(b, a, m); }
// Keeps the exponent bits alone: 6.5 and -6.5 both give 4, zeros and subnormals give 0, infinities
// and NaNs give infinity.
ZELKORA_LANES_TARGET inline V binade(V a) {
  return _mm256_and_pd(a, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FF0000000000000)));
}
ZELKORA_LANES_TARGET inline int lane_bits(M m) { return _mm256_movemask_pd(m); }

ZELKORA_LANES_TARGET inline V load(const double *at, std::ptrdiff_t stride) {
  if (stride == 1) {
    return _mm256_loadu_pd(at);
  }
  if (stride == 0) {
    return _mm256_broadcast_sd(at);
  }
  // The intrinsic lists the highest lane first, so at[0] lands in lane 0, as in the stride 1 load.
  return _mm256_set_pd(at[3 * stride], at[2 * stride], at[stride], at[0]);
}
ZELKORA_LANES_TARGET inline void store(double *at, V v) { _mm256_storeu_pd(at, v); }

// x ^ y's fast step scaled to its value: by 2^scale for scale in [-200, 200]
// only (taken is cleared elsewhere), exact on both parts there.
ZELKORA_LANES_TARGET inline void power_pair(V base, V n, V *hi, V *lo, V *relative, M *taken) {
  const p::Unrounded4 v = p::unrounded_power4(base, n);
  // AVX2 has no 64-bit "at most" comparison, so the lanes out of range are found and complemented:
  // 201 sets the second comparison and ends as 0, 200 sets neither and ends as all ones.
  const __m256i scale_ok = _mm256_andnot_si256(_mm256_or_si256(_mm256_cmpgt_epi64(_mm256_set1_epi64x(-200), v.scale),
                                                               _mm256_cmpgt_epi64(v.scale, _mm256_set1_epi64x(200))),
                                               _mm256_set1_epi64x(-1));
  // Builds 2^scale by placing scale + 1023 in the exponent field: 3 gives 1026, which is 8.0.
  // Scales from -200 to 200 give fields 823 to 1223, all normal numbers.
  const V scale = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_add_epi64(v.scale, _mm256_set1_epi64x(1023)), 52));
  *relative = v.relative;
  *taken = _mm256_and_pd(v.taken, _mm256_castsi256_pd(scale_ok));
  *hi = times(v.hi, scale);
  *lo = times(v.lo, scale);
}

}  // namespace
}  // namespace zelkora::finance::annuity::lanes

#include "annuity_lanes.hpp"

namespace zelkora::finance::annuity::lanes {

// The form becomes a template argument, so it is chosen once a call. The scalar function passed
// along must be the same form's, since it computes the elements the lanes give up; their number is
// returned.
std::size_t closed_form_avx2(ArrayForm form, std::size_t n, const double *rate, std::ptrdiff_t rate_stride,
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
