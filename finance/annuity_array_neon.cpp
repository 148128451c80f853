// fv, pv and pmt over arrays, two lanes at a time, on AArch64 (whose
// baseline has NEON and the fused multiply-add): finance/annuity_lanes.hpp
// on 128-bit registers, x ^ y from power/power_lanes_neon.hpp.
#include "annuity_array_lanes.hpp"

#if ZELKORA_ANNUITY_NEON_LANES

#include "power_lanes_neon.hpp"

namespace zelkora::finance::annuity::lanes {
namespace {

namespace p = power_detail::neon;

#define ZELKORA_LANES_TARGET

// The vector types, load, store and lane_bits below all handle exactly this many doubles, so the
// width can't change alone.
constexpr int kWidth = 2;
using V = float64x2_t;
using M = uint64x2_t;

inline V splat(double d) { return vdupq_n_f64(d); }
inline V plus(V a, V b) { return vaddq_f64(a, b); }
inline V minus(V a, V b) { return vsubq_f64(a, b); }
inline V times(V a, V b) { return vmulq_f64(a, b); }
inline V over(V a, V b) { return vdivq_f64(a, b); }
inline V times_minus(V a, V b, V c) { return vfmaq_f64(vnegq_f64(c), a, b); }  // a b - c, rounded once
inline V negated(V a) { return vnegq_f64(a); }
inline V magnitude(V a) { return vabsq_f64(a); }
// A NaN in either operand gives NaN in that lane.
inline V larger(V a, V b) { return vmaxq_f64(a, b); }
// The comparisons set a lane to all ones or all zeros, which choose needs because it selects bit
// by bit. A NaN operand compares false.
inline M at_most(V a, V b) { return vcleq_f64(a, b); }
inline M at_least(V a, V b) { return vcgeq_f64(a, b); }
inline M above(V a, V b) { return vcgtq_f64(a, b); }
inline M same(V a, V b) { return vceqq_f64(a, b); }
inline M both(M a, M b) { return vandq_u64(a, b); }
inline M either(M a, M b) { return vorrq_u64(a, b); }
inline V choose(M m, V a, V b) { return vbslq_f64(m, a, b); }
// Keeps just the exponent bits, so 6.5 and -6.5 both give 4.0. Zeros and subnormals give 0,
// infinities and NaNs give infinity.
inline V binade(V a) {
  return vreinterpretq_f64_u64(vandq_u64(vreinterpretq_u64_f64(a), vdupq_n_u64(0x7FF0000000000000u)));
}
// Lane 0 goes to bit 0 and lane 1 to bit 1: a mask set in lane 1 alone gives 2, in both lanes 3.
inline int lane_bits(M m) { return static_cast<int>((vgetq_lane_u64(m, 0) & 1u) | ((vgetq_lane_u64(m, 1) & 1u) << 1)); }

// stride counts doubles, not bytes; 0 repeats one element in both lanes.
inline V load(const double *at, std::ptrdiff_t stride) {
  if (stride == 1) {
    return vld1q_f64(at);
  }
  const double pair[2] = {at[0], at[stride]};
  return vld1q_f64(pair);
}
inline void store(double *at, V v) { vst1q_f64(at, v); }

// x ^ y's fast step scaled to its value: by 2^scale for scale in [-200, 200]
// only (taken is cleared elsewhere), exact on both parts there.
inline void power_pair(V base, V n, V *hi, V *lo, V *relative, M *taken) {
  const p::Unrounded2 v = p::unrounded_power2(base, n);
  // Read as signed, since a negative scale would be a huge unsigned number and fail the range
  // test.
  const int64x2_t s = vreinterpretq_s64_u64(v.scale);
  const M scale_ok = vandq_u64(vcgeq_s64(s, vdupq_n_s64(-200)), vcleq_s64(s, vdupq_n_s64(200)));
  // Builds 2^scale from its biased exponent: scale 3 gives 1026 in the exponent field, which is
  // 8.0. Outside the accepted range the factor may be meaningless, so hi and lo count only where
  // taken is set.
  const V scale = vreinterpretq_f64_u64(vshlq_n_u64(vaddq_u64(v.scale, vdupq_n_u64(1023)), 52));
  *relative = v.relative;
  *taken = vandq_u64(v.taken, scale_ok);
  *hi = times(v.hi, scale);
  *lo = times(v.lo, scale);
}

}  // namespace
}  // namespace zelkora::finance::annuity::lanes

#include "annuity_lanes.hpp"

namespace zelkora::finance::annuity::lanes {

std::size_t closed_form_neon(ArrayForm form, std::size_t n, const double *rate, std::ptrdiff_t rate_stride,
                             const double *nper, std::ptrdiff_t nper_stride, const double *x, std::ptrdiff_t x_stride,
                             const double *y, std::ptrdiff_t y_stride, int when, double *out) {
  // Turns the run-time form into a template argument, and passes the matching scalar function for
  // elements the lanes leave.
  switch (form) {
    case ArrayForm::kFv:
      return over_lanes_of<ArrayForm::kFv>(n, rate, rate_stride, nper, nper_stride, x, x_stride, y, y_stride, when, out,
                                           fv);
    case ArrayForm::kPv:
      return over_lanes_of<ArrayForm::kPv>(n, rate, rate_stride, nper, nper_stride, x, x_stride, y, y_stride, when, out,
                                           pv);
    // Leaves the switch for the return below it, so that every path returns a value.
    case ArrayForm::kPmt:
      break;
  }
  return over_lanes_of<ArrayForm::kPmt>(n, rate, rate_stride, nper, nper_stride, x, x_stride, y, y_stride, when, out,
                                        pmt);
}

}  // namespace zelkora::finance::annuity::lanes

#endif
