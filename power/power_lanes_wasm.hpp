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

// Two registers side by side: four lanes, as two independent chains of
// operations, which the processor overlaps (one pair's chain of dependent
// steps is long, and each is several cycles).
struct Two {
  v128_t a;
  v128_t b;
};

// The operations the step uses, on one register and on two.
#define ZELKORA_WASM_LIFT1(name, op)             \
  inline v128_t name(v128_t x) { return op(x); } \
  inline Two name(Two x) { return {op(x.a), op(x.b)}; }
#define ZELKORA_WASM_LIFT2(name, op)                          \
  inline v128_t name(v128_t x, v128_t y) { return op(x, y); } \
  inline Two name(Two x, Two y) { return {op(x.a, y.a), op(x.b, y.b)}; }
ZELKORA_WASM_LIFT2(add, wasm_f64x2_add)
ZELKORA_WASM_LIFT2(sub, wasm_f64x2_sub)
ZELKORA_WASM_LIFT2(mul, wasm_f64x2_mul)
ZELKORA_WASM_LIFT2(div, wasm_f64x2_div)
ZELKORA_WASM_LIFT2(ge, wasm_f64x2_ge)
ZELKORA_WASM_LIFT2(le, wasm_f64x2_le)
ZELKORA_WASM_LIFT2(gt, wasm_f64x2_gt)
ZELKORA_WASM_LIFT2(ne, wasm_f64x2_ne)
ZELKORA_WASM_LIFT2(eq, wasm_f64x2_eq)
ZELKORA_WASM_LIFT2(bigger, wasm_f64x2_pmax)
ZELKORA_WASM_LIFT2(bits_and, wasm_v128_and)
ZELKORA_WASM_LIFT2(bits_or, wasm_v128_or)
ZELKORA_WASM_LIFT2(add64, wasm_i64x2_add)
ZELKORA_WASM_LIFT2(sub64, wasm_i64x2_sub)
ZELKORA_WASM_LIFT1(abs_of, wasm_f64x2_abs)
ZELKORA_WASM_LIFT1(neg_of, wasm_f64x2_neg)
#undef ZELKORA_WASM_LIFT1
#undef ZELKORA_WASM_LIFT2
inline v128_t select(v128_t a, v128_t b, v128_t m) { return wasm_v128_bitselect(a, b, m); }  // a where m
inline Two select(Two a, Two b, Two m) {
  return {wasm_v128_bitselect(a.a, b.a, m.a), wasm_v128_bitselect(a.b, b.b, m.b)};
}
inline v128_t shr64(v128_t x, unsigned n) { return wasm_u64x2_shr(x, n); }
inline Two shr64(Two x, unsigned n) { return {wasm_u64x2_shr(x.a, n), wasm_u64x2_shr(x.b, n)}; }
inline v128_t shl64(v128_t x, unsigned n) { return wasm_i64x2_shl(x, n); }
inline Two shl64(Two x, unsigned n) { return {wasm_i64x2_shl(x.a, n), wasm_i64x2_shl(x.b, n)}; }

template <class F>
F set(double v);
template <>
inline v128_t set<v128_t>(double v) {
  return wasm_f64x2_splat(v);
}
template <>
inline Two set<Two>(double v) {
  return {wasm_f64x2_splat(v), wasm_f64x2_splat(v)};
}
template <class F>
F set64(std::uint64_t v);
template <>
inline v128_t set64<v128_t>(std::uint64_t v) {
  return wasm_i64x2_splat(static_cast<std::int64_t>(v));
}
template <>
inline Two set64<Two>(std::uint64_t v) {
  return {set64<v128_t>(v), set64<v128_t>(v)};
}

template <class F>
struct Pd {
  F hi;
  F lo;
};

constexpr double kMax = 0x1.fffffffffffffp+1023;

// As fast_two_sum, two_sum and two_prod_in_range of
// precise/double_double.hpp (Dekker's product: exact for |a|, |b| <= 2^995,
// barring underflow of its low part).
template <class F>
inline Pd<F> fast_two_sum(F a, F b) {
  const F s = add(a, b);
  const F z = sub(s, a);
  return {s, sub(b, z)};
}
template <class F>
inline Pd<F> two_sum(F a, F b) {
  const F s = add(a, b);
  const F a1 = sub(s, b);
  const F b1 = sub(s, a1);
  return {s, add(sub(a, a1), sub(b, b1))};
}
template <class F>
inline Pd<F> split(F a) {
  const F c = mul(set<F>(0x1.0000002p+27), a);  // (2^27 + 1) a
  const F hi = sub(c, sub(c, a));
  return {hi, sub(a, hi)};
}
// a b - p for p the rounded a b: exact (the error of a product is a double).
template <class F>
inline F product_error(F a, F b, F p) {
  const Pd<F> as = split(a);
  const Pd<F> bs = split(b);
  return add(add(add(sub(mul(as.hi, bs.hi), p), mul(as.hi, bs.lo)), mul(as.lo, bs.hi)), mul(as.lo, bs.lo));
}
template <class F>
inline Pd<F> two_prod(F a, F b) {
  const F p = mul(a, b);
  return {p, product_error(a, b, p)};
}
template <class F>
inline Pd<F> square(F hi, F lo) {
  const Pd<F> h2 = two_prod(hi, hi);
  return {h2.hi, add(mul(mul(set<F>(2.0), hi), lo), h2.lo)};
}

// Loads from a table, one a lane.
inline double entry(const double *table, v128_t at, int lane) {
  return table[static_cast<std::size_t>(lane == 0 ? wasm_u64x2_extract_lane(at, 0) : wasm_u64x2_extract_lane(at, 1))];
}
template <class F>
F column(const double *table, F at);
template <>
inline v128_t column<v128_t>(const double *table, v128_t at) {
  return wasm_f64x2_make(entry(table, at, 0), entry(table, at, 1));
}
template <>
inline Two column<Two>(const double *table, Two at) {
  return {column<v128_t>(table, at.a), column<v128_t>(table, at.b)};
}

// x^y = (hi + lo) 2^scale before its rounding, two lanes at a time, as
// power/power_lanes_neon.hpp's unrounded_power2 does with its fused
// products (the same operations as the plain kernel's scalar fast step, the
// same bound): within relative |hi|; taken has all bits set in the lanes the
// fast step takes, the other lanes hold anything.
template <class F>
struct Unrounded {
  F hi;
  F lo;
  F relative;
  F scale;  // two's complement
  F taken;
};

template <class F>
[[gnu::always_inline]] inline Unrounded<F> unrounded_power(F x, F y) {
  using U = F;
  const U xb = x;
  const U mantissa_mask = set64<F>(kMantissaMask);
  // Lanes the fast path may take: 0 < x < inf normal, x != 1; 0 < |y| < inf.
  // (Compared as doubles: WebAssembly has no unsigned 64-bit lane compare,
  // and the compiler makes the signed ones unsigned, lane by lane.)
  const U x_ok = bits_and(bits_and(ge(x, set<F>(0x1p-1022)), le(x, set<F>(kMax))), ne(x, set<F>(1.0)));
  const F ya = abs_of(y);
  const U y_ok = bits_and(gt(ya, set<F>(0.0)), le(ya, set<F>(kMax)));
  const U biased = shr64(xb, 52);

  // decompose()
  const U fraction = bits_and(xb, mantissa_mask);
  // fraction > kSqrt2Significand - kHiddenBit - 1, as doubles in [1, 2) with
  // those fractions, which order as their bits do.
  const U one_fraction = bits_or(set64<F>(kOneBits), fraction);
  const U big = gt(one_fraction, set64<F>(kOneBits | (kSqrt2Significand - kHiddenBit - 1)));
  const U first = set64<F>(static_cast<std::uint64_t>(tables::kLogFirst));
  const U index_small = sub64(add64(set64<F>(256), shr64(fraction, 44)), first);
  const U index_big = sub64(add64(set64<F>(128), shr64(fraction, 45)), first);
  const U index = select(index_big, index_small, big);
  const U e = sub64(sub64(biased, set64<F>(1023)), big);  // big is all ones: e + 1 (mod 2^64)
  const U m_bits = add64(one_fraction, bits_and(big, set64<F>(0 - kHiddenBit)));
  const F m = m_bits;
  const F m_hi = bits_and(m_bits, set64<F>(~std::uint64_t{0x7FFFFFF}));

  // double_double_log<false>()
  const U index3 = bits_and(add64(index, add64(index, index)), x_ok);  // entry 0 for lanes not taken
  const double *log_table = &tables::kLog[0].c;
  const F c = column<F>(log_table, index3);
  const F neg_ln_hi = column<F>(log_table + 1, index3);
  const F neg_ln_lo = column<F>(log_table + 2, index3);
  const Pd<F> z = two_sum<F>(sub(mul(m_hi, c), set<F>(1.0)), mul(sub(m, m_hi), c));
  const F zh = z.hi;
  const F zl = z.lo;
  const Pd<F> z2 = square<F>(zh, zl);
  const F zz = z2.hi;
  const F poly =
      add(add(sub(set<F>(1.0 / 3), mul(zh, set<F>(1.0 / 4))), mul(zz, sub(set<F>(1.0 / 5), mul(zh, set<F>(1.0 / 6))))),
          mul(mul(zz, zz), add(sub(set<F>(1.0 / 7), mul(zh, set<F>(1.0 / 8))),
                               mul(zz, sub(set<F>(1.0 / 9), mul(zh, set<F>(1.0 / 10)))))));
  const F cubic = mul(mul(z2.hi, zh), poly);
  Pd<F> p = fast_two_sum<F>(zh, mul(set<F>(-0.5), z2.hi));
  F p_lo = p.lo;
  p = fast_two_sum<F>(p.hi, cubic);
  p_lo = add(p_lo, p.lo);
  p_lo = add(p_lo, sub(zl, mul(set<F>(0.5), z2.lo)));
  const F ef = sub(add64(set<F>(0x1.8p+52), e), set<F>(0x1.8p+52));
  const Pd<F> s1 = two_sum<F>(mul(ef, set<F>(tables::kLn2Hi)), neg_ln_hi);
  const Pd<F> s2 = fast_two_sum<F>(s1.hi, p.hi);
  const F ln_hi = s2.hi;
  const F ln_lo = add(add(s1.lo, s2.lo), add(add(mul(ef, set<F>(tables::kLn2Lo)), neg_ln_lo), p_lo));

  // double_double_power<false>()
  const F t_rough = mul(y, ln_hi);
  const U in_range = bits_and(le(t_rough, set<F>(709.79)), ge(t_rough, set<F>(-745.14)));
  const Pd<F> tp = two_prod<F>(y, ln_hi);
  const F th = tp.hi;
  const F tl = add(mul(y, ln_lo), tp.lo);
  const F shifted = add(mul(th, set<F>(tables::k128ByLn2)), set<F>(0x1.8p+52));
  const F kf = sub(shifted, set<F>(0x1.8p+52));
  const U k_bits = bits_and(shifted, mantissa_mask);  // 2^51 + k
  const Pd<F> r2 =
      two_sum<F>(sub(th, mul(kf, set<F>(tables::kLn2By128A))), neg_of(mul(kf, set<F>(tables::kLn2By128B))));
  const F rl0 = add(r2.lo, sub(tl, mul(kf, set<F>(tables::kLn2By128C))));
  const F rh = r2.hi;
  const F rl = rl0;
  const Pd<F> r2p = square<F>(rh, rl);
  const F rr = r2p.hi;
  const F qpoly = add(
      add(add(set<F>(1.0 / 6), mul(rh, set<F>(1.0 / 24))), mul(rr, add(set<F>(1.0 / 120), mul(rh, set<F>(1.0 / 720))))),
      mul(mul(rr, rr), set<F>(1.0 / 5040)));
  const F ecubic = mul(mul(r2p.hi, rh), qpoly);
  Pd<F> ex = fast_two_sum<F>(set<F>(1.0), rh);
  F ex_lo = ex.lo;
  ex = fast_two_sum<F>(ex.hi, mul(set<F>(0.5), r2p.hi));
  ex_lo = add(ex_lo, ex.lo);
  ex = fast_two_sum<F>(ex.hi, ecubic);
  ex_lo = add(ex_lo, ex.lo);
  ex_lo = add(ex_lo, add(mul(mul(set<F>(0.5), rr), rl), add(mul(set<F>(0.5), r2p.lo), rl)));

  const U j2 = bits_and(shl64(bits_and(k_bits, set64<F>(127)), 1), x_ok);
  const U scale = sub64(shr64(k_bits, 7), set64<F>(std::uint64_t{1} << 44));  // two's complement
  const double *exp_table = &tables::kExp2[0].hi;
  const F two_j_hi = column<F>(exp_table, j2);
  const F two_j_lo = column<F>(exp_table + 1, j2);
  const Pd<F> prod = two_prod<F>(two_j_hi, ex.hi);
  const F res_hi = prod.hi;
  const F res_lo = add(prod.lo, add(mul(two_j_hi, ex_lo), mul(two_j_lo, ex.hi)));
  const F abs_t = abs_of(th);
  const F relative_bound = add(mul(abs_t, set<F>(0x1p-67)), set<F>(0x1.8p-78));
  return {res_hi, res_lo, relative_bound, scale, bits_and(in_range, bits_and(x_ok, y_ok))};
}

}  // namespace zelkora::power_detail::wasm

#else
#define ZELKORA_POWER_WASM_LANES 0
#endif
