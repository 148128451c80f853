// The fast double-double step of x ^ y (power_kernel.hpp's fused kernel),
// eight lanes at a time, on x86-64 processors with AVX-512 (F and DQ,
// chosen at run time), as power/power_lanes_avx2.hpp does with four: the
// very operations of the scalar fast step, in the same order and with the
// same roundings, so the same values and the same proven bound. For array
// forms that go on computing with the unrounded x ^ y
// (finance/annuity_array_avx512.cpp). Every function here carries the
// target attribute, so that only callers compiled the same way inline them.
#pragma once

#include "power_detail.hpp"

#if ZELKORA_POWER_AVX2_ARRAY

#include <immintrin.h>

#define ZELKORA_AVX512 __attribute__((target("avx512f,avx512dq,avx2,fma")))

namespace zelkora::power_detail::avx512 {

struct Pd {
  __m512d hi;
  __m512d lo;
};

ZELKORA_AVX512 inline __m512d set(double v) { return _mm512_set1_pd(v); }
ZELKORA_AVX512 inline __m512d add(__m512d a, __m512d b) { return _mm512_add_pd(a, b); }
ZELKORA_AVX512 inline __m512d sub(__m512d a, __m512d b) { return _mm512_sub_pd(a, b); }
ZELKORA_AVX512 inline __m512d mul(__m512d a, __m512d b) { return _mm512_mul_pd(a, b); }
ZELKORA_AVX512 inline __m512d fused(__m512d a, __m512d b, __m512d c) { return _mm512_fmadd_pd(a, b, c); }  // a b + c

// As fast_two_sum, two_sum and two_prod of power_kernel.hpp's fused kernel.
ZELKORA_AVX512 inline Pd fast_two_sum(__m512d a, __m512d b) {
  const __m512d s = add(a, b);
  const __m512d z = sub(s, a);
  return {s, sub(b, z)};
}
ZELKORA_AVX512 inline Pd two_sum(__m512d a, __m512d b) {
  const __m512d s = add(a, b);
  const __m512d a1 = sub(s, b);
  const __m512d b1 = sub(s, a1);
  return {s, add(sub(a, a1), sub(b, b1))};
}
ZELKORA_AVX512 inline Pd two_prod(__m512d a, __m512d b) {
  const __m512d p = mul(a, b);
  return {p, _mm512_fmsub_pd(a, b, p)};
}
ZELKORA_AVX512 inline Pd square(__m512d hi, __m512d lo) {
  const Pd h2 = two_prod(hi, hi);
  return {h2.hi, fused(mul(set(2.0), hi), lo, h2.lo)};
}

ZELKORA_AVX512 inline __m512d as_double(__m512i v) { return _mm512_castsi512_pd(v); }
ZELKORA_AVX512 inline __m512i as_bits(__m512d v) { return _mm512_castpd_si512(v); }
ZELKORA_AVX512 inline __m512i set64(std::int64_t v) { return _mm512_set1_epi64(v); }

// Eight table entries, 8 bytes apart from base. GCC's unoptimised builds
// write the gather as a macro that converts its all-lanes mask to char, which
// -Wsign-conversion reports in our code; the conversion is the intrinsic's.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-conversion"
ZELKORA_AVX512 inline __m512d gather(__m512i index, const double *base) { return _mm512_i64gather_pd(index, base, 8); }
#pragma GCC diagnostic pop

// x^y = (hi + lo) 2^scale before its rounding, eight lanes at a time, as
// unrounded_power4 of power/power_lanes_avx2.hpp: within relative |hi| of
// x^y, relative = |t| 2^-67 + 1.5 2^-78, t = y ln x; taken has a bit set
// for each lane the fast step takes (0 < x < inf normal, x != 1,
// 0 < |y| < inf, t in [-745.14, 709.79]); the other lanes hold anything.
struct Unrounded8 {
  __m512d hi;
  __m512d lo;
  __m512d relative;
  __m512i scale;
  __mmask8 taken;
};

[[gnu::always_inline]] ZELKORA_AVX512 inline Unrounded8 unrounded_power8(__m512d x, __m512d y) {
  const __m512i xb = as_bits(x);
  const __m512i yb = as_bits(y);
  const __m512i mantissa_mask = set64(static_cast<std::int64_t>(kMantissaMask));
  // Lanes the fast path may take: 0 < x < inf normal, x != 1; 0 < |y| < inf.
  const __m512i biased = _mm512_srli_epi64(xb, 52);  // the sign bit set gives > 2046
  const __mmask8 x_ok = static_cast<__mmask8>(
      ~(_mm512_cmpgt_epi64_mask(biased, set64(2046)) | _mm512_cmpgt_epi64_mask(set64(1), biased)) &
      _mm512_cmpneq_epi64_mask(xb, set64(static_cast<std::int64_t>(kOneBits))));
  const __m512i ya = _mm512_and_si512(yb, set64(static_cast<std::int64_t>(~kSignBit)));
  const __mmask8 y_ok =
      static_cast<__mmask8>(~(_mm512_cmpgt_epi64_mask(ya, set64(static_cast<std::int64_t>(kInfBits - 1))) |
                              _mm512_cmpeq_epi64_mask(ya, set64(0))));

  // decompose()
  const __m512i fraction = _mm512_and_si512(xb, mantissa_mask);
  const __mmask8 big =
      _mm512_cmpgt_epi64_mask(fraction, set64(static_cast<std::int64_t>(kSqrt2Significand - kHiddenBit - 1)));
  const __m512i index_small =
      _mm512_sub_epi64(_mm512_add_epi64(set64(256), _mm512_srli_epi64(fraction, 44)), set64(tables::kLogFirst));
  const __m512i index_big =
      _mm512_sub_epi64(_mm512_add_epi64(set64(128), _mm512_srli_epi64(fraction, 45)), set64(tables::kLogFirst));
  const __m512i index = _mm512_mask_blend_epi64(big, index_small, index_big);
  const __m512i e0 = _mm512_sub_epi64(biased, set64(1023));
  const __m512i e = _mm512_mask_add_epi64(e0, big, e0, set64(1));  // e + 1 where big
  const __m512i m0 = _mm512_or_si512(set64(static_cast<std::int64_t>(kOneBits)), fraction);
  const __m512i m_bits = _mm512_mask_sub_epi64(m0, big, m0, set64(static_cast<std::int64_t>(kHiddenBit)));  // m / 2
  const __m512d m = as_double(m_bits);
  const __m512d m_hi = as_double(_mm512_and_si512(m_bits, set64(~std::int64_t{0x7FFFFFF})));

  // double_double_log<false>(); lanes not taken gather entry 0.
  const __m512i index3 = _mm512_maskz_mov_epi64(x_ok, _mm512_add_epi64(index, _mm512_add_epi64(index, index)));
  const double *log_table = &tables::kLog[0].c;
  const __m512d c = gather(index3, log_table);
  const __m512d neg_ln_hi = gather(index3, log_table + 1);
  const __m512d neg_ln_lo = gather(index3, log_table + 2);
  const Pd z = two_sum(_mm512_fmsub_pd(m_hi, c, set(1.0)), mul(sub(m, m_hi), c));
  const __m512d zh = z.hi;
  const __m512d zl = z.lo;
  const Pd z2 = square(zh, zl);
  const __m512d zz = z2.hi;
  const __m512d poly = fused(
      mul(zz, zz),
      fused(zz, _mm512_fnmadd_pd(zh, set(1.0 / 10), set(1.0 / 9)), _mm512_fnmadd_pd(zh, set(1.0 / 8), set(1.0 / 7))),
      fused(zz, _mm512_fnmadd_pd(zh, set(1.0 / 6), set(1.0 / 5)), _mm512_fnmadd_pd(zh, set(1.0 / 4), set(1.0 / 3))));
  const __m512d cubic = mul(mul(z2.hi, zh), poly);
  Pd p = fast_two_sum(zh, mul(set(-0.5), z2.hi));
  __m512d p_lo = p.lo;
  p = fast_two_sum(p.hi, cubic);
  p_lo = add(p_lo, p.lo);
  p_lo = add(p_lo, _mm512_fnmadd_pd(set(0.5), z2.lo, zl));
  const __m512d ef = sub(as_double(_mm512_add_epi64(as_bits(set(0x1.8p+52)), e)), set(0x1.8p+52));
  const Pd s1 = two_sum(mul(ef, set(tables::kLn2Hi)), neg_ln_hi);
  const Pd s2 = fast_two_sum(s1.hi, p.hi);
  const __m512d ln_hi = s2.hi;
  const __m512d ln_lo = add(add(s1.lo, s2.lo), add(fused(ef, set(tables::kLn2Lo), neg_ln_lo), p_lo));

  // double_double_power<false>()
  const __m512d t_rough = mul(y, ln_hi);
  const __mmask8 in_range =
      _mm512_cmp_pd_mask(t_rough, set(709.79), _CMP_LE_OQ) & _mm512_cmp_pd_mask(t_rough, set(-745.14), _CMP_GE_OQ);
  const Pd tp = two_prod(y, ln_hi);
  const __m512d th = tp.hi;
  const __m512d tl = fused(y, ln_lo, tp.lo);
  const __m512d shifted = add(mul(th, set(tables::k128ByLn2)), set(0x1.8p+52));
  const __m512d kf = sub(shifted, set(0x1.8p+52));
  const __m512i k_bits = _mm512_and_si512(as_bits(shifted), mantissa_mask);  // 2^51 + k
  const Pd r2 = two_sum(_mm512_fnmadd_pd(kf, set(tables::kLn2By128A), th),
                        as_double(_mm512_xor_si512(as_bits(mul(kf, set(tables::kLn2By128B))),
                                                   set64(static_cast<std::int64_t>(kSignBit)))));
  const __m512d rl0 = add(r2.lo, _mm512_fnmadd_pd(kf, set(tables::kLn2By128C), tl));
  const __m512d rh = r2.hi;
  const __m512d rl = rl0;
  const Pd r2p = square(rh, rl);
  const __m512d rr = r2p.hi;
  const __m512d qpoly =
      fused(mul(rr, rr), set(1.0 / 5040),
            fused(rr, fused(rh, set(1.0 / 720), set(1.0 / 120)), fused(rh, set(1.0 / 24), set(1.0 / 6))));
  const __m512d ecubic = mul(mul(r2p.hi, rh), qpoly);
  Pd ex = fast_two_sum(set(1.0), rh);
  __m512d ex_lo = ex.lo;
  ex = fast_two_sum(ex.hi, mul(set(0.5), r2p.hi));
  ex_lo = add(ex_lo, ex.lo);
  ex = fast_two_sum(ex.hi, ecubic);
  ex_lo = add(ex_lo, ex.lo);
  ex_lo = add(ex_lo, fused(mul(set(0.5), rr), rl, fused(set(0.5), r2p.lo, rl)));

  const __m512i j = _mm512_and_si512(k_bits, set64(127));
  const __m512i scale = _mm512_sub_epi64(_mm512_srli_epi64(k_bits, 7), set64(std::int64_t{1} << 44));
  const __m512i j2 = _mm512_maskz_mov_epi64(x_ok, _mm512_add_epi64(j, j));
  const double *exp_table = &tables::kExp2[0].hi;
  const __m512d two_j_hi = gather(j2, exp_table);
  const __m512d two_j_lo = gather(j2, exp_table + 1);
  const Pd prod = two_prod(two_j_hi, ex.hi);
  const __m512d res_hi = prod.hi;
  const __m512d res_lo = add(prod.lo, fused(two_j_hi, ex_lo, mul(two_j_lo, ex.hi)));
  const __m512d abs_t = as_double(_mm512_and_si512(as_bits(th), set64(static_cast<std::int64_t>(~kSignBit))));
  const __m512d relative_bound = add(mul(abs_t, set(0x1p-67)), set(0x1.8p-78));
  return {res_hi, res_lo, relative_bound, scale, static_cast<__mmask8>(in_range & x_ok & y_ok)};
}

}  // namespace zelkora::power_detail::avx512

#endif
