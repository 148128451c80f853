// power_array on AArch64 (whose baseline has NEON and the fused
// multiply-add): the fast path of power_kernel.hpp's fused kernel, two pairs
// at a time, lane by lane as power/power_array_avx2.cpp does with four.
// Each lane performs the very operations of the scalar fast path, in the
// same order and with the same roundings, and passes its rounding test or
// is handed to the scalar power, as are the lanes the fast path does not
// take. So every element has power()'s bits.
#include "power_lanes_neon.hpp"

#if ZELKORA_POWER_NEON_ARRAY

namespace zelkora::power_detail {
namespace {

using namespace neon;

// Two results of the fast path; *decided has a bit set for each lane that
// passed its rounding test (the others hold anything).
F fast_power2(F x, F y, int *decided) {
  const Unrounded2 v = unrounded_power2(x, y);
  const U all = set64(~std::uint64_t{0});
  const F bound = mul(v.hi, v.relative);
  const F up = add(v.hi, add(v.lo, bound));
  const F down = add(v.hi, sub(v.lo, bound));
  const U scale_ok = vbicq_u64(
      all, vorrq_u64(greater(set64(static_cast<std::uint64_t>(-1021)), v.scale), greater(v.scale, set64(1023))));
  const F two_scale = as_double(vshlq_n_u64(vaddq_u64(v.scale, set64(1023)), 52));
  const U ok = vandq_u64(vandq_u64(vceqq_f64(up, down), v.taken), scale_ok);
  *decided = static_cast<int>((vgetq_lane_u64(ok, 0) & 1u) | ((vgetq_lane_u64(ok, 1) & 1u) << 1));
  return mul(up, two_scale);
}

}  // namespace

void power_array_neon(const double *base, const double *exponent, double *result, std::size_t n) noexcept {
  const auto scalar = kFmaKernel.power;
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    // (Read before anything is written: result may be base or exponent.)
    double x[2];
    double y[2];
    double r[2];
    vst1q_f64(x, vld1q_f64(base + i));
    vst1q_f64(y, vld1q_f64(exponent + i));
    int decided = 0;
    vst1q_f64(r, fast_power2(vld1q_f64(x), vld1q_f64(y), &decided));
    if (decided != 3) {
      for (int lane = 0; lane < 2; ++lane) {
        if ((decided & (1 << lane)) == 0) r[lane] = scalar(x[lane], y[lane], nullptr);
      }
    }
    vst1q_f64(result + i, vld1q_f64(r));
  }
  for (; i < n; ++i) result[i] = scalar(base[i], exponent[i], nullptr);
}

}  // namespace zelkora::power_detail

#endif
