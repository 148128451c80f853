// Correctly rounded x ^ y in steps of rising precision (Ziv's strategy):
//
// 1. A fast path: ln x and t = y ln x in double-double, exp t through a table
//    of 2^(j/128) and a polynomial, with a proven bound on the relative error
//    of the result hi + lo (|t| 2^-67.35 + 2^-77.85); when hi + lo +- that bound
//    round to the same double, that double is the answer. Results below
//    2^-1021 are rounded the same way to the subnormals' grid.
// 2. The same path with longer double-double series (|t| 2^-82.8 + 2^-87.8).
// 3. Exact cases: when that fails too, x^y may be a double or a midpoint
//    between two doubles, which no approximation can round; these are
//    recognised from the operands and answered with integer arithmetic.
// 4. An accurate path: ln x, y ln x and exp in fixed point with 128 fraction
//    bits (32-bit limbs), good to 2^(13 + b) units of its last bit for
//    |y| < 2^b (below 2^-104 of the result for |y| <= 1000), rounded with
//    integer arithmetic (subnormal results too) where no midpoint lies
//    within that error; else again with 256 bits (below 2^-178 of the
//    result, and 2^-232 for |y| <= 1000), 512, then 1024.
//
// Steps 1 and 2 live in power_kernel.hpp, built twice (power_plain.cpp with
// Dekker's product, power_fma.cpp with the fused multiply-add where the
// processor has one); steps 3 and 4, in integer arithmetic, here.
//
// The bounds are established by adding up, term by term, the rounding
// errors of each operation (at most 2^-53 of its result) and the known
// errors of the exact transformations (2Sum, Fast2Sum, Dekker's product:
// none) and of the tables (below 2^-106 of each entry), as the comments
// beside the arithmetic do. The truncation of each series with its rounded
// coefficients (Sollya), the rounding errors of each tail's evaluation
// (Gappa) and the tables (MPFR) are proven by the scripts in proofs/, which
// check that the comments state the figures they find. A run of several
// million seeded pairs against MPFR found the largest error of the fast path
// at 0.33 of its bound and of the precise one at 0.21;
// tests/power_mpfr_compare.cpp checks the final results.
//
// Only IEEE additions, subtractions and multiplications of doubles, each
// rounded once (fused, in the one kernel, only where Dekker's product was),
// and integer arithmetic: the same bits on every target.
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>

#include "power_detail.hpp"

#if ZELKORA_POWER_FMA_KERNEL && defined(__x86_64__)
#include <cpuid.h>
#endif

namespace zelkora {
namespace power_detail {
namespace {

// ---------------------------------------------------------------------------
// Rounding an integer W, given as 32-bit limbs (least significant first),
// times 2^unit_exponent to the nearest double, ties to even, subnormals and
// overflow included. W is an approximation good to 2^guard units (guard < 0:
// W is exact); `ambiguous` tells whether a midpoint lies within that distance.

bool bit_of(const std::uint32_t *w, int n, int pos) {
  if (pos < 0 || pos >= 32 * n) return false;
  return ((w[pos / 32] >> (pos % 32)) & 1u) != 0;
}

std::uint32_t limb_or_zero(const std::uint32_t *w, int n, int i) { return i >= 0 && i < n ? w[i] : 0u; }

// Bits [pos, pos + 32) of the n-limb integer w (zeros outside it).
std::uint32_t bits_at(const std::uint32_t *w, int n, int pos) {
  const int limb = (pos >= 0 ? pos : pos - 31) / 32;  // floor(pos / 32)
  const int shift = pos - (32 * limb);
  const std::uint64_t pair = (std::uint64_t{limb_or_zero(w, n, limb + 1)} << 32) | limb_or_zero(w, n, limb);
  return static_cast<std::uint32_t>(pair >> shift);
}

struct Rounded {
  double value;
  bool ambiguous;
};

Rounded round_limbs(const std::uint32_t *w, int n, int unit_exponent, int guard, bool negative) {
  int top_limb = n - 1;
  while (top_limb >= 0 && w[top_limb] == 0) --top_limb;
  if (top_limb < 0) return {with_sign(0.0, negative), false};
  const int length = (32 * top_limb) + 32 - std::countl_zero(w[top_limb]);  // W < 2^length
  const int top = length - 1 + unit_exponent;                               // exponent of the leading bit
  const int kept = top >= -1022 ? 53 : top + 1075;
  if (kept < 0) return {with_sign(0.0, negative), false};  // below half the least subnormal
  const int cut = length - kept;                           // bits below the last one kept
  // The kept bits: W >> cut, at most 53 of them (shifted up for cut < 0).
  const int from = cut > 0 ? cut : 0;
  std::uint64_t q = (std::uint64_t{bits_at(w, n, from + 32)} << 32) | bits_at(w, n, from);
  if (cut < 0) q <<= -cut;
  bool up = false;
  bool ambiguous = false;
  if (cut > 0) {
    const bool half = bit_of(w, n, cut - 1);
    if (guard < 0) {
      bool rest = false;
      for (int pos = cut - 2; pos >= 0 && !rest; --pos) rest = bit_of(w, n, pos);
      up = half && (rest || (q & 1u) != 0);
    } else {
      // A midpoint is near when the bits between the half bit and the
      // guard all differ from the half bit: 32 at a time.
      ambiguous = true;
      const std::uint32_t other = half ? 0u : ~0u;
      for (int pos = cut - 2; pos > guard && ambiguous; pos -= 32) {
        const int count = pos - guard < 32 ? pos - guard : 32;  // bits pos - count + 1 .. pos
        const std::uint32_t mask = count == 32 ? ~0u : (std::uint32_t{1} << count) - 1;
        ambiguous = ((bits_at(w, n, pos - count + 1) ^ other) & mask) == 0;
      }
      up = half;
    }
  }
  const std::uint64_t biased = top >= -1022 ? static_cast<std::uint64_t>(top + 1022) << 52 : 0;
  std::uint64_t bits = biased + q + (up ? 1u : 0u);
  if (bits >= kInfBits) bits = kInfBits;
  return {with_sign(from_bits(bits), negative), ambiguous};
}

// ---------------------------------------------------------------------------
// Exact cases. |x| = mx 2^ex with mx odd. x^y has at most 54 significant bits
// (a double or a midpoint between two) only when
// - mx = 1 and y ex is an integer: x^y = 2^(y ex);
// - y = n is a positive integer and mx^n < 2^54 (so n <= 34);
// - y = n / 2^k, n odd and positive, 1 <= k <= 5, mx = a^(2^k) for an integer
//   a, ex divisible by 2^k, and a^n < 2^54.
// A negative y gives a reciprocal of an odd number > 1, never a dyadic
// number, and a y with larger k would need mx >= 3^64 > 2^53. In every other
// case x^y is irrational or needs more than 54 bits.

// Integer square root, or 0 when v is not a perfect square (v < 2^53).
// Most odd numbers are not squares modulo 64, 63 or 65 (bit i of each mask:
// whether i is a square modulo that number), and so not squares.
std::uint64_t exact_square_root(std::uint64_t v) {
  constexpr std::uint64_t kSquaresMod64 = 0x0202021202030213u;
  constexpr std::uint64_t kSquaresMod63 = 0x0402483012450293u;
  constexpr std::uint64_t kSquaresMod65Low = 0x218a019866014613u;  // residues 0 .. 63
  if (((kSquaresMod64 >> (v % 64)) & 1u) == 0 || ((kSquaresMod63 >> (v % 63)) & 1u) == 0) return 0;
  const std::uint64_t r65 = v % 65;
  if (r65 < 64 && ((kSquaresMod65Low >> r65) & 1u) == 0) return 0;
  std::uint64_t lo = 1;
  std::uint64_t hi = 0x5A827999u;  // > sqrt(2^53)
  while (lo < hi) {
    const std::uint64_t mid = (lo + hi) / 2;
    if (mid * mid < v) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo * lo == v ? lo : 0;
}

// base^n when it is below 2^54, else 0.
std::uint64_t small_power(std::uint64_t base, std::uint64_t n) {
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 54;
  std::uint64_t p = 1;
  for (std::uint64_t i = 0; i < n; ++i) {
    if (p > (kLimit - 1) / base) return 0;
    p *= base;
  }
  return p;
}

// Whether x^y (|x| = mx 2^ex, mx odd; y finite and not 0) is exact in 54 bits; if so,
// sets *result to it, correctly rounded.
bool exact_power(std::uint64_t mx, int ex, double y, bool negative, double *result) {
  const std::uint64_t yb = to_bits(y) & ~kSignBit;
  const int y_biased = static_cast<int>(yb >> 52);
  if (y_biased == 0) return false;  // a subnormal y: |x^y - 1| < 2^-1000, never exact
  std::uint64_t my = (yb & kMantissaMask) | kHiddenBit;
  const int zeros = std::countr_zero(my);
  my >>= zeros;
  const int ey = y_biased - 1075 + zeros;  // |y| = my 2^ey, my odd
  const bool y_negative = y < 0.0;
  std::uint64_t significand = 0;
  long long exponent = 0;
  if (mx == 1) {
    // |ex| < 2^11: y ex is no integer for ey < -11, and beyond 2^12 (out of
    // range, decided by the fast path) for larger y.
    if (ey > 11 || ey < -11 || my > 4096) return false;
    long long n = ex;
    if (ey >= 0) {
      n *= static_cast<long long>(my) << ey;
    } else {
      const long long d = 1LL << -ey;
      if (n % d != 0) return false;
      n = (n / d) * static_cast<long long>(my);
    }
    significand = 1;
    exponent = y_negative ? -n : n;
  } else {
    if (y_negative) return false;
    std::uint64_t root = mx;
    long long root_exponent = ex;
    if (ey < 0) {
      if (ey < -5 || ex % (1 << -ey) != 0) return false;
      for (int i = 0; i < -ey; ++i) {
        root = exact_square_root(root);
        if (root == 0) return false;
      }
      root_exponent = ex / (1 << -ey);
    } else {
      if (ey > 5) return false;
      my <<= ey;
    }
    if (my > 34) return false;
    significand = small_power(root, my);
    if (significand == 0) return false;
    exponent = root_exponent * static_cast<long long>(my);
  }
  if (exponent > 2000 || exponent < -2000) exponent = exponent > 0 ? 2000 : -2000;  // out of range either way
  const std::array<std::uint32_t, 2> w{static_cast<std::uint32_t>(significand),
                                       static_cast<std::uint32_t>(significand >> 32)};
  *result = round_limbs(w.data(), 2, static_cast<int>(exponent), -1, negative).value;
  return true;
}

// ---------------------------------------------------------------------------
// Fixed<N> point for the accurate path: N limbs of 32 bits, least significant
// first, two's complement, value = integer / 2^F, F = 32 (N - 1) fraction
// bits (N - 1 fraction limbs, one integer limb). The path runs with F = 256,
// and where that cannot decide, with 512, then 1024.

template <std::size_t N>
using Fixed = std::array<std::uint32_t, N>;
template <std::size_t N>
constexpr int kFractionBits = 32 * (static_cast<int>(N) - 1);

template <std::size_t N>
bool is_negative(const Fixed<N> &a) {
  return (a[N - 1] >> 31) != 0;
}
template <std::size_t N>
bool is_zero(const Fixed<N> &a) {
  for (std::uint32_t limb : a) {
    if (limb != 0) return false;
  }
  return true;
}

template <std::size_t N>
Fixed<N> add(const Fixed<N> &a, const Fixed<N> &b) {
  Fixed<N> r{};
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const std::uint64_t s = std::uint64_t{a[i]} + b[i] + carry;
    r[i] = static_cast<std::uint32_t>(s);
    carry = s >> 32;
  }
  return r;
}

// -a when negative, else a (two's complement, without a branch: the
// complement of every limb, plus one).
template <std::size_t N>
Fixed<N> with_sign(const Fixed<N> &a, bool negative) {
  Fixed<N> r{};
  const std::uint32_t flip = negative ? ~std::uint32_t{0} : 0u;
  std::uint64_t carry = negative ? 1u : 0u;
  for (std::size_t i = 0; i < N; ++i) {
    const std::uint64_t s = std::uint64_t{a[i] ^ flip} + carry;
    r[i] = static_cast<std::uint32_t>(s);
    carry = s >> 32;
  }
  return r;
}
template <std::size_t N>
Fixed<N> negated(const Fixed<N> &a) {
  return with_sign(a, true);
}
template <std::size_t N>
Fixed<N> magnitude(const Fixed<N> &a) {
  return with_sign(a, is_negative(a));
}

// a - b, limb by limb with a borrow (the same as a + (-b) modulo 2^(32 N)).
template <std::size_t N>
Fixed<N> sub(const Fixed<N> &a, const Fixed<N> &b) {
  Fixed<N> r{};
  std::uint64_t borrow = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const std::uint64_t d = std::uint64_t{a[i]} - b[i] - borrow;
    r[i] = static_cast<std::uint32_t>(d);
    borrow = d >> 63;
  }
  return r;
}

// a b for a, b >= 0 with a b < 2^31, truncated to 2^-F: error below 2^-F.
// The whole product, then its limbs N - 1 .. 2N - 2; where the compiler has
// 128-bit integers, in 64-bit limbs (the same product, a third of the
// multiplications). Not on WebAssembly, whose 128-bit products are calls
// made of the same 32-bit ones (ZELKORA_WIDE_LIMBS).
#if defined(__SIZEOF_INT128__) && !defined(__wasm__)
#define ZELKORA_WIDE_LIMBS 1
#else
#define ZELKORA_WIDE_LIMBS 0
#endif
template <std::size_t N>
Fixed<N> mul(const Fixed<N> &a, const Fixed<N> &b) {
  Fixed<N> r{};
#if ZELKORA_WIDE_LIMBS
  __extension__ using Wide = unsigned __int128;
  constexpr std::size_t kWide = (N + 1) / 2;
  std::array<std::uint64_t, kWide> a64{};
  std::array<std::uint64_t, kWide> b64{};
  for (std::size_t i = 0; i < N; ++i) {
    a64[i / 2] |= std::uint64_t{a[i]} << (32 * (i % 2));
    b64[i / 2] |= std::uint64_t{b[i]} << (32 * (i % 2));
  }
  std::array<std::uint64_t, 2 * kWide> w{};
  for (std::size_t i = 0; i < kWide; ++i) {
    if (a64[i] == 0) continue;  // adds nothing
    Wide carry = 0;
    for (std::size_t j = 0; j < kWide; ++j) {
      const Wide t = (static_cast<Wide>(a64[i]) * b64[j]) + w[i + j] + carry;
      w[i + j] = static_cast<std::uint64_t>(t);
      carry = t >> 64;
    }
    w[i + kWide] = static_cast<std::uint64_t>(carry);
  }
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t limb = i + N - 1;
    r[i] = static_cast<std::uint32_t>(w[limb / 2] >> (32 * (limb % 2)));
  }
#else
  std::array<std::uint32_t, 2 * N> w{};
  for (std::size_t i = 0; i < N; ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < N; ++j) {
      const std::uint64_t t = (std::uint64_t{a[i]} * b[j]) + w[i + j] + carry;
      w[i + j] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    w[i + N] = static_cast<std::uint32_t>(carry);
  }
  for (std::size_t i = 0; i < N; ++i) r[i] = w[i + N - 1];
#endif
  return r;
}

// a n for a >= 0, exact while a n < 2^31.
template <std::size_t N>
Fixed<N> mul_small(const Fixed<N> &a, std::uint32_t n) {
  Fixed<N> r{};
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const std::uint64_t t = (std::uint64_t{a[i]} * n) + carry;
    r[i] = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  return r;
}

// a / n for a >= 0, n >= 1, truncated to 2^-F: error below 2^-F. With
// ZELKORA_WIDE_LIMBS, each limb's quotient comes from a product with
// m = floor((2^64 - 1) / n) <= 2^64 / n, which is the quotient or one less
// (m > 2^64 / n - 1 and cur < 2^64), then corrected: the same digits.
template <std::size_t N>
Fixed<N> div_small(const Fixed<N> &a, std::uint32_t n) {
  Fixed<N> r{};
  std::uint64_t rest = 0;
#if ZELKORA_WIDE_LIMBS
  __extension__ using Wide = unsigned __int128;
  const std::uint64_t m = ~std::uint64_t{0} / n;
  for (std::size_t i = N; i-- > 0;) {
    const std::uint64_t cur = (rest << 32) | a[i];
    std::uint64_t q = static_cast<std::uint64_t>((static_cast<Wide>(cur) * m) >> 64);
    rest = cur - (q * n);
    if (rest >= n) {
      ++q;
      rest -= n;
    }
    r[i] = static_cast<std::uint32_t>(q);
  }
#else
  for (std::size_t i = N; i-- > 0;) {
    const std::uint64_t cur = (rest << 32) | a[i];
    r[i] = static_cast<std::uint32_t>(cur / n);
    rest = cur % n;
  }
#endif
  return r;
}

// ln 2 rounded to 2^-F (F = 128: the 256-bit constant's upper half, rounded).
template <std::size_t N>
Fixed<N> ln2_fixed() {
  Fixed<N> r{};
  if constexpr (N == 5) {
    std::uint64_t carry = tables::kLn2Fixed[3] >> 31;
    for (std::size_t i = 0; i < 4; ++i) {
      const std::uint64_t limb = std::uint64_t{tables::kLn2Fixed[i + 4]} + carry;
      r[i] = static_cast<std::uint32_t>(limb);
      carry = limb >> 32;
    }
  } else if constexpr (N == 9) {
    for (std::size_t i = 0; i < 8; ++i) r[i] = tables::kLn2Fixed[i];
  } else if constexpr (N == 17) {
    for (std::size_t i = 0; i < 16; ++i) r[i] = tables::kLn2Fixed512[i];
  } else {
    static_assert(N == 33, "ln 2 is tabulated to 2^-128, 2^-256, 2^-512 and 2^-1024");
    for (std::size_t i = 0; i < 32; ++i) r[i] = tables::kLn2Fixed1024[i];
  }
  return r;
}

// ln x, x = mx 2^(e - q) with 2^52 <= mx < 2^53, q = 52 or 53 and
// m = mx / 2^q in [1/sqrt 2, sqrt 2).
//
// ln m = 2 atanh s, s = (m - 1) / (m + 1), |s| <= 0.1716, s^2 < 2^-5: s by
// long division (truncated: error < 2^-F), then s + s^3/3 + s^5/5 + ...
// until a term vanishes (at most F/5 + 1 terms, the first dropped below
// 2^-F); each power and quotient is truncated, so each term is off by less
// than 2 * 2^-F and the sum by less than 2^-(F - 8) (F = 128: 27 terms,
// 2^-122.2; 256: 52 terms,
// 2^-249; 512: 104, 2^-504.2; 1024: 206, 2^-1016.2); doubled, and with the
// error of s magnified by 2/(1 - s^2) < 2.1, ln m is off by less than
// 2^-(F - 9.1). e ln 2 is off by |e| 2^-(F + 1) < 2^-(F - 9.1) (|e| <= 1075,
// ln 2 rounded to 2^-F). So |error| < 2^-(F - 11) (F = 128: 2^-117; 256: 2^-245).
template <std::size_t N>
Fixed<N> accurate_log(std::uint64_t mx, int q, int e) {
  const std::uint64_t one = std::uint64_t{1} << q;
  const bool s_negative = mx < one;
  const std::uint64_t num = s_negative ? one - mx : mx - one;
  const std::uint64_t den = mx + one;  // < 2^54, so rest << 8 fits
  Fixed<N> s{};
  std::uint64_t rest = num;
#if ZELKORA_WIDE_LIMBS
  // Two limbs at a time: rest < den, so each quotient is below 2^64.
  __extension__ using Wide = unsigned __int128;
  for (int i = static_cast<int>(N) - 2; i >= 1; i -= 2) {
    const Wide cur = static_cast<Wide>(rest) << 64;
    const auto quotient = static_cast<std::uint64_t>(cur / den);
    rest = static_cast<std::uint64_t>(cur - (static_cast<Wide>(quotient) * den));
    s[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(quotient >> 32);
    s[static_cast<std::size_t>(i - 1)] = static_cast<std::uint32_t>(quotient);
  }
#else
  for (int i = static_cast<int>(N) - 2; i >= 0; --i) {
    std::uint32_t limb = 0;
    for (int byte = 0; byte < 4; ++byte) {
      rest <<= 8;
      const std::uint64_t digit = rest / den;
      rest -= digit * den;
      limb = (limb << 8) | static_cast<std::uint32_t>(digit);
    }
    s[static_cast<std::size_t>(i)] = limb;
  }
#endif
  const Fixed<N> s2 = mul(s, s);
  Fixed<N> term = s;
  Fixed<N> sum = s;
  for (std::uint32_t n = 3; n < 1000; n += 2) {
    term = mul(term, s2);
    if (is_zero(term)) break;
    sum = add(sum, div_small(term, n));
  }
  Fixed<N> ln = with_sign(add(sum, sum), s_negative);
  const Fixed<N> e_ln2 = mul_small(ln2_fixed<N>(), static_cast<std::uint32_t>(e < 0 ? -e : e));
  return add(ln, with_sign(e_ln2, e < 0));
}

// exp r for |r| < 0.35: 1 + r + r^2/2! + ... until a term vanishes (at most
// 30, 50, 83 and 140 terms for F = 128, 256, 512, 1024); each term is off by
// less than 2^-(F - 2) (its predecessor's error times |r| < 1, plus two
// truncations),
// so the sum is off by less than 2^-(F - 10) (F = 256: 2^-248.4).
template <std::size_t N>
Fixed<N> accurate_exp(const Fixed<N> &r) {
  const bool negative = is_negative(r);
  const Fixed<N> a = magnitude(r);
  Fixed<N> sum{};
  sum[N - 1] = 1;
  // The first term, 1 a / 1, is a exactly.
  if (is_zero(a)) return sum;
  Fixed<N> term = a;
  sum = add(sum, with_sign(a, negative));
  for (std::uint32_t n = 2; n < 400; ++n) {
    term = div_small(mul(term, a), n);
    if (is_zero(term)) break;
    sum = add(sum, with_sign(term, negative && (n % 2) == 1));
  }
  return sum;
}

// x^y for |x| = mx 2^(e - q) as in accurate_log, y finite, |y ln x| < 746,
// |y| < 2^b (b >= 0), as E 2^(k - F) with E = exp r < 1.42, E good to 2^g
// units of 2^-F for g = 13 + b, so rounded with that guard.
//
// t = y ln x: ln x off by less than 2^-(F - 11), the product with y exact,
// then truncated: t off by less than |y| 2^-(F - 11) + 2^-F. k ln 2 is off
// by |k| 2^-(F + 1) < 2^-(F - 9.1) (|k| <= 1077), exp r by 2^-(F - 10). So
// E is off by less than 1.42 (|y| 2^11 + 1 + 2^9.1) + 2^10 < 2^12 (|y| + 1)
// <= 2^(13 + b) units. With |y| < 2^64 (as |ln x| >= 2^-54), that is below
// 2^-178 of the result (E > 0.7) for F = 256; for the finance range
// (|y| <= 1000) below 2^-232, as measured against MPFR (about 2^-235).
template <std::size_t N>
Fixed<N> accurate_scaled_power(std::uint64_t mx, int q, int e, double y, int *k_out) {
  const Fixed<N> ln = accurate_log<N>(mx, q, e);
  const bool ln_negative = is_negative(ln);
  const Fixed<N> ln_abs = magnitude(ln);
  const std::uint64_t yb = to_bits(y) & ~kSignBit;
  const int y_biased = static_cast<int>(yb >> 52);
  const std::uint64_t my = (yb & kMantissaMask) | (y_biased != 0 ? kHiddenBit : 0);
  const int ey = (y_biased != 0 ? y_biased : 1) - 1075;  // |y| = my 2^ey
  std::array<std::uint32_t, N + 2> w{};
  const std::array<std::uint32_t, 2> my_limbs{static_cast<std::uint32_t>(my), static_cast<std::uint32_t>(my >> 32)};
  for (std::size_t i = 0; i < N; ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < 2; ++j) {
      const std::uint64_t t = (std::uint64_t{ln_abs[i]} * my_limbs[j]) + w[i + j] + carry;
      w[i + j] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    w[i + 2] = static_cast<std::uint32_t>(carry);
  }
  Fixed<N> t{};
  for (std::size_t i = 0; i < N; ++i)
    t[i] = bits_at(w.data(), static_cast<int>(N) + 2, (32 * static_cast<int>(i)) - ey);
  t = with_sign(t, ln_negative != (y < 0.0));

  // k near t / ln 2, r = t - k ln 2, |r| < ln 2 / 2 + 2^-30.
  const double t_approx =
      static_cast<double>(static_cast<std::int32_t>(t[N - 1])) + (static_cast<double>(t[N - 2]) * 0x1p-32);
  const double kd = (t_approx * 0x1.71547652b82fep+0) + 0.5;  // 1 / ln 2
  int k = static_cast<int>(kd);
  if (static_cast<double>(k) > kd) --k;
  const Fixed<N> k_ln2 = mul_small(ln2_fixed<N>(), static_cast<std::uint32_t>(k < 0 ? -k : k));
  const Fixed<N> r = sub(t, with_sign(k_ln2, k < 0));
  *k_out = k;
  return accurate_exp<N>(r);
}

template <std::size_t N>
Rounded accurate_power_at(std::uint64_t mx, int q, int e, double y, int guard, bool negative) {
  int k = 0;
  const Fixed<N> big_e = accurate_scaled_power<N>(mx, q, e, y, &k);
  return round_limbs(big_e.data(), static_cast<int>(N), k - kFractionBits<N>, guard, negative);
}

// The 128-bit step with every helper inlined (a tenth faster).
[[gnu::flatten]] Rounded accurate_power_128(std::uint64_t mx, int q, int e, double y, int guard, bool negative) {
  return accurate_power_at<5>(mx, q, e, y, guard, negative);
}

// Guard of the accurate path for y (accurate_scaled_power): |y| < 2^b.
int accurate_guard(double y) {
  const int y_exponent = static_cast<int>((to_bits(y) >> 52) & 0x7FF) - 1022;  // |y| < 2^y_exponent
  return 13 + (y_exponent > 0 ? y_exponent : 0);
}

// |a - b / 2^(Fb - Fa)| in units of 2^-Fa, for a at Fa fraction bits and b
// at Fb > Fa (the first limbs of b dropped).
template <std::size_t NA, std::size_t NB>
double distance_in_units(const Fixed<NA> &a, const Fixed<NB> &b) {
  Fixed<NA> b_narrow{};
  for (std::size_t i = 0; i < NA; ++i) b_narrow[i] = b[i + NB - NA];
  const Fixed<NA> d = magnitude(sub(a, b_narrow));
  double units = 0.0;
  for (std::size_t i = NA; i-- > 0;) units = (units * 0x1p32) + static_cast<double>(d[i]);
  return units;
}

// The accurate path, in four widths: where E is within its error of a
// midpoint at F = 128 bits (round_limbs says `ambiguous`), at 256 bits, then
// 512 and 1024. x^y is not a midpoint (exact_power has ruled that out), so a
// wider step decides where the narrower could not; a pair that reached the
// last step undecided would need x^y within 2^-950 of a midpoint without
// being one, and none is known (no pair of 36 million adversarial ones
// comes within 2^-180). The 128-bit step, good to 2^(13 + b - 128) of the
// result, decides all but about one pair in 2^(75 - 13 - b) (the hard cases
// of the double-double steps, whose results lie about 2^-106 from a
// midpoint, among them) in a third of the 256-bit step's time.
// `extra_guard` widens the first steps' guard, for tests (the first three
// steps'); *width (when asked) is the width that decided.
double accurate_power(std::uint64_t mx, int q, int e, double y, bool negative, int extra_guard, int *width) {
  const int guard = accurate_guard(y);
  Rounded r = accurate_power_128(mx, q, e, y, guard + extra_guard, negative);
  if (width != nullptr) *width = 128;
  if (!r.ambiguous) return r.value;
  r = accurate_power_at<9>(mx, q, e, y, guard + extra_guard, negative);
  if (width != nullptr) *width = 256;
  if (!r.ambiguous) return r.value;
  r = accurate_power_at<17>(mx, q, e, y, guard + extra_guard, negative);
  if (width != nullptr) *width = 512;
  if (!r.ambiguous) return r.value;
  if (width != nullptr) *width = 1024;
  return accurate_power_at<33>(mx, q, e, y, guard, negative).value;
}

}  // namespace

double exact_or_accurate_power(const Operand &x, double y, bool negative, PowerPath *path) noexcept {
  double result = 0.0;
  const int zeros = std::countr_zero(x.mx);
  if (exact_power(x.mx >> zeros, x.e - x.q + zeros, y, negative, &result)) {
    if (path != nullptr) *path = PowerPath::kExact;
    return result;
  }
  if (path != nullptr) *path = PowerPath::kAccurate;
  return accurate_power(x.mx, x.q, x.e, y, negative, 0, nullptr);
}

double accurate_natural_log(const Operand &x) noexcept {
  // Good to 2^-245, below 2^11 units of 2^-256: a guard of 2^12 units.
  const Fixed<9> ln = accurate_log<9>(x.mx, x.q, x.e);
  return round_limbs(magnitude(ln).data(), 9, -256, 12, is_negative(ln)).value;
}

double accurate_power_alone(double x, double y, int extra_guard, int *width) noexcept {
  const Operand o = decompose(to_bits(x));
  return accurate_power(o.mx, o.q, o.e, y, false, extra_guard, width);
}

AccurateErrors accurate_errors(double x, double y) noexcept {
  const Operand o = decompose(to_bits(x));
  int k128 = 0;
  int k256 = 0;
  int k512 = 0;
  const Fixed<5> e128 = accurate_scaled_power<5>(o.mx, o.q, o.e, y, &k128);
  const Fixed<9> e256 = accurate_scaled_power<9>(o.mx, o.q, o.e, y, &k256);
  const Fixed<17> e512 = accurate_scaled_power<17>(o.mx, o.q, o.e, y, &k512);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const Fixed<9> ln256 = accurate_log<9>(o.mx, o.q, o.e);
  return {k256 == k512 ? distance_in_units(e256, e512) : kInf,
          distance_in_units(ln256, accurate_log<17>(o.mx, o.q, o.e)),
          k128 == k512 ? distance_in_units(e128, e512) : kInf,
          distance_in_units(accurate_log<5>(o.mx, o.q, o.e), ln256), accurate_guard(y)};
}

double exp_identity_units(std::int64_t j) noexcept {
  const std::uint64_t a = static_cast<std::uint64_t>(j < 0 ? -j : j);
  Fixed<9> r{};
  r[7] = static_cast<std::uint32_t>(a);
  r[8] = static_cast<std::uint32_t>(a >> 32);
  r = with_sign(r, j < 0);
  const Fixed<9> e = accurate_exp<9>(r);
  const Fixed<9> d = magnitude(sub(mul(e, e), accurate_exp<9>(add(r, r))));
  double units = 0.0;
  for (std::size_t i = 9; i-- > 0;) units = (units * 0x1p32) + static_cast<double>(d[i]);
  return units;
}

double log_identity_units(double x) noexcept {
  const Operand o = decompose(to_bits(x));
  const Operand o2 = decompose(to_bits(x * x));
  const Fixed<9> ln = accurate_log<9>(o.mx, o.q, o.e);
  const Fixed<9> d = magnitude(sub(accurate_log<9>(o2.mx, o2.q, o2.e), add(ln, ln)));
  double units = 0.0;
  for (std::size_t i = 9; i-- > 0;) units = (units * 0x1p32) + static_cast<double>(d[i]);
  return units;
}

#if ZELKORA_POWER_FMA_KERNEL && defined(__x86_64__)
namespace {
// What the processor and the system offer, from cpuid and xgetbv: the fused
// multiply-add, AVX2 and AVX-512 (F and DQ), each only where the system
// keeps the registers' state (OSXSAVE, and XCR0's SSE and AVX bits; for
// AVX-512 also its mask and upper register bits). Asked directly
// rather than through __builtin_cpu_supports, whose table of every feature
// would be 4.5 KB of the library's 64 KiB of code.
struct Features {
  bool fma;
  bool avx2;
  bool avx512;
};

Features processor_features() noexcept {
  unsigned a = 0, b = 0, c = 0, d = 0;
  Features f{false, false, false};
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return f;
  constexpr unsigned kFma = 1u << 12, kOsxsave = 1u << 27, kAvx = 1u << 28;
  if ((c & (kOsxsave | kAvx)) != (kOsxsave | kAvx)) return f;
  unsigned xcr0_lo = 0, xcr0_hi = 0;
  __asm__("xgetbv" : "=a"(xcr0_lo), "=d"(xcr0_hi) : "c"(0));
  if ((xcr0_lo & 6u) != 6u) return f;  // XMM and YMM state
  f.fma = (c & kFma) != 0;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) != 0) {
    f.avx2 = f.fma && (b & (1u << 5)) != 0;
    constexpr unsigned kAvx512fDq = (1u << 16) | (1u << 17);
    f.avx512 = f.avx2 && (b & kAvx512fDq) == kAvx512fDq && (xcr0_lo & 0xE0u) == 0xE0u;  // opmask, ZMM state
  }
  return f;
}
}  // namespace
#endif

bool kernel_available(KernelKind kind) noexcept {
#if ZELKORA_POWER_FMA_KERNEL && defined(__x86_64__)
  if (kind == KernelKind::kFma) return processor_features().fma;
  return true;
#else
  return kind == KernelKind::kPlain || ZELKORA_POWER_FMA_KERNEL != 0;
#endif
}

const Kernel &kernel_of(KernelKind kind) noexcept {
#if ZELKORA_POWER_FMA_KERNEL
  if (kind == KernelKind::kFma && kernel_available(kind)) return kFmaKernel;
#endif
  (void)kind;
  return kPlainKernel;
}

#if ZELKORA_POWER_FMA_KERNEL && defined(__x86_64__)
namespace {
// Chosen at the first call; threads that race to choose choose the same.
std::atomic<const Kernel *> chosen_kernel{nullptr};
}  // namespace

#if ZELKORA_POWER_AVX2_ARRAY
bool avx2_available() noexcept {
  // 0: not yet known, 1: no, 2: yes.
  static std::atomic<int> known{0};
  int state = known.load(std::memory_order_relaxed);
  if (state == 0) {
    state = processor_features().avx2 ? 2 : 1;
    known.store(state, std::memory_order_relaxed);
  }
  return state == 2;
}

bool avx512_available() noexcept {
  // 0: not yet known, 1: no, 2: yes.
  static std::atomic<int> known{0};
  int state = known.load(std::memory_order_relaxed);
  if (state == 0) {
    state = processor_features().avx512 ? 2 : 1;
    known.store(state, std::memory_order_relaxed);
  }
  return state == 2;
}
#endif

const Kernel &kernel() noexcept {
  const Kernel *k = chosen_kernel.load(std::memory_order_relaxed);
  if (k == nullptr) {
    k = &kernel_of(KernelKind::kFma);
    chosen_kernel.store(k, std::memory_order_relaxed);
  }
  return *k;
}
#elif ZELKORA_POWER_FMA_KERNEL
const Kernel &kernel() noexcept { return kFmaKernel; }
#else
const Kernel &kernel() noexcept { return kPlainKernel; }
#endif

}  // namespace power_detail

double power(double base, double exponent) noexcept { return power_detail::kernel().power(base, exponent, nullptr); }

PowerPath power_path(double base, double exponent) noexcept {
  PowerPath path = PowerPath::kFast;
  power_detail::kernel().power(base, exponent, &path);
  return path;
}

void power_array(const double *base, const double *exponent, double *result, std::size_t n) noexcept {
#if ZELKORA_POWER_AVX2_ARRAY
  if (power_detail::avx2_available()) {
    power_detail::power_array_avx2(base, exponent, result, n);
    return;
  }
#elif ZELKORA_POWER_NEON_ARRAY
  power_detail::power_array_neon(base, exponent, result, n);
  return;
#endif
  const power_detail::Kernel &k = power_detail::kernel();
  for (std::size_t i = 0; i < n; ++i) {
    result[i] = k.power(base[i], exponent[i], nullptr);
  }
}

double natural_log(double x) noexcept { return power_detail::kernel().natural_log(x); }

PowerTail power_with_tail(double base, double exponent, bool precise) noexcept {
  return power_detail::kernel().tail(base, exponent, precise);
}

}  // namespace zelkora
