// What the pieces of power() share: bit access, the operand's parts, the
// steps in integer arithmetic (power/power.cpp) and the double-double
// steps, compiled twice (power/power_kernel.hpp): with Dekker's product,
// and, where the processor has it, with a fused multiply-add in its place.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "power.hpp"
#include "power_tables.hpp"

// The error-free transformations need every operation rounded to double: on
// 32-bit x86 that means SSE2, not the x87's extended registers.
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
#error "x ^ y needs double arithmetic rounded to double (on 32-bit x86: -msse2 -mfpmath=sse)"
#endif

// Targets with a double-double kernel built on the fused multiply-add: x86-64
// (chosen at run time, when the processor has it), AArch64 and s390x (whose
// baseline has it). Never ARM32, 32-bit x86 or WebAssembly.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__aarch64__) || defined(__s390x__))
#define ZELKORA_POWER_FMA_KERNEL 1
#else
#define ZELKORA_POWER_FMA_KERNEL 0
#endif

namespace zelkora::power_detail {

namespace tables = power_tables;

constexpr std::uint64_t kSignBit = 0x8000000000000000u;
constexpr std::uint64_t kMantissaMask = 0x000FFFFFFFFFFFFFu;
constexpr std::uint64_t kHiddenBit = 0x0010000000000000u;
constexpr std::uint64_t kInfBits = 0x7FF0000000000000u;
constexpr std::uint64_t kOneBits = 0x3FF0000000000000u;
// The significand of the double nearest to sqrt 2, times 2^52.
constexpr std::uint64_t kSqrt2Significand = 0x16A09E667F3BCDu;

// (memcpy rather than std::bit_cast, which the C++ library of some targets,
// WebAssembly's among them, lacks.)
inline std::uint64_t to_bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
inline double from_bits(std::uint64_t bits) {
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
inline double with_sign(double value, bool negative) { return negative ? -value : value; }
// 2^n for -1022 <= n <= 1023.
inline double power_of_two(int n) { return from_bits(static_cast<std::uint64_t>(n + 1023) << 52); }

// |x| = mx 2^(e - q), m = mx / 2^q in [1/sqrt 2, sqrt 2), 2^52 <= mx < 2^53.
struct Operand {
  std::uint64_t mx;
  int q;
  int e;
  double m;
  double m_hi;  // m with the last 27 bits of its significand cleared
  int index;    // floor(256 m) - tables::kLogFirst
};

inline Operand decompose(std::uint64_t xb) {
  int biased = static_cast<int>(xb >> 52);
  std::uint64_t mx = xb & kMantissaMask;
  if (biased == 0) {  // subnormal: normalise
    const int shift = std::countl_zero(mx) - 11;
    mx <<= shift;
    biased = 1 - shift;
  } else {
    mx |= kHiddenBit;
  }
  const std::uint64_t fraction = mx & kMantissaMask;
  Operand o{mx, 52, biased - 1023, 0.0, 0.0, static_cast<int>(256 + (fraction >> 44)) - tables::kLogFirst};
  std::uint64_t m_bits = kOneBits | fraction;
  if (mx >= kSqrt2Significand) {
    o.q = 53;
    o.e += 1;
    o.index = static_cast<int>(128 + (fraction >> 45)) - tables::kLogFirst;
    m_bits -= kHiddenBit;  // m / 2
  }
  o.m = from_bits(m_bits);
  o.m_hi = from_bits(m_bits & ~std::uint64_t{0x7FFFFFF});
  return o;
}

// The steps after the double-double ones, in integer arithmetic
// (power/power.cpp): the exact cases, then the accurate power (128 bits,
// then wider); *path (when asked) says which decided.
double exact_or_accurate_power(const Operand &x, double y, bool negative, PowerPath *path) noexcept;
// The accurate path alone, for tests: x > 0 finite and not 1, y finite and
// not 0, x^y in range and not exact; extra_guard widens the guard of its
// 128-, 256- and 512-bit steps (so large a one sends every pair to the next
// width), *width (when asked) is the width that decided: 128, 256, 512 or
// 1024.
double accurate_power_alone(double x, double y, int extra_guard, int *width) noexcept;
// For tests: how far the accurate path's 128- and 256-bit values lie from
// its wider ones, in units of their last bits (2^-128, 2^-256): E = exp r
// (x^y = E 2^(k - F)), which its guard bounds (below 2^guard units at either
// width), and ln x (below 2^11 units).
struct AccurateErrors {
  double exp_units;      // 256 bits against 512
  double log_units;      // 256 bits against 512
  double exp_units_128;  // 128 bits against 512
  double log_units_128;  // 128 bits against 256
  int guard;
};
AccurateErrors accurate_errors(double x, double y) noexcept;
// For tests, identities at 256 bits, in units of 2^-256, whose two sides
// have different truncation errors: |exp(r)^2 - exp(2r)| for r = j 2^-32,
// |j| < 0.17 2^32 (below 2^10 units), and |ln(x^2) - 2 ln x| for x and x^2
// normal positive doubles, x^2 exact (below 2^13 units).
double exp_identity_units(std::int64_t j) noexcept;
double log_identity_units(double x) noexcept;
// ln x from the 256-bit logarithm, correctly rounded.
double accurate_natural_log(const Operand &x) noexcept;

// The double-double steps and the special values, one set per kernel.
struct Kernel {
  double (*power)(double base, double exponent, PowerPath *path) noexcept;
  double (*natural_log)(double x) noexcept;
  PowerTail (*tail)(double base, double exponent, bool precise) noexcept;
};
extern const Kernel kPlainKernel;  // Dekker's product
#if ZELKORA_POWER_FMA_KERNEL
extern const Kernel kFmaKernel;  // the fused multiply-add
#endif

// The kernel in use: the fused one where the processor has it.
const Kernel &kernel() noexcept;

// power_array four at a time with AVX2 on x86-64, chosen at run time; not
// on Windows, where GCC does not align the stack for 32-byte registers.
#if ZELKORA_POWER_FMA_KERNEL && defined(__x86_64__) && !defined(_WIN32)
#define ZELKORA_POWER_AVX2_ARRAY 1
#else
#define ZELKORA_POWER_AVX2_ARRAY 0
#endif

#if ZELKORA_POWER_AVX2_ARRAY
// power_array four elements at a time, for processors with AVX2 and FMA
// (power/power_array_avx2.cpp); whether this one has them.
void power_array_avx2(const double *base, const double *exponent, double *result, std::size_t n) noexcept;
bool avx2_available() noexcept;
// Whether this processor has AVX-512 F and DQ besides (for eight-lane
// forms: power/power_lanes_avx512.hpp).
bool avx512_available() noexcept;
#endif

// power_array two at a time with NEON on AArch64, always.
#if ZELKORA_POWER_FMA_KERNEL && defined(__aarch64__) && defined(__ARM_NEON)
#define ZELKORA_POWER_NEON_ARRAY 1
void power_array_neon(const double *base, const double *exponent, double *result, std::size_t n) noexcept;
#else
#define ZELKORA_POWER_NEON_ARRAY 0
#endif

// For tests and measurements: either kernel, where this processor can run it.
enum class KernelKind { kPlain, kFma };
bool kernel_available(KernelKind kind) noexcept;
const Kernel &kernel_of(KernelKind kind) noexcept;  // the plain one when kind is unavailable

}  // namespace zelkora::power_detail
