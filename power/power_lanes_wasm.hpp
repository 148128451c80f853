// The fast double-double step of x ^ y (power_kernel.hpp's plain kernel),
// two lanes at a time, in WebAssembly with SIMD128 (-msimd128, which the
// module's finance/annuity_array_wasm.cpp is compiled with): for array forms
// that go on computing with the unrounded x ^ y. WebAssembly has no fused
// multiply-add whose rounding is known (relaxed-simd's may or may not fuse),
// so each exact product is Dekker's, as in the plain kernel, and each
// polynomial is the plain kernel's expression, operation for operation.
#pragma once

#include "power_detail.hpp"

#if defined(__wasm_simd128__)

#include <wasm_simd128.h>

#define ZELKORA_POWER_WASM_LANES 1

namespace zelkora::power_detail::wasm {

using F = v128_t;  // two doubles
using U = v128_t;  // two 64-bit integers

struct Pd {
  F hi;
  F lo;
};

inline F set(double v) { return wasm_f64x2_splat(v); }
inline U set64(std::uint64_t v) { return wasm_i64x2_splat(static_cast<std::int64_t>(v)); }
inline F add(F a, F b) { return wasm_f64x2_add(a, b); }
inline F sub(F a, F b) { return wasm_f64x2_sub(a, b); }
inline F mul(F a, F b) { return wasm_f64x2_mul(a, b); }
constexpr double kMax = 0x1.fffffffffffffp+1023;

// As fast_two_sum, two_sum and two_prod_in_range of
// precise/double_double.hpp (Dekker's product: exact for |a|, |b| <= 2^995,
// barring underflow of its low part).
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
inline Pd split(F a) {
  const F c = mul(set(0x1.0000002p+27), a);  // (2^27 + 1) a
  const F hi = sub(c, sub(c, a));
  return {hi, sub(a, hi)};
}
// a b - p for p the rounded a b: exact (the error of a product is a double).
inline F product_error(F a, F b, F p) {
  const Pd as = split(a);
  const Pd bs = split(b);
  return add(add(add(sub(mul(as.hi, bs.hi), p), mul(as.hi, bs.lo)), mul(as.lo, bs.hi)), mul(as.lo, bs.lo));
}
inline Pd two_prod(F a, F b) {
  const F p = mul(a, b);
  return {p, product_error(a, b, p)};
}
inline Pd square(F hi, F lo) {
  const Pd h2 = two_prod(hi, hi);
  return {h2.hi, add(mul(mul(set(2.0), hi), lo), h2.lo)};
}

// Two loads, one a lane.
inline F column(const double *table, U at) {
  return wasm_f64x2_make(table[static_cast<std::size_t>(wasm_u64x2_extract_lane(at, 0))],
                         table[static_cast<std::size_t>(wasm_u64x2_extract_lane(at, 1))]);
}

// x^y = (hi + lo) 2^scale before its rounding, two lanes at a time, as
// power/power_lanes_neon.hpp's unrounded_power2 does with its fused
// products (the same operations as the plain kernel's scalar fast step, the
// same bound): within relative |hi|; taken has all bits set in the lanes the
// fast step takes, the other lanes hold anything.
struct Unrounded2 {
  F hi;
  F lo;
  F relative;
  U scale;  // two's complement
  U taken;
};

[[gnu::always_inline]] inline Unrounded2 unrounded_power2(F x, F y) {
  const U xb = x;
  const U mantissa_mask = set64(kMantissaMask);
  // Lanes the fast path may take: 0 < x < inf normal, x != 1; 0 < |y| < inf.
  // (Compared as doubles: WebAssembly has no unsigned 64-bit lane compare,
  // and the compiler makes the signed ones unsigned, lane by lane.)
  const U x_ok = wasm_v128_and(wasm_v128_and(wasm_f64x2_ge(x, set(0x1p-1022)), wasm_f64x2_le(x, set(kMax))),
                               wasm_f64x2_ne(x, set(1.0)));
  const F ya = wasm_f64x2_abs(y);
  const U y_ok = wasm_v128_and(wasm_f64x2_gt(ya, set(0.0)), wasm_f64x2_le(ya, set(kMax)));
  const U biased = wasm_u64x2_shr(xb, 52);

  // decompose()
  const U fraction = wasm_v128_and(xb, mantissa_mask);
  // fraction > kSqrt2Significand - kHiddenBit - 1, as doubles in [1, 2) with
  // those fractions, which order as their bits do.
  const U one_fraction = wasm_v128_or(set64(kOneBits), fraction);
  const U big = wasm_f64x2_gt(one_fraction, set64(kOneBits | (kSqrt2Significand - kHiddenBit - 1)));
  const U first = set64(static_cast<std::uint64_t>(tables::kLogFirst));
  const U index_small = wasm_i64x2_sub(wasm_i64x2_add(set64(256), wasm_u64x2_shr(fraction, 44)), first);
  const U index_big = wasm_i64x2_sub(wasm_i64x2_add(set64(128), wasm_u64x2_shr(fraction, 45)), first);
  const U index = wasm_v128_bitselect(index_big, index_small, big);
  const U e = wasm_i64x2_sub(wasm_i64x2_sub(biased, set64(1023)), big);  // big is all ones: e + 1 (mod 2^64)
  const U m_bits = wasm_i64x2_add(one_fraction, wasm_v128_and(big, set64(0 - kHiddenBit)));
  const F m = m_bits;
  const F m_hi = wasm_v128_and(m_bits, set64(~std::uint64_t{0x7FFFFFF}));

  // double_double_log<false>()
  const U index3 =
      wasm_v128_and(wasm_i64x2_add(index, wasm_i64x2_add(index, index)), x_ok);  // entry 0 for lanes not taken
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
  const F ef = sub(wasm_i64x2_add(set(0x1.8p+52), e), set(0x1.8p+52));
  const Pd s1 = two_sum(mul(ef, set(tables::kLn2Hi)), neg_ln_hi);
  const Pd s2 = fast_two_sum(s1.hi, p.hi);
  const F ln_hi = s2.hi;
  const F ln_lo = add(add(s1.lo, s2.lo), add(add(mul(ef, set(tables::kLn2Lo)), neg_ln_lo), p_lo));

  // double_double_power<false>()
  const F t_rough = mul(y, ln_hi);
  const U in_range = wasm_v128_and(wasm_f64x2_le(t_rough, set(709.79)), wasm_f64x2_ge(t_rough, set(-745.14)));
  const Pd tp = two_prod(y, ln_hi);
  const F th = tp.hi;
  const F tl = add(mul(y, ln_lo), tp.lo);
  const F shifted = add(mul(th, set(tables::k128ByLn2)), set(0x1.8p+52));
  const F kf = sub(shifted, set(0x1.8p+52));
  const U k_bits = wasm_v128_and(shifted, mantissa_mask);  // 2^51 + k
  const Pd r2 = two_sum(sub(th, mul(kf, set(tables::kLn2By128A))), wasm_f64x2_neg(mul(kf, set(tables::kLn2By128B))));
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
  ex_lo = add(ex_lo, add(mul(mul(set(0.5), rr), rl), add(mul(set(0.5), r2p.lo), rl)));

  const U j2 = wasm_v128_and(wasm_i64x2_shl(wasm_v128_and(k_bits, set64(127)), 1), x_ok);
  const U scale = wasm_i64x2_sub(wasm_u64x2_shr(k_bits, 7), set64(std::uint64_t{1} << 44));  // two's complement
  const double *exp_table = &tables::kExp2[0].hi;
  const F two_j_hi = column(exp_table, j2);
  const F two_j_lo = column(exp_table + 1, j2);
  const Pd prod = two_prod(two_j_hi, ex.hi);
  const F res_hi = prod.hi;
  const F res_lo = add(prod.lo, add(mul(two_j_hi, ex_lo), mul(two_j_lo, ex.hi)));
  const F abs_t = wasm_f64x2_abs(th);
  const F relative_bound = add(mul(abs_t, set(0x1p-67)), set(0x1.8p-78));
  return {res_hi, res_lo, relative_bound, scale, wasm_v128_and(in_range, wasm_v128_and(x_ok, y_ok))};
}

}  // namespace zelkora::power_detail::wasm

#else
#define ZELKORA_POWER_WASM_LANES 0
#endif
