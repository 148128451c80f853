// Correctly rounded x ^ y in steps of rising precision (Ziv's strategy):
//
// 1. A fast path: ln x and t = y ln x in double-double, exp t through a table
//    of 2^(j/128) and a polynomial, with a proven bound on the relative error
//    of the result hi + lo (|t| 2^-67.1 + 2^-77.9); when hi + lo +- that bound
//    round to the same double, that double is the answer.
// 2. The same path with longer double-double series (|t| 2^-82.8 + 2^-87.8).
// 3. Exact cases: when that fails too, x^y may be a double or a midpoint
//    between two doubles, which no approximation can round; these are
//    recognised from the operands and answered with integer arithmetic.
// 4. An accurate path: ln x, y ln x and exp in fixed point with 256 fraction
//    bits (32-bit limbs), whose error is below 2^-180 of the result, rounded
//    with integer arithmetic (subnormal results too).
//
// The bounds are established by adding up, term by term, the rounding
// errors of each operation (at most 2^-53 of its result) and the known
// errors of the exact transformations (2Sum, Fast2Sum, Dekker's product:
// none) and of the tables (below 2^-106 of each entry, by construction), as
// the comments beside the arithmetic do. A run of several million seeded
// pairs against MPFR found the largest error of the fast path at 0.33 of its
// bound and of the precise one at 0.21; tests/power_mpfr_compare.cpp checks
// the final results.
//
// Only IEEE additions, subtractions and multiplications of doubles, each
// rounded once, and integer arithmetic: the same bits on every target.
#include "power.hpp"


#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "power_tables.hpp"

// The error-free transformations below need every operation rounded to
// double: on 32-bit x86 that means SSE2, not the x87's extended registers.
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
#error "x ^ y needs double arithmetic rounded to double (on 32-bit x86: -msse2 -mfpmath=sse)"
#endif

namespace zelkora::formulas {
namespace {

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
std::uint64_t to_bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
double from_bits(std::uint64_t bits) {
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
double with_sign(double value, bool negative) { return negative ? -value : value; }
// 2^n for -1022 <= n <= 1023.
double power_of_two(int n) { return from_bits(static_cast<std::uint64_t>(n + 1023) << 52); }

// ---------------------------------------------------------------------------
// Double-double arithmetic: a value is an unevaluated sum hi + lo.

struct Pair {
  double hi;
  double lo;
};

// a + b = s + e exactly, when a == 0 or |a| >= |b| (Dekker's Fast2Sum).
Pair fast_two_sum(double a, double b) {
  const double s = a + b;
  const double z = s - a;
  return {s, b - z};
}

// a + b = s + e exactly (Knuth's 2Sum).
Pair two_sum(double a, double b) {
  const double s = a + b;
  const double a1 = s - b;
  const double b1 = s - a1;
  return {s, (a - a1) + (b - b1)};
}

// a = hi + lo with hi and lo of at most 26 significant bits each, for
// |a| < 2^995 (Veltkamp's splitting).
Pair split(double a) {
  const double c = 0x1.0000002p+27 * a;  // (2^27 + 1) a
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// a b = p + e exactly, barring underflow of e (Dekker's product).
Pair two_prod(double a, double b) {
  const double p = a * b;
  const Pair as = split(a);
  const Pair bs = split(b);
  const double e = (((as.hi * bs.hi) - p) + (as.hi * bs.lo) + (as.lo * bs.hi)) + (as.lo * bs.lo);
  return {p, e};
}

// (hi + lo)^2 = s.hi + s.lo to within 2^-104 of it, for |lo| <= 2^-52 |hi|:
// hi^2 exactly (Dekker's product) and the cross term 2 hi lo in double; lo^2
// is below the bound.
Pair square(double hi, double lo) {
  const Pair h2 = two_prod(hi, hi);
  return {h2.hi, h2.lo + (2.0 * (hi * lo))};
}

// ---------------------------------------------------------------------------
// Rounding an integer W, given as 32-bit limbs (least significant first),
// times 2^unit_exponent to the nearest double, ties to even, subnormals and
// overflow included. W is an approximation good to 2^guard units (guard < 0:
// W is exact); `ambiguous` tells whether a midpoint lies within that distance.

bool bit_of(const std::uint32_t *w, int n, int pos) {
  if (pos < 0 || pos >= 32 * n) return false;
  return ((w[pos / 32] >> (pos % 32)) & 1u) != 0;
}

struct Rounded {
  double value;
  bool ambiguous;
};

Rounded round_limbs(const std::uint32_t *w, int n, int unit_exponent, int guard, bool negative) {
  int length = 32 * n;
  while (length > 0 && !bit_of(w, n, length - 1)) --length;
  if (length == 0) return {with_sign(0.0, negative), false};
  const int top = length - 1 + unit_exponent;  // exponent of the leading bit
  const int kept = top >= -1022 ? 53 : top + 1075;
  if (kept < 0) return {with_sign(0.0, negative), false};  // below half the least subnormal
  const int cut = length - kept;                           // bits below the last one kept
  std::uint64_t q = 0;
  for (int pos = length - 1; pos >= cut && pos >= 0; --pos) q = (q << 1) | (bit_of(w, n, pos) ? 1u : 0u);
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
      // guard all differ from the half bit.
      ambiguous = true;
      for (int pos = cut - 2; pos > guard && ambiguous; --pos) ambiguous = bit_of(w, n, pos) != half;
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
std::uint64_t exact_square_root(std::uint64_t v) {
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
// Fixed point for the accurate path: 9 limbs of 32 bits, least significant
// first, two's complement, value = integer / 2^256 (8 fraction limbs, one
// integer limb).

constexpr std::size_t kLimbs = 9;
using Fixed = std::array<std::uint32_t, kLimbs>;

bool is_negative(const Fixed &a) { return (a[kLimbs - 1] >> 31) != 0; }
bool is_zero(const Fixed &a) {
  for (std::uint32_t limb : a) {
    if (limb != 0) return false;
  }
  return true;
}

Fixed add(const Fixed &a, const Fixed &b) {
  Fixed r{};
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < kLimbs; ++i) {
    const std::uint64_t s = std::uint64_t{a[i]} + b[i] + carry;
    r[i] = static_cast<std::uint32_t>(s);
    carry = s >> 32;
  }
  return r;
}

Fixed negated(const Fixed &a) {
  Fixed r{};
  std::uint64_t carry = 1;
  for (std::size_t i = 0; i < kLimbs; ++i) {
    const std::uint64_t s = std::uint64_t{static_cast<std::uint32_t>(~a[i])} + carry;
    r[i] = static_cast<std::uint32_t>(s);
    carry = s >> 32;
  }
  return r;
}

Fixed sub(const Fixed &a, const Fixed &b) { return add(a, negated(b)); }
Fixed magnitude(const Fixed &a) { return is_negative(a) ? negated(a) : a; }
Fixed with_sign(const Fixed &a, bool negative) { return negative ? negated(a) : a; }

// a b for a, b >= 0 with a b < 2^31, truncated to 2^-256: error below 2^-256.
Fixed mul(const Fixed &a, const Fixed &b) {
  std::array<std::uint32_t, 2 * kLimbs> w{};
  for (std::size_t i = 0; i < kLimbs; ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < kLimbs; ++j) {
      const std::uint64_t t = (std::uint64_t{a[i]} * b[j]) + w[i + j] + carry;
      w[i + j] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    w[i + kLimbs] = static_cast<std::uint32_t>(carry);
  }
  Fixed r{};
  for (std::size_t i = 0; i < kLimbs; ++i) r[i] = w[i + kLimbs - 1];
  return r;
}

// a n for a >= 0, exact while a n < 2^31.
Fixed mul_small(const Fixed &a, std::uint32_t n) {
  Fixed r{};
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < kLimbs; ++i) {
    const std::uint64_t t = (std::uint64_t{a[i]} * n) + carry;
    r[i] = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  return r;
}

// a / n for a >= 0, truncated to 2^-256: error below 2^-256.
Fixed div_small(const Fixed &a, std::uint32_t n) {
  Fixed r{};
  std::uint64_t rest = 0;
  for (std::size_t i = kLimbs; i-- > 0;) {
    const std::uint64_t cur = (rest << 32) | a[i];
    r[i] = static_cast<std::uint32_t>(cur / n);
    rest = cur % n;
  }
  return r;
}

// Bits [pos, pos + 32) of the n-limb integer w (zeros outside it).
std::uint32_t bits_at(const std::uint32_t *w, int n, int pos) {
  std::uint32_t r = 0;
  for (int b = 31; b >= 0; --b) r = (r << 1) | (bit_of(w, n, pos + b) ? 1u : 0u);
  return r;
}

Fixed ln2_fixed() {
  Fixed r{};
  for (int i = 0; i < 8; ++i) r[static_cast<std::size_t>(i)] = tables::kLn2Fixed[static_cast<std::size_t>(i)];
  return r;
}

// ln x, x = mx 2^(e - q) with 2^52 <= mx < 2^53, q = 52 or 53 and
// m = mx / 2^q in [1/sqrt 2, sqrt 2).
//
// ln m = 2 atanh s, s = (m - 1) / (m + 1), |s| <= 0.1716, s^2 < 2^-5: s by
// long division (truncated: error < 2^-256), then s + s^3/3 + s^5/5 + ...
// until a term vanishes (at most 52 terms, the first dropped below 2^-256);
// each power and quotient is truncated, so each term is off by less than
// 2 * 2^-256 and the sum by less than 2^-249; doubled, and with the error of
// s magnified by 2/(1 - s^2) < 2.1, ln m is off by less than 2^-247.
// e ln 2 is off by |e| 2^-257 < 2^-246 (|e| <= 1075, ln 2 rounded to 2^-256).
// So |error| < 2^-245.
Fixed accurate_log(std::uint64_t mx, int q, int e) {
  const std::uint64_t one = std::uint64_t{1} << q;
  const bool s_negative = mx < one;
  const std::uint64_t num = s_negative ? one - mx : mx - one;
  const std::uint64_t den = mx + one;  // < 2^54, so rest << 8 fits
  Fixed s{};
  std::uint64_t rest = num;
  for (int i = 7; i >= 0; --i) {
    std::uint32_t limb = 0;
    for (int byte = 0; byte < 4; ++byte) {
      rest <<= 8;
      const std::uint64_t digit = rest / den;
      rest -= digit * den;
      limb = (limb << 8) | static_cast<std::uint32_t>(digit);
    }
    s[static_cast<std::size_t>(i)] = limb;
  }
  const Fixed s2 = mul(s, s);
  Fixed term = s;
  Fixed sum = s;
  for (std::uint32_t n = 3; n < 200; n += 2) {
    term = mul(term, s2);
    if (is_zero(term)) break;
    sum = add(sum, div_small(term, n));
  }
  Fixed ln = with_sign(add(sum, sum), s_negative);
  const Fixed e_ln2 = mul_small(ln2_fixed(), static_cast<std::uint32_t>(e < 0 ? -e : e));
  return add(ln, with_sign(e_ln2, e < 0));
}

// exp r for |r| < 0.35: 1 + r + r^2/2! + ... until a term vanishes (at most
// 50 terms); each term is off by less than 2^-254 (its predecessor's error
// times |r| < 1, plus two truncations), so the sum is off by less than 2^-248.
Fixed accurate_exp(const Fixed &r) {
  const bool negative = is_negative(r);
  const Fixed a = magnitude(r);
  Fixed sum{};
  sum[kLimbs - 1] = 1;
  Fixed term = sum;
  for (std::uint32_t n = 1; n < 200; ++n) {
    term = div_small(mul(term, a), n);
    if (is_zero(term)) break;
    sum = (negative && (n % 2) == 1) ? sub(sum, term) : add(sum, term);
  }
  return sum;
}

// x^y for |x| = mx 2^(e - q) as in accurate_log, y finite, |y ln x| < 746.
//
// t = y ln x: ln x off by less than 2^-245, |y| < 2^64 (as |ln x| >= 2^-54),
// the product exact, then truncated: t off by less than 2^-181. With k ln 2
// off by |k| 2^-257 and exp r off by 2^-248, the result is off by less than
// 2^-180 of itself, below 2^77 units of 2^-256 in E = exp r < 1.42: a guard
// of 2^80 units.
double accurate_power(std::uint64_t mx, int q, int e, double y, bool negative) {
  const Fixed ln = accurate_log(mx, q, e);
  const bool ln_negative = is_negative(ln);
  const Fixed ln_abs = magnitude(ln);
  const std::uint64_t yb = to_bits(y) & ~kSignBit;
  const int y_biased = static_cast<int>(yb >> 52);
  const std::uint64_t my = (yb & kMantissaMask) | (y_biased != 0 ? kHiddenBit : 0);
  const int ey = (y_biased != 0 ? y_biased : 1) - 1075;  // |y| = my 2^ey
  std::array<std::uint32_t, kLimbs + 2> w{};
  const std::array<std::uint32_t, 2> my_limbs{static_cast<std::uint32_t>(my), static_cast<std::uint32_t>(my >> 32)};
  for (std::size_t i = 0; i < kLimbs; ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < 2; ++j) {
      const std::uint64_t t = (std::uint64_t{ln_abs[i]} * my_limbs[j]) + w[i + j] + carry;
      w[i + j] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    w[i + 2] = static_cast<std::uint32_t>(carry);
  }
  Fixed t{};
  for (std::size_t i = 0; i < kLimbs; ++i)
    t[i] = bits_at(w.data(), static_cast<int>(kLimbs) + 2, (32 * static_cast<int>(i)) - ey);
  t = with_sign(t, ln_negative != (y < 0.0));

  // k near t / ln 2, r = t - k ln 2, |r| < ln 2 / 2 + 2^-30.
  const double t_approx =
      static_cast<double>(static_cast<std::int32_t>(t[kLimbs - 1])) + (static_cast<double>(t[kLimbs - 2]) * 0x1p-32);
  const double kd = (t_approx * 0x1.71547652b82fep+0) + 0.5;  // 1 / ln 2
  int k = static_cast<int>(kd);
  if (static_cast<double>(k) > kd) --k;
  const Fixed k_ln2 = mul_small(ln2_fixed(), static_cast<std::uint32_t>(k < 0 ? -k : k));
  const Fixed r = sub(t, with_sign(k_ln2, k < 0));
  const Fixed big_e = accurate_exp(r);
  return round_limbs(big_e.data(), static_cast<int>(kLimbs), k - 256, 80, negative).value;
}

// ---------------------------------------------------------------------------
// The fast path and what it hands over.

// |x| = mx 2^(e - q), m = mx / 2^q in [1/sqrt 2, sqrt 2), 2^52 <= mx < 2^53.
struct Operand {
  std::uint64_t mx;
  int q;
  int e;
  double m;
  double m_hi;  // m with the last 27 bits of its significand cleared
  int index;    // floor(256 m) - tables::kLogFirst
};

Operand decompose(std::uint64_t xb) {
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

enum class Outcome { kDecided, kUndecided };

// Whether v.hi + v.lo, known to a relative error below `relative`, rounds to
// one double whatever the error; if so, sets *result to it. (|v.lo| <
// 2^-51 |v.hi|: the sums below are off by less than 2^-104 |v.hi|, which
// the callers' bounds allow for.)
bool rounds_alike(Pair v, double relative, double *result) {
  const double bound = (v.hi < 0.0 ? -v.hi : v.hi) * relative;
  const double up = v.hi + (v.lo + bound);
  const double down = v.hi + (v.lo - bound);
  if (up != down) return false;
  *result = up;
  return true;
}

// ln x = hi + lo in double-double, in two precisions: the fast one
// (relative error < 2^-67.3) and the precise one (< 2^-82.9), which has
// the terms of the series that the fast one evaluates in double as
// double-double products. The power and natural_log share it.
template <bool kPrecise>
Pair double_double_log(const Operand &x) {
  // ln x = e ln 2 - ln c + ln(1 + z), z = m c - 1 exactly: c has 12 bits,
  // m_hi 26 and m - m_hi 27, so both products are exact, and m_hi c - 1 is
  // exact (Sterbenz: m_hi c is within 2^-7 of 1). |z| < 2^-8.
  const tables::LogEntry &entry = tables::kLog[static_cast<std::size_t>(x.index)];
  const Pair z = two_sum((x.m_hi * entry.c) - 1.0, (x.m - x.m_hi) * entry.c);
  const double zh = z.hi;
  const double zl = z.lo;
  const Pair z2 = square(zh, zl);
  Pair p{};
  double p_lo = 0.0;
  if constexpr (!kPrecise) {
    // ln(1 + z) = z - z^2/2 + z^3 P(z), P(z) = 1/3 - z/4 + ... - z^7/10
    // (the series cut after z^10: < 2^-75.3 |z|), P by Estrin's scheme.
    // z^3 P(z) < 2^-17.58 |z| is evaluated in double with a relative error
    // < 9 * 2^-53 (2 roundings in z^3, 3 in P, whose first coefficient
    // dominates the rest by 2^8, 1 in the product, 3 * 2^-53 for zl
    // neglected): < 2^-67.41 |z|. The low parts add < 2^-103 |z|;
    // |ln(1 + z)| > 0.996 |z|. So:
    // relative error of ln(1 + z) < 2^-67.35.
    const double zz = z2.hi;
    const double poly = (((1.0 / 3) - (zh * (1.0 / 4))) + (zz * ((1.0 / 5) - (zh * (1.0 / 6))))) +
                        ((zz * zz) * (((1.0 / 7) - (zh * (1.0 / 8))) + (zz * ((1.0 / 9) - (zh * (1.0 / 10))))));
    const double cubic = (z2.hi * zh) * poly;
    p = fast_two_sum(zh, -0.5 * z2.hi);
    p_lo = p.lo;
    p = fast_two_sum(p.hi, cubic);
    p_lo += p.lo;
    p_lo += zl - (0.5 * z2.lo);
  } else {
    // ln(1 + z) = z - z^2/2 + z^3/3 - z^4/4 + z^5 P(z), P(z) = 1/5 - z/6 + ...
    // - z^6/11 (the series cut after z^11: < 2^-91 |z|). The terms to z^4 are
    // double-double products (relative error < 2^-100); z^5 P(z) is below
    // 2^-34 |z| and evaluated in double with a relative error < 10 * 2^-53
    // (3 roundings in z^5, 2.1 in P, 1 in the product, 5 * 2^-53 for zl
    // neglected), so < 2^-84 |z|; the low parts add < 2^-102 |z|. So:
    // relative error of ln(1 + z) < 2^-83.
    const Pair z3 = two_prod(z2.hi, zh);
    const double z3_lo = z3.lo + ((z2.hi * zl) + (z2.lo * zh));
    const Pair z3t = two_prod(z3.hi, tables::kThirdHi);  // z^3 / 3
    const double z3t_lo = z3t.lo + ((z3.hi * tables::kThirdLo) + (z3_lo * tables::kThirdHi));
    const Pair z4 = square(z2.hi, z2.lo);
    const double poly =
        (1.0 / 5) -
        (zh * ((1.0 / 6) -
               (zh * ((1.0 / 7) - (zh * ((1.0 / 8) - (zh * ((1.0 / 9) - (zh * ((1.0 / 10) - (zh * (1.0 / 11))))))))))));
    const double tail = (z4.hi * zh) * poly;
    p = fast_two_sum(zh, -0.5 * z2.hi);
    p_lo = p.lo;
    p = fast_two_sum(p.hi, z3t.hi);
    p_lo += p.lo;
    p = fast_two_sum(p.hi, -0.25 * z4.hi);
    p_lo += p.lo;
    p = fast_two_sum(p.hi, tail);
    p_lo += p.lo;
    p_lo += ((zl - (0.5 * z2.lo)) + z3t_lo) - (0.25 * z4.lo);
  }

  // ln x: e kLn2Hi is exact (42-bit kLn2Hi, |e| <= 1075), ln 2 - kLn2Hi -
  // kLn2Lo < 2^-97, -ln c is in the table to 2^-106 of itself, and the
  // roundings of the low parts are below 2^-100 |ln x|. Where e = 0 and c = 1
  // (x near 1) ln x = ln(1 + z); where e = 0 otherwise, |ln x| >= 2^-8 and
  // |ln(1 + z)| < 0.8 |ln x|; where e != 0, |ln x| > 0.34 and |ln(1 + z)| <
  // 2^-8. So the relative error of ln x is below that of ln(1 + z) plus
  // 2^-95: < 2^-67.3 (fast), < 2^-82.9 (precise).
  // (s1.hi is 0 or at least 2^-7.4 > |ln(1 + z)|, so Fast2Sum is exact;
  // ln x = ln_hi + ln_lo with |ln_lo| < 2^-51 |ln_hi|.)
  const double ef = static_cast<double>(x.e);
  const Pair s1 = two_sum(ef * tables::kLn2Hi, entry.neg_ln_hi);
  const Pair s2 = fast_two_sum(s1.hi, p.hi);
  const double ln_hi = s2.hi;
  const double ln_lo = (s1.lo + s2.lo) + (((ef * tables::kLn2Lo) + entry.neg_ln_lo) + p_lo);
  return {ln_hi, ln_lo};
}

// The double-double path, in two precisions: the fast one first (relative
// error of the result < |t| 2^-67.1 + 2^-77.9, t = y ln x), and where its
// rounding test fails the precise one (< |t| 2^-82.4 + 2^-87.8), which has
// the terms of the series that the fast one evaluates in double as
// double-double products. Sets *result when it can round; fails also where
// the result may be subnormal.
template <bool kPrecise>
Outcome double_double_power(const Operand &x, double y, bool negative, double *result) {
  const Pair ln = double_double_log<kPrecise>(x);
  const double ln_hi = ln.hi;
  const double ln_lo = ln.lo;

  // t = y ln x, relative error that of ln x plus 2^-103: < 2^-67.2 (fast),
  // < 2^-82.8 (precise).
  // x^y overflows when t >= ln((2 - 2^-53) 2^1023) = 709.7827..., and is
  // 0 when t <= ln 2^-1075 = -745.1332...; t rough is within 2^-50 |t| of t.
  const double t_rough = y * ln_hi;
  if (t_rough > 709.79) {
    *result = with_sign(std::numeric_limits<double>::infinity(), negative);
    return Outcome::kDecided;
  }
  if (t_rough < -745.14) {
    *result = with_sign(0.0, negative);
    return Outcome::kDecided;
  }
  const Pair tp = two_prod(y, ln_hi);  // |y| < 2^64 here, as |ln x| > 2^-54
  const double th = tp.hi;
  const double tl = tp.lo + (y * ln_lo);

  // t = k ln2/128 + r, |r| < 0.00271: th - k A and k B are exact (35-bit A
  // and B, |k| < 2^18; Sterbenz for the difference), k C is off by < 2^-113.
  // k = round(128 th / ln 2), by adding and subtracting 1.5 * 2^52.
  const double shifted = (th * tables::k128ByLn2) + 0x1.8p+52;
  const double kf = shifted - 0x1.8p+52;
  const int k = static_cast<int>(static_cast<std::int32_t>(to_bits(shifted) & 0xFFFFFFFFu));
  const Pair r2 = two_sum(th - (kf * tables::kLn2By128A), -(kf * tables::kLn2By128B));
  // r = rh + rl. The precise path renormalises (|rl| <= 2^-53 |rh|); the
  // fast one keeps rh = r2.hi, known before tl, and |rl| < 2^-50.4 |t|:
  // its terms in rl are those of r, r^2 and r^3, the rest (rl^2/2 and
  // r^3 rl/6) below |t| 2^-78.4 + 2^-82.8.
  const double rl0 = r2.lo + (tl - (kf * tables::kLn2By128C));
  const Pair r = kPrecise ? two_sum(r2.hi, rl0) : Pair{r2.hi, rl0};
  const double rh = r.hi;
  const double rl = r.lo;
  const Pair r2p = square(rh, rl);
  Pair ex{};
  double ex_lo = 0.0;
  if constexpr (!kPrecise) {
    // exp r = 1 + r + r^2/2 + r^3 Q(r), Q(r) = 1/6 + r/24 + ... + r^4/5040
    // (cut after r^7: < 2^-83.3), Q by Estrin's scheme. r^3 Q(r) < 2^-28.08,
    // evaluated in double with a relative error < 8.1 * 2^-53: < 2^-78.1.
    // So the error of exp r is < 2^-78.
    const double rr = r2p.hi;
    const double qpoly =
        (((1.0 / 6) + (rh * (1.0 / 24))) + (rr * ((1.0 / 120) + (rh * (1.0 / 720))))) + ((rr * rr) * (1.0 / 5040));
    const double cubic = (r2p.hi * rh) * qpoly;
    ex = fast_two_sum(1.0, rh);
    ex_lo = ex.lo;
    ex = fast_two_sum(ex.hi, 0.5 * r2p.hi);
    ex_lo += ex.lo;
    ex = fast_two_sum(ex.hi, cubic);
    ex_lo += ex.lo;
    ex_lo += (rl + (0.5 * r2p.lo)) + ((0.5 * rr) * rl);  // the last: r^3/6's term in rl
  } else {
    // exp r = 1 + r + r^2/2 + r^3/6 + r^4 Q(r), Q(r) = 1/24 + r/120 + ... +
    // r^4/40320 (cut after r^8: < 2^-95). The terms to r^3 are double-double
    // (< 2^-100); r^4 Q(r) < 2^-38.5 with a relative error < 10 * 2^-53:
    // < 2^-88. So the error of exp r is < 2^-87.9.
    const Pair r3 = two_prod(r2p.hi, rh);
    const double r3_lo = r3.lo + ((r2p.hi * rl) + (r2p.lo * rh));
    const Pair r3t = two_prod(r3.hi, tables::kThirdHi);  // r^3 / 3
    const double r3t_lo = r3t.lo + ((r3.hi * tables::kThirdLo) + (r3_lo * tables::kThirdHi));
    const double qpoly =
        (1.0 / 24) + (rh * ((1.0 / 120) + (rh * ((1.0 / 720) + (rh * ((1.0 / 5040) + (rh * (1.0 / 40320))))))));
    const double etail = (r2p.hi * r2p.hi) * qpoly;
    ex = fast_two_sum(1.0, rh);
    ex_lo = ex.lo;
    ex = fast_two_sum(ex.hi, 0.5 * r2p.hi);
    ex_lo += ex.lo;
    ex = fast_two_sum(ex.hi, 0.5 * r3t.hi);
    ex_lo += ex.lo;
    ex = fast_two_sum(ex.hi, etail);
    ex_lo += ex.lo;
    ex_lo += (rl + (0.5 * r2p.lo)) + (0.5 * r3t_lo);
  }

  // x^y = 2^(k/128) exp r, 2^(j/128) in the table to 2^-106, the product to
  // 2^-103: with exp(t + d) = exp t (1 + d + ...), the relative error of the
  // result is < |t| 2^-67.1 + 2^-77.9 (fast), < |t| 2^-82.8 + 2^-87.8
  // (precise). The test allows 1.3 times that or more.
  const int j = k & 127;
  const int scale = k >> 7;  // k = 128 scale + j
  const tables::Exp2Entry &two_j = tables::kExp2[static_cast<std::size_t>(j)];
  const Pair prod = two_prod(two_j.hi, ex.hi);
  const double res_hi = prod.hi;
  const double res_lo = prod.lo + ((two_j.hi * ex_lo) + (two_j.lo * ex.hi));  // < 2^-51 res_hi
  const double abs_t = th < 0.0 ? -th : th;
  const double relative_bound = kPrecise ? (abs_t * 0x1p-82) + 0x1p-87 : (abs_t * 0x1.4p-67) + 0x1.8p-78;
  const double bound = res_hi * relative_bound;
  const double up = res_hi + (res_lo + bound);
  const double down = res_hi + (res_lo - bound);
  if (up != down || scale < -1021) return Outcome::kUndecided;  // (res_hi > 0.99: normal when scale >= -1021)
  if (scale <= 1023) {
    *result = with_sign(up * power_of_two(scale), negative);
  } else {
    *result = with_sign((up * 0x1p+1023) * power_of_two(scale - 1023), negative);
  }
  return Outcome::kDecided;
}

// The precise double-double path, exact cases, then the accurate path;
// *path (when asked) says which decided.
[[gnu::noinline]] double slow_power(const Operand &x, double y, bool negative, PowerPath *path) {
  double result = 0.0;
  if (path != nullptr) *path = PowerPath::kPrecise;
  if (double_double_power<true>(x, y, negative, &result) == Outcome::kDecided) return result;
  const int zeros = std::countr_zero(x.mx);
  if (exact_power(x.mx >> zeros, x.e - x.q + zeros, y, negative, &result)) {
    if (path != nullptr) *path = PowerPath::kExact;
    return result;
  }
  if (path != nullptr) *path = PowerPath::kAccurate;
  return accurate_power(x.mx, x.q, x.e, y, negative);
}

// x^y for |x| > 0 finite, x != 1, y finite and not 0; the sign of the result
// is negative when asked.
double positive_power(std::uint64_t xb, double y, bool negative, PowerPath *path) {
  const Operand x = decompose(xb);
  double result = 0.0;
  if (double_double_power<false>(x, y, negative, &result) == Outcome::kDecided) return result;
  return slow_power(x, y, negative, path);
}

enum class Parity { kNotInteger, kOdd, kEven };

// For y finite and not 0.
Parity parity_of(std::uint64_t yb) {
  const int exponent = static_cast<int>((yb >> 52) & 0x7FF) - 1023;
  if (exponent < 0) return Parity::kNotInteger;
  if (exponent >= 53) return Parity::kEven;
  const int fraction_bits = 52 - exponent;
  const std::uint64_t significand = (yb & kMantissaMask) | kHiddenBit;
  if ((significand & ((std::uint64_t{1} << fraction_bits) - 1)) != 0) return Parity::kNotInteger;
  return ((significand >> fraction_bits) & 1u) != 0 ? Parity::kOdd : Parity::kEven;
}

// power(), with *path (when asked) set to the path that decides the result
// unless the fast path does.
double power_by_path(double base, double exponent, PowerPath *path) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::uint64_t xb = to_bits(base);
  const std::uint64_t yb = to_bits(exponent);
  const std::uint64_t xa = xb & ~kSignBit;
  const std::uint64_t ya = yb & ~kSignBit;
  if (ya == 0 || xb == kOneBits) return 1.0;  // x^0 = 1 and 1^y = 1, even for a NaN
  if (xa > kInfBits || ya > kInfBits) return std::numeric_limits<double>::quiet_NaN();
  const bool x_negative = xb != xa;
  const bool y_negative = yb != ya;
  if (ya == kInfBits) {
    if (xa == kOneBits) return 1.0;  // (-1)^+-inf
    return (xa < kOneBits) == y_negative ? kInf : 0.0;
  }
  const Parity parity = parity_of(ya);
  const bool odd = parity == Parity::kOdd;
  if (xa == 0) {  // +-0
    if (y_negative) return odd ? with_sign(kInf, x_negative) : kInf;
    return odd ? base : 0.0;
  }
  if (xa == kInfBits) {  // +-inf
    const double magnitude = y_negative ? 0.0 : kInf;
    return x_negative && odd ? -magnitude : magnitude;
  }
  if (x_negative && parity == Parity::kNotInteger) return std::numeric_limits<double>::quiet_NaN();
  if (xa == kOneBits) return x_negative && odd ? -1.0 : 1.0;
  return positive_power(xa, exponent, x_negative && odd, path);
}

}  // namespace

double power(double base, double exponent) noexcept { return power_by_path(base, exponent, nullptr); }

PowerPath power_path(double base, double exponent) noexcept {
  PowerPath path = PowerPath::kFast;
  power_by_path(base, exponent, &path);
  return path;
}

void power_array(const double *base, const double *exponent, double *result, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) {
    result[i] = power(base[i], exponent[i]);
  }
}

// ln x, correctly rounded, in the power's steps: the fast double-double
// logarithm (relative error < 2^-67.3), its precise form (< 2^-82.9), then
// the 256-bit one (absolute error < 2^-245, that is < 2^-191 of |ln x| >=
// 2^-54), each with a rounding test. ln x is a double only at x = 1 (ln x is
// transcendental elsewhere), and the hardest doubles to round need about 118
// bits of ln x, far below the last step's error: its test always decides.
double natural_log(double x) noexcept {
  const std::uint64_t xb = to_bits(x);
  if (xb == kOneBits) return 0.0;
  if ((xb & ~kSignBit) == 0) return -std::numeric_limits<double>::infinity();  // +-0
  if (xb > kInfBits) return std::numeric_limits<double>::quiet_NaN();          // NaN, or x < 0
  if (xb == kInfBits) return x;
  const Operand o = decompose(xb);
  double result = 0.0;
  if (rounds_alike(double_double_log<false>(o), 0x1p-66, &result)) return result;
  if (rounds_alike(double_double_log<true>(o), 0x1p-81, &result)) return result;
  const Fixed ln = accurate_log(o.mx, o.q, o.e);
  // Good to 2^-245, below 2^11 units of 2^-256: a guard of 2^12 units.
  const Rounded r = round_limbs(magnitude(ln).data(), static_cast<int>(kLimbs), -256, 12, is_negative(ln));
  return r.value;
}

}  // namespace zelkora::formulas
