// A wide binary float for the solvers' sign decisions: 2,304 bits of
// significand and an exponent that cannot overflow, on the stack, from
// 32-bit limbs and 64-bit products only (no 128-bit integers), so the same
// bits on every target. Only what deciding the sign of a sum of flows needs:
// exact conversion from a double, sums and products truncated toward zero,
// comparison of magnitudes.
//
// Every operation's result is within kEpsilon = 2^-(32 L - 2) (L limbs) of the exact result, relative
// to the larger of its operands' magnitudes and its own (a product: of its
// own), so a Horner evaluation of m terms errs by at most (2 m + 2)
// kEpsilon times the same evaluation on the terms' magnitudes.
//
// Kept small and apart so that a shared wide float can replace it.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zelkora::finance::wide {

// The most limbs; a Float of fewer (12: 384 bits) is tried first where its
// precision can decide.
inline constexpr int kLimbs = 72;
inline constexpr int kFewLimbs = 12;
// kEpsilon = 2^-kEpsilonBits = 2^-(kBits - 2): one truncation of the
// result plus one of the smaller operand's shifted-out bits. (Below the
// doubles: scale by it.)
template <int L>
inline constexpr int kEpsilonBits = 32 * L - 2;

// (-1)^negative * m * 2^(exponent - kBits), m an integer of kLimbs limbs
// (least significant first) with its top bit set; zero when m[kLimbs - 1]
// is 0.
template <int L = kLimbs>
struct Float {
  static constexpr int kLimbs = L;
  std::uint32_t m[static_cast<std::size_t>(L)];
  long long exponent;
  bool negative;
};

template <int kLimbs>
inline bool is_zero(const Float<kLimbs> &x) {
  return x.m[kLimbs - 1] == 0;
}

template <int kLimbs = wide::kLimbs>
inline Float<kLimbs> zero() {
  Float<kLimbs> z{};
  return z;
}

// Exact.
template <int kLimbs = wide::kLimbs>
inline Float<kLimbs> from_double(double x) {
  Float<kLimbs> r{};
  if (x == 0.0 || !std::isfinite(x)) return r;
  int e = 0;
  const double f = std::frexp(std::fabs(x), &e);  // [0.5, 1)
  const auto mant = static_cast<std::uint64_t>(std::ldexp(f, 64));
  r.m[kLimbs - 1] = static_cast<std::uint32_t>(mant >> 32);
  r.m[kLimbs - 2] = static_cast<std::uint32_t>(mant);
  r.exponent = e;
  r.negative = x < 0.0;
  return r;
}

template <int kLimbs>
inline Float<kLimbs> negate(Float<kLimbs> x) {
  x.negative = !x.negative;
  return x;
}

template <int kLimbs>
inline Float<kLimbs> abs(Float<kLimbs> x) {
  x.negative = false;
  return x;
}

// x * 2^k, exact.
template <int kLimbs>
inline Float<kLimbs> scale(Float<kLimbs> x, long long k) {
  if (!is_zero(x)) x.exponent += k;
  return x;
}

namespace detail {

inline int leading_zeros(std::uint32_t v) {
  int n = 0;
  for (std::uint32_t bit = 0x80000000u; bit != 0 && (v & bit) == 0; bit >>= 1) ++n;
  return n;
}

// Shifts the n limbs at a left by s (0 <= s < 32) bits, bringing in zeros.
inline void shift_left_bits(std::uint32_t *a, int n, int s) {
  if (s == 0) return;
  for (int i = n - 1; i > 0; --i) a[i] = (a[i] << s) | (a[i - 1] >> (32 - s));
  a[0] <<= s;
}

}  // namespace detail

// Compares |a| and |b|: -1, 0 or 1.
template <int kLimbs>
inline int compare_magnitude(const Float<kLimbs> &a, const Float<kLimbs> &b) {
  const bool za = is_zero(a);
  const bool zb = is_zero(b);
  if (za || zb) return za && zb ? 0 : (za ? -1 : 1);
  if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
  for (int i = kLimbs - 1; i >= 0; --i) {
    if (a.m[i] != b.m[i]) return a.m[i] < b.m[i] ? -1 : 1;
  }
  return 0;
}

template <int kLimbs>
inline int sign(const Float<kLimbs> &x) {
  return is_zero(x) ? 0 : (x.negative ? -1 : 1);
}

template <int kLimbs>
inline Float<kLimbs> mul(const Float<kLimbs> &a, const Float<kLimbs> &b) {
  if (is_zero(a) || is_zero(b)) return zero<kLimbs>();
  std::uint32_t p[static_cast<std::size_t>(2 * kLimbs)] = {};
  for (int i = 0; i < kLimbs; ++i) {
    std::uint64_t carry = 0;
    const std::uint64_t ai = a.m[i];
    for (int j = 0; j < kLimbs; ++j) {
      const std::uint64_t t = ai * b.m[j] + p[i + j] + carry;
      p[i + j] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    p[i + kLimbs] = static_cast<std::uint32_t>(carry);
  }
  Float<kLimbs> r{};
  r.exponent = a.exponent + b.exponent;
  r.negative = a.negative != b.negative;
  if ((p[2 * kLimbs - 1] & 0x80000000u) == 0) {
    detail::shift_left_bits(p, 2 * kLimbs, 1);
    --r.exponent;
  }
  for (int i = 0; i < kLimbs; ++i) r.m[i] = p[kLimbs + i];
  return r;
}

template <int kLimbs>
inline Float<kLimbs> add(const Float<kLimbs> &x, const Float<kLimbs> &y) {
  if (is_zero(x)) return y;
  if (is_zero(y)) return x;
  const bool x_larger = compare_magnitude(x, y) >= 0;
  const Float<kLimbs> &a = x_larger ? x : y;
  const Float<kLimbs> &b = x_larger ? y : x;
  // One guard limb below the significand, one carry limb above it.
  constexpr int kWork = kLimbs + 2;
  std::uint32_t s[static_cast<std::size_t>(kWork)] = {};
  std::uint32_t t[static_cast<std::size_t>(kWork)] = {};
  for (int i = 0; i < kLimbs; ++i) s[i + 1] = a.m[i];
  const long long d = a.exponent - b.exponent;
  if (d < 32LL * (kLimbs + 1)) {
    const int limbs = static_cast<int>(d / 32);
    const int bits = static_cast<int>(d % 32);
    for (int i = 0; i < kLimbs; ++i) {
      const int at = i + 1 - limbs;  // where b.m[i] lands, before the bit shift
      if (bits == 0) {
        if (at >= 0) t[at] = b.m[i];
      } else {
        if (at >= 0) t[at] |= b.m[i] >> bits;
        if (at - 1 >= 0) t[at - 1] |= b.m[i] << (32 - bits);
      }
    }
  }
  Float<kLimbs> r{};
  r.negative = a.negative;
  r.exponent = a.exponent;
  if (a.negative == b.negative) {
    std::uint64_t carry = 0;
    for (int i = 0; i < kWork; ++i) {
      const std::uint64_t v = static_cast<std::uint64_t>(s[i]) + t[i] + carry;
      s[i] = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
  } else {
    std::uint64_t borrow = 0;
    for (int i = 0; i < kWork; ++i) {
      const std::uint64_t v = static_cast<std::uint64_t>(s[i]) - t[i] - borrow;
      s[i] = static_cast<std::uint32_t>(v);
      borrow = (v >> 32) & 1u;
    }
  }
  // Normalise so that the top bit of limb kLimbs is set.
  if (s[kWork - 1] != 0) {
    // A carry: one bit right.
    for (int i = 0; i < kWork - 1; ++i) s[i] = (s[i] >> 1) | (s[i + 1] << 31);
    s[kWork - 1] >>= 1;
    ++r.exponent;
  } else {
    int top = kWork - 2;
    while (top >= 0 && s[top] == 0) --top;
    if (top < 0) return zero<kLimbs>();
    const int limb_shift = kWork - 2 - top;
    if (limb_shift > 0) {
      for (int i = kWork - 2; i >= 0; --i) s[i] = i - limb_shift >= 0 ? s[i - limb_shift] : 0u;
      r.exponent -= 32LL * limb_shift;
    }
    const int bit_shift = detail::leading_zeros(s[kWork - 2]);
    detail::shift_left_bits(s, kWork - 1, bit_shift);
    r.exponent -= bit_shift;
  }
  for (int i = 0; i < kLimbs; ++i) r.m[i] = s[i + 1];
  return r;
}

template <int kLimbs>
inline Float<kLimbs> sub(const Float<kLimbs> &a, const Float<kLimbs> &b) {
  return add(a, negate(b));
}

// x as a double (truncated toward zero, to 53 bits) times 2^exponent, the
// double in [0.5, 1) in magnitude; 0 for zero.
template <int kLimbs>
inline double mantissa(const Float<kLimbs> &x, long long *exponent) {
  *exponent = x.exponent;
  if (is_zero(x)) return 0.0;
  const std::uint64_t top = (static_cast<std::uint64_t>(x.m[kLimbs - 1]) << 32) | x.m[kLimbs - 2];
  const double m = std::ldexp(static_cast<double>(top >> 11), -53);
  return x.negative ? -m : m;
}

// x^k for k >= 0 by squaring, within (2 log2(k) + 2) kEpsilon of itself
// (relative errors add through products).
template <int kLimbs>
inline Float<kLimbs> power(Float<kLimbs> x, unsigned long long k) {
  Float<kLimbs> r{};
  r.m[kLimbs - 1] = 0x80000000u;
  r.exponent = 1;
  while (k > 0) {
    if ((k & 1u) != 0) r = mul(r, x);
    k >>= 1;
    if (k > 0) x = mul(x, x);
  }
  return r;
}

}  // namespace zelkora::finance::wide
