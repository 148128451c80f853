// power_array on x86-64 processors with AVX2 and FMA (chosen at run time;
// not on Windows, see power_detail.hpp):
// the fast path of power_kernel.hpp's fused kernel, four pairs at a time.
// Each lane performs the very operations of the scalar fast path, in the
// same order and with the same roundings, and passes its rounding test or
// is handed to the scalar power, as are the lanes the fast path does not
// take: bases that are not positive normal doubles or are 1, exponents that
// are 0 or not finite, results that overflow, underflow or may be below
// 2^-1021. So every element has power()'s bits.
#include "power_lanes_avx2.hpp"

#if ZELKORA_POWER_AVX2_ARRAY

namespace zelkora::power_detail {
namespace {

using namespace avx2;

// Four results of the fast path; *decided has a bit set for each lane that
// passed its rounding test (the others hold anything).
ZELKORA_AVX2 inline __m256d fast_power4(__m256d x, __m256d y, int *decided) {
  const Unrounded4 v = unrounded_power4(x, y);
  const __m256d bound = mul(v.hi, v.relative);
  const __m256d up = add(v.hi, add(v.lo, bound));
  const __m256d down = add(v.hi, sub(v.lo, bound));
  const __m256i scale_ok = _mm256_andnot_si256(
      _mm256_or_si256(_mm256_cmpgt_epi64(set64(-1021), v.scale), _mm256_cmpgt_epi64(v.scale, set64(1023))), set64(-1));
  const __m256d two_scale = as_double(_mm256_slli_epi64(_mm256_add_epi64(v.scale, set64(1023)), 52));
  const __m256d same = _mm256_cmp_pd(up, down, _CMP_EQ_OQ);
  const __m256d ok = _mm256_and_pd(_mm256_and_pd(same, v.taken), as_double(scale_ok));
  *decided = _mm256_movemask_pd(ok);
  return mul(up, two_scale);
}

ZELKORA_AVX2 void power_array_avx2_body(const double *base, const double *exponent, double *result, std::size_t n,
                                        double (*scalar)(double, double, PowerPath *) noexcept) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    alignas(32) double x[4];
    alignas(32) double y[4];
    alignas(32) double r[4];
    _mm256_store_pd(x, _mm256_loadu_pd(base + i));
    _mm256_store_pd(y, _mm256_loadu_pd(exponent + i));
    int decided = 0;
    _mm256_store_pd(r, fast_power4(_mm256_load_pd(x), _mm256_load_pd(y), &decided));
    if (decided != 0xF) {
      for (int lane = 0; lane < 4; ++lane) {
        if ((decided & (1 << lane)) == 0) r[lane] = scalar(x[lane], y[lane], nullptr);
      }
    }
    _mm256_storeu_pd(result + i, _mm256_load_pd(r));
  }
  for (; i < n; ++i) result[i] = scalar(base[i], exponent[i], nullptr);
}

}  // namespace

void power_array_avx2(const double *base, const double *exponent, double *result, std::size_t n) noexcept {
  power_array_avx2_body(base, exponent, result, n, kFmaKernel.power);
}

}  // namespace zelkora::power_detail

#endif
