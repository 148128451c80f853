// The fast double-double step of x ^ y (power_kernel.hpp's fused kernel),
// four lanes at a time, on x86-64 processors with AVX2 and FMA (chosen at run
// time, see avx2_available() in power_detail.hpp): for power_array
// (power/power_array_avx2.cpp) and for array forms that go on computing with
// the unrounded x ^ y (finance/annuity_array_avx2.cpp). Every function here
// carries the target attribute, so that only callers compiled the same way
// inline them.
#pragma once

#include "power_detail.hpp"

#if ZELKORA_POWER_AVX2_ARRAY

#include <immintrin.h>

#define ZELKORA_AVX2 __attribute__((target("avx2,fma")))

namespace zelkora::power_detail::avx2 {

struct Pd {
  __m256d hi;
  __m256d lo;
};

ZELKORA_AVX2 inline __m256d set(double v) { return _mm256_set1_pd(v); }
ZELKORA_AVX2 inline __m256d add(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
ZELKORA_AVX2 inline __m256d sub(__m256d a, __m256d b) { return _mm256_sub_pd(a, b); }
ZELKORA_AVX2 inline __m256d mul(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
ZELKORA_AVX2 inline __m256d fused(__m256d a, __m256d b, __m256d c) { return _mm256_fmadd_pd(a, b, c); }  // a b + c

// As fast_two_sum, two_sum and two_prod of power_kernel.hpp's fused kernel.
ZELKORA_AVX2 inline Pd fast_two_sum(__m256d a, __m256d b) {
  const __m256d s = add(a, b);
  const __m256d z = sub(s, a);
  return {s, sub(b, z)};
}
ZELKORA_AVX2 inline Pd two_sum(__m256d a, __m256d b) {
  const __m256d s = add(a, b);
  const __m256d a1 = sub(s, b);
  const __m256d b1 = sub(s, a1);
  return {s, add(sub(a, a1), sub(b, b1))};
}
ZELKORA_AVX2 inline Pd two_prod(__m256d a, __m256d b) {
  const __m256d p = mul(a, b);
  return {p, _mm256_fmsub_pd(a, b, p)};
}
ZELKORA_AVX2 inline Pd square(__m256d hi, __m256d lo) {
  const Pd h2 = two_prod(hi, hi);
  return {h2.hi, fused(mul(set(2.0), hi), lo, h2.lo)};
}

ZELKORA_AVX2 inline __m256d as_double(__m256i v) { return _mm256_castsi256_pd(v); }
ZELKORA_AVX2 inline __m256i as_bits(__m256d v) { return _mm256_castpd_si256(v); }
ZELKORA_AVX2 inline __m256i set64(std::int64_t v) { return _mm256_set1_epi64x(v); }

// x^y = (hi + lo) 2^scale before its rounding, four lanes at a time, the
// fused kernel's fast step (power_kernel.hpp's unrounded_power<false>) with
// the very operations of the scalar one, in the same order and with the
// same roundings: within relative |hi| of x^y, relative = |t| 2^-67 +
// 1.5 2^-78, t = y ln x (the scalar step's bound, proven there). taken has
// all bits set in the lanes the fast step takes: 0 < x < inf normal, x != 1,
// 0 < |y| < inf, t in [-745.14, 709.79]; the other lanes hold anything.
struct Unrounded4 {
  __m256d hi;
  __m256d lo;
  __m256d relative;
  __m256i scale;
  __m256d taken;
};

[[gnu::always_inline]] ZELKORA_AVX2 inline Unrounded4 unrounded_power4(__m256d x, __m256d y) {
  const __m256i xb = as_bits(x);
  const __m256i yb = as_bits(y);
  const __m256i mantissa_mask = set64(static_cast<std::int64_t>(kMantissaMask));
  // Lanes the fast path may take: 0 < x < inf normal, x != 1; 0 < |y| < inf.
  const __m256i biased = _mm256_srli_epi64(xb, 52);  // the sign bit set gives > 2046
  const __m256i x_ok = _mm256_andnot_si256(
      _mm256_or_si256(_mm256_cmpgt_epi64(biased, set64(2046)), _mm256_cmpgt_epi64(set64(1), biased)),
      _mm256_xor_si256(_mm256_cmpeq_epi64(xb, set64(static_cast<std::int64_t>(kOneBits))), set64(-1)));
  const __m256i ya = _mm256_and_si256(yb, set64(static_cast<std::int64_t>(~kSignBit)));
  const __m256i y_ok =
      _mm256_andnot_si256(_mm256_or_si256(_mm256_cmpgt_epi64(ya, set64(static_cast<std::int64_t>(kInfBits - 1))),
                                          _mm256_cmpeq_epi64(ya, set64(0))),
                          set64(-1));

  // decompose()
  const __m256i fraction = _mm256_and_si256(xb, mantissa_mask);
  const __m256i big =
      _mm256_cmpgt_epi64(fraction, set64(static_cast<std::int64_t>(kSqrt2Significand - kHiddenBit - 1)));
  const __m256i index_small =
      _mm256_sub_epi64(_mm256_add_epi64(set64(256), _mm256_srli_epi64(fraction, 44)), set64(tables::kLogFirst));
  const __m256i index_big =
      _mm256_sub_epi64(_mm256_add_epi64(set64(128), _mm256_srli_epi64(fraction, 45)), set64(tables::kLogFirst));
  const __m256i index = _mm256_blendv_epi8(index_small, index_big, big);
  const __m256i e = _mm256_sub_epi64(_mm256_sub_epi64(biased, set64(1023)), big);  // big is -1: e + 1
  const __m256i m_bits = _mm256_add_epi64(_mm256_or_si256(set64(static_cast<std::int64_t>(kOneBits)), fraction),
                                          _mm256_and_si256(big, set64(-static_cast<std::int64_t>(kHiddenBit))));
  const __m256d m = as_double(m_bits);
  const __m256d m_hi = as_double(_mm256_and_si256(m_bits, set64(~std::int64_t{0x7FFFFFF})));

  // double_double_log<false>()
  const __m256i index3 = _mm256_add_epi64(index, _mm256_add_epi64(index, index));
  // Lanes not taken gather entry 0.
  const __m256i safe_index3 = _mm256_and_si256(index3, x_ok);
  // (Four loads a column rather than a gather, which is slower on some
  // processors.)
  alignas(32) std::int64_t at[4];
  _mm256_store_si256(reinterpret_cast<__m256i *>(at), safe_index3);
  const double *log_table = &tables::kLog[0].c;
  const __m256d c = _mm256_set_pd(log_table[at[3]], log_table[at[2]], log_table[at[1]], log_table[at[0]]);
  const __m256d neg_ln_hi =
      _mm256_set_pd(log_table[at[3] + 1], log_table[at[2] + 1], log_table[at[1] + 1], log_table[at[0] + 1]);
  const __m256d neg_ln_lo =
      _mm256_set_pd(log_table[at[3] + 2], log_table[at[2] + 2], log_table[at[1] + 2], log_table[at[0] + 2]);
  const Pd z = two_sum(_mm256_fmsub_pd(m_hi, c, set(1.0)), mul(sub(m, m_hi), c));
  const __m256d zh = z.hi;
  const __m256d zl = z.lo;
  const Pd z2 = square(zh, zl);
  const __m256d zz = z2.hi;
  const __m256d poly = fused(
      mul(zz, zz),
      fused(zz, _mm256_fnmadd_pd(zh, set(1.0 / 10), set(1.0 / 9)), _mm256_fnmadd_pd(zh, set(1.0 / 8), set(1.0 / 7))),
      fused(zz, _mm256_fnmadd_pd(zh, set(1.0 / 6), set(1.0 / 5)), _mm256_fnmadd_pd(zh, set(1.0 / 4), set(1.0 / 3))));
  const __m256d cubic = mul(mul(z2.hi, zh), poly);
  Pd p = fast_two_sum(zh, mul(set(-0.5), z2.hi));
  __m256d p_lo = p.lo;
  p = fast_two_sum(p.hi, cubic);
  p_lo = add(p_lo, p.lo);
  p_lo = add(p_lo, _mm256_fnmadd_pd(set(0.5), z2.lo, zl));
  const __m256d ef = sub(as_double(_mm256_add_epi64(as_bits(set(0x1.8p+52)), e)), set(0x1.8p+52));
  const Pd s1 = two_sum(mul(ef, set(tables::kLn2Hi)), neg_ln_hi);
  const Pd s2 = fast_two_sum(s1.hi, p.hi);
  const __m256d ln_hi = s2.hi;
  const __m256d ln_lo = add(add(s1.lo, s2.lo), add(fused(ef, set(tables::kLn2Lo), neg_ln_lo), p_lo));

  // double_double_power<false>()
  const __m256d t_rough = mul(y, ln_hi);
  const __m256d in_range =
      _mm256_and_pd(_mm256_cmp_pd(t_rough, set(709.79), _CMP_LE_OQ), _mm256_cmp_pd(t_rough, set(-745.14), _CMP_GE_OQ));
  const Pd tp = two_prod(y, ln_hi);
  const __m256d th = tp.hi;
  const __m256d tl = fused(y, ln_lo, tp.lo);
  const __m256d shifted = add(mul(th, set(tables::k128ByLn2)), set(0x1.8p+52));
  const __m256d kf = sub(shifted, set(0x1.8p+52));
  const __m256i k_bits = _mm256_and_si256(as_bits(shifted), mantissa_mask);  // 2^51 + k
  const Pd r2 = two_sum(_mm256_fnmadd_pd(kf, set(tables::kLn2By128A), th),
                        _mm256_xor_pd(mul(kf, set(tables::kLn2By128B)), set(-0.0)));
  const __m256d rl0 = add(r2.lo, _mm256_fnmadd_pd(kf, set(tables::kLn2By128C), tl));
  const __m256d rh = r2.hi;
  const __m256d rl = rl0;
  const Pd r2p = square(rh, rl);
  const __m256d rr = r2p.hi;
  const __m256d qpoly =
      fused(mul(rr, rr), set(1.0 / 5040),
            fused(rr, fused(rh, set(1.0 / 720), set(1.0 / 120)), fused(rh, set(1.0 / 24), set(1.0 / 6))));
  const __m256d ecubic = mul(mul(r2p.hi, rh), qpoly);
  Pd ex = fast_two_sum(set(1.0), rh);
  __m256d ex_lo = ex.lo;
  ex = fast_two_sum(ex.hi, mul(set(0.5), r2p.hi));
  ex_lo = add(ex_lo, ex.lo);
  ex = fast_two_sum(ex.hi, ecubic);
  ex_lo = add(ex_lo, ex.lo);
  ex_lo = add(ex_lo, fused(mul(set(0.5), rr), rl, fused(set(0.5), r2p.lo, rl)));

  const __m256i j = _mm256_and_si256(k_bits, set64(127));
  const __m256i scale = _mm256_sub_epi64(_mm256_srli_epi64(k_bits, 7), set64(std::int64_t{1} << 44));
  const __m256i j2 = _mm256_and_si256(_mm256_add_epi64(j, j), x_ok);
  alignas(32) std::int64_t jt[4];
  _mm256_store_si256(reinterpret_cast<__m256i *>(jt), j2);
  const double *exp_table = &tables::kExp2[0].hi;
  const __m256d two_j_hi = _mm256_set_pd(exp_table[jt[3]], exp_table[jt[2]], exp_table[jt[1]], exp_table[jt[0]]);
  const __m256d two_j_lo =
      _mm256_set_pd(exp_table[jt[3] + 1], exp_table[jt[2] + 1], exp_table[jt[1] + 1], exp_table[jt[0] + 1]);
  const Pd prod = two_prod(two_j_hi, ex.hi);
  const __m256d res_hi = prod.hi;
  const __m256d res_lo = add(prod.lo, fused(two_j_hi, ex_lo, mul(two_j_lo, ex.hi)));
  const __m256d abs_t = _mm256_andnot_pd(set(-0.0), th);
  const __m256d relative_bound = add(mul(abs_t, set(0x1p-67)), set(0x1.8p-78));
  const __m256d taken = _mm256_and_pd(in_range, as_double(_mm256_and_si256(x_ok, y_ok)));
  return {res_hi, res_lo, relative_bound, scale, taken};
}

}  // namespace zelkora::power_detail::avx2

#endif
