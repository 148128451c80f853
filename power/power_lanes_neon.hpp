// The fast double-double step of x ^ y (power_kernel.hpp's fused kernel),
// two lanes at a time, on AArch64 (whose baseline has NEON and the fused
// multiply-add): for power_array (power/power_array_neon.cpp) and for array
// forms that go on computing with the unrounded x ^ y
// (finance/annuity_array_neon.cpp).
#pragma once

#include "power_detail.hpp"

#if ZELKORA_POWER_NEON_ARRAY

#include <arm_neon.h>

namespace zelkora::power_detail::neon {

using F = float64x2_t;
using U = uint64x2_t;

struct Pd {
  F hi;
  F lo;
};

inline F set(double v) { return vdupq_n_f64(v); }
inline U set64(std::uint64_t v) { return vdupq_n_u64(v); }
inline F add(F a, F b) { return vaddq_f64(a, b); }
inline F sub(F a, F b) { return vsubq_f64(a, b); }
inline F mul(F a, F b) { return vmulq_f64(a, b); }
inline F as_double(U v) { return vreinterpretq_f64_u64(v); }
inline U as_bits(F v) { return vreinterpretq_u64_f64(v); }
inline U greater(U a, U b) { return vcgtq_s64(vreinterpretq_s64_u64(a), vreinterpretq_s64_u64(b)); }

// As fast_two_sum, two_sum and two_prod of power_kernel.hpp.
inline Pd fast_two_sum(F a, F b) {
  const F s = add(a, b);
  const F z = sub(s, a);
  return {s, sub(b, z)};
}
inline Pd two_sum(F a, F b) {
  const F s = add(a, b);
  const F a1 = sub(s, b);
  const F b1 = sub(s, a1);
  return {s, add(sub(a, a1), sub(b, b1))};
}
inline Pd two_prod(F a, F b) {
  const F p = mul(a, b);
  return {p, vfmaq_f64(vnegq_f64(p), a, b)};  // a b - p, rounded once
}
inline Pd square(F hi, F lo) {
  const Pd h2 = two_prod(hi, hi);
  return {h2.hi, add(h2.lo, mul(set(2.0), mul(hi, lo)))};
}

// Two loads, one a lane.
inline F column(const double *table, U at) {
  const double pair[2] = {table[vgetq_lane_u64(at, 0)], table[vgetq_lane_u64(at, 1)]};
  return vld1q_f64(pair);
}

// x^y = (hi + lo) 2^scale before its rounding, two lanes at a time, as
// power/power_lanes_avx2.hpp's unrounded_power4 does with four (the same
// operations as the fused kernel's scalar fast step, the same bound):
// within relative |hi|; taken has all bits set in the lanes the fast step
// takes, the other lanes hold anything.
struct Unrounded2 {
  F hi;
  F lo;
  F relative;
  U scale;  // two's complement
  U taken;
};

[[gnu::always_inline]] inline Unrounded2 unrounded_power2(F x, F y) {
  const U xb = as_bits(x);
  const U yb = as_bits(y);
  const U mantissa_mask = set64(kMantissaMask);
  const U all = set64(~std::uint64_t{0});
  // Lanes the fast path may take: 0 < x < inf normal, x != 1; 0 < |y| < inf.
  const U biased = vshrq_n_u64(xb, 52);  // the sign bit set gives > 2046
  const U x_ok = vbicq_u64(veorq_u64(vceqq_u64(xb, set64(kOneBits)), all),
                           vorrq_u64(greater(biased, set64(2046)), greater(set64(1), biased)));
  const U ya = vandq_u64(yb, set64(~kSignBit));
  const U y_ok = vbicq_u64(all, vorrq_u64(greater(ya, set64(kInfBits - 1)), vceqq_u64(ya, set64(0))));

  // decompose()
  const U fraction = vandq_u64(xb, mantissa_mask);
  const U big = greater(fraction, set64(kSqrt2Significand - kHiddenBit - 1));
  const U first = set64(static_cast<std::uint64_t>(tables::kLogFirst));
  const U index_small = vsubq_u64(vaddq_u64(set64(256), vshrq_n_u64(fraction, 44)), first);
  const U index_big = vsubq_u64(vaddq_u64(set64(128), vshrq_n_u64(fraction, 45)), first);
  const U index = vbslq_u64(big, index_big, index_small);
  const U e = vsubq_u64(vsubq_u64(biased, set64(1023)), big);  // big is all ones: e + 1 (mod 2^64)
  const U m_bits = vaddq_u64(vorrq_u64(set64(kOneBits), fraction), vandq_u64(big, set64(0 - kHiddenBit)));
  const F m = as_double(m_bits);
  const F m_hi = as_double(vandq_u64(m_bits, set64(~std::uint64_t{0x7FFFFFF})));

  // double_double_log<false>()
  const U index3 = vandq_u64(vaddq_u64(index, vaddq_u64(index, index)), x_ok);  // entry 0 for lanes not taken
  const double *log_table = &tables::kLog[0].c;
  const F c = column(log_table, index3);
  const F neg_ln_hi = column(log_table + 1, index3);
  const F neg_ln_lo = column(log_table + 2, index3);
  const Pd z = two_sum(sub(mul(m_hi, c), set(1.0)), mul(sub(m, m_hi), c));
  const F zh = z.hi;
  const F zl = z.lo;
  const Pd z2 = square(zh, zl);
  const F zz = z2.hi;
  const F poly = add(add(sub(set(1.0 / 3), mul(zh, set(1.0 / 4))), mul(zz, sub(set(1.0 / 5), mul(zh, set(1.0 / 6))))),
                     mul(mul(zz, zz), add(sub(set(1.0 / 7), mul(zh, set(1.0 / 8))),
                                          mul(zz, sub(set(1.0 / 9), mul(zh, set(1.0 / 10)))))));
  const F cubic = mul(mul(z2.hi, zh), poly);
  Pd p = fast_two_sum(zh, mul(set(-0.5), z2.hi));
  F p_lo = p.lo;
  p = fast_two_sum(p.hi, cubic);
  p_lo = add(p_lo, p.lo);
  p_lo = add(p_lo, sub(zl, mul(set(0.5), z2.lo)));
  const F ef = sub(as_double(vaddq_u64(as_bits(set(0x1.8p+52)), e)), set(0x1.8p+52));
  const Pd s1 = two_sum(mul(ef, set(tables::kLn2Hi)), neg_ln_hi);
  const Pd s2 = fast_two_sum(s1.hi, p.hi);
  const F ln_hi = s2.hi;
  const F ln_lo = add(add(s1.lo, s2.lo), add(add(mul(ef, set(tables::kLn2Lo)), neg_ln_lo), p_lo));

  // double_double_power<false>()
  const F t_rough = mul(y, ln_hi);
  const U in_range = vandq_u64(vcleq_f64(t_rough, set(709.79)), vcgeq_f64(t_rough, set(-745.14)));
  const Pd tp = two_prod(y, ln_hi);
  const F th = tp.hi;
  const F tl = add(tp.lo, mul(y, ln_lo));
  const F shifted = add(mul(th, set(tables::k128ByLn2)), set(0x1.8p+52));
  const F kf = sub(shifted, set(0x1.8p+52));
  const U k_bits = vandq_u64(as_bits(shifted), mantissa_mask);  // 2^51 + k
  const Pd r2 = two_sum(sub(th, mul(kf, set(tables::kLn2By128A))), vnegq_f64(mul(kf, set(tables::kLn2By128B))));
  const F rl0 = add(r2.lo, sub(tl, mul(kf, set(tables::kLn2By128C))));
  const F rh = r2.hi;
  const F rl = rl0;
  const Pd r2p = square(rh, rl);
  const F rr = r2p.hi;
  const F qpoly =
      add(add(add(set(1.0 / 6), mul(rh, set(1.0 / 24))), mul(rr, add(set(1.0 / 120), mul(rh, set(1.0 / 720))))),
          mul(mul(rr, rr), set(1.0 / 5040)));
  const F ecubic = mul(mul(r2p.hi, rh), qpoly);
  Pd ex = fast_two_sum(set(1.0), rh);
  F ex_lo = ex.lo;
  ex = fast_two_sum(ex.hi, mul(set(0.5), r2p.hi));
  ex_lo = add(ex_lo, ex.lo);
  ex = fast_two_sum(ex.hi, ecubic);
  ex_lo = add(ex_lo, ex.lo);
  ex_lo = add(ex_lo, add(add(rl, mul(set(0.5), r2p.lo)), mul(mul(set(0.5), rr), rl)));

  const U j2 = vandq_u64(vshlq_n_u64(vandq_u64(k_bits, set64(127)), 1), x_ok);
  const U scale = vsubq_u64(vshrq_n_u64(k_bits, 7), set64(std::uint64_t{1} << 44));  // two's complement
  const double *exp_table = &tables::kExp2[0].hi;
  const F two_j_hi = column(exp_table, j2);
  const F two_j_lo = column(exp_table + 1, j2);
  const Pd prod = two_prod(two_j_hi, ex.hi);
  const F res_hi = prod.hi;
  const F res_lo = add(prod.lo, add(mul(two_j_hi, ex_lo), mul(two_j_lo, ex.hi)));
  const F abs_t = vabsq_f64(th);
  const F relative_bound = add(mul(abs_t, set(0x1p-67)), set(0x1.8p-78));
  return {res_hi, res_lo, relative_bound, scale, vandq_u64(in_range, vandq_u64(x_ok, y_ok))};
}

}  // namespace zelkora::power_detail::neon

#endif
