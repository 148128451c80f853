// fv, pv and pmt over arrays, two lanes at a time, in WebAssembly with
// SIMD128 (this file alone is compiled with -msimd128, web/CMakeLists.txt):
// finance/annuity_lanes.hpp on 128-bit registers, x ^ y from
// power/power_lanes_wasm.hpp. No fused multiply-add: times_minus is the
// exact error of a rounded product by Dekker's product.
#include "annuity_array_lanes.hpp"

#if ZELKORA_ANNUITY_WASM_LANES

#include "power_lanes_wasm.hpp"

#if !ZELKORA_POWER_WASM_LANES
#error "finance/annuity_array_wasm.cpp needs -msimd128"
#endif

namespace zelkora::finance::annuity::lanes {
namespace {

namespace p = power_detail::wasm;

#define ZELKORA_LANES_TARGET

constexpr int kWidth = 2;
using V = v128_t;
using M = v128_t;

inline V splat(double d) { return wasm_f64x2_splat(d); }
inline V plus(V a, V b) { return wasm_f64x2_add(a, b); }
inline V minus(V a, V b) { return wasm_f64x2_sub(a, b); }
inline V times(V a, V b) { return wasm_f64x2_mul(a, b); }
inline V over(V a, V b) { return wasm_f64x2_div(a, b); }
// a b - c for c the rounded a b, its only use (two_prod): exact.
inline V times_minus(V a, V b, V c) { return p::product_error(a, b, c); }
inline V negated(V a) { return wasm_f64x2_neg(a); }
inline V magnitude(V a) { return wasm_f64x2_abs(a); }
inline V larger(V a, V b) { return wasm_f64x2_pmax(a, b); }
inline M at_most(V a, V b) { return wasm_f64x2_le(a, b); }
inline M at_least(V a, V b) { return wasm_f64x2_ge(a, b); }
inline M above(V a, V b) { return wasm_f64x2_gt(a, b); }
inline M same(V a, V b) { return wasm_f64x2_eq(a, b); }
inline M both(M a, M b) { return wasm_v128_and(a, b); }
inline M either(M a, M b) { return wasm_v128_or(a, b); }
inline V choose(M m, V a, V b) { return wasm_v128_bitselect(a, b, m); }
inline V binade(V a) { return wasm_v128_and(a, wasm_i64x2_splat(0x7FF0000000000000)); }
inline int lane_bits(M m) { return static_cast<int>(wasm_i64x2_bitmask(m)); }

inline V load(const double *at, std::ptrdiff_t stride) {
  if (stride == 1) {
    return wasm_v128_load(at);
  }
  return wasm_f64x2_make(at[0], at[stride]);
}
inline void store(double *at, V v) { wasm_v128_store(at, v); }

// x ^ y's fast step scaled to its value: by 2^scale for scale in [-200, 200]
// only (taken is cleared elsewhere), exact on both parts there.
inline void power_pair(V base, V n, V *hi, V *lo, V *relative, M *taken) {
  const p::Unrounded2 v = p::unrounded_power2(base, n);
  // scale as a double (exact: |scale| < 2^51), compared as one (no
  // unsigned 64-bit lane compare to become).
  const V magic = splat(0x1.8p+52);
  const V scale_value = minus(wasm_i64x2_add(magic, v.scale), magic);
  const M scale_ok = both(at_least(scale_value, splat(-200.0)), at_most(scale_value, splat(200.0)));
  const V scale = wasm_i64x2_shl(wasm_i64x2_add(v.scale, wasm_i64x2_splat(1023)), 52);
  *relative = v.relative;
  *taken = wasm_v128_and(v.taken, scale_ok);
  *hi = times(v.hi, scale);
  *lo = times(v.lo, scale);
}

}  // namespace
}  // namespace zelkora::finance::annuity::lanes

#include "annuity_lanes.hpp"

namespace zelkora::finance::annuity::lanes {

std::size_t closed_form_wasm(ArrayForm form, std::size_t n, const double *rate, std::ptrdiff_t rate_stride,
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
