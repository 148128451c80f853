// The double-double steps of power() and natural_log(), and power()'s
// special values, included once by power/power_plain.cpp and once by
// power/power_fma.cpp, each giving a Kernel of power_detail.hpp:
//
//   ZELKORA_POWER_USE_FMA   1: products by the fused multiply-add
//   ZELKORA_POWER_TARGET    an attribute for every function here (x86-64:
//                           target("fma"), so that the fused operations are
//                           instructions, and only those written: every
//                           target is -ffp-contract=off)
//   ZELKORA_POWER_KERNEL    the name of the Kernel to define
//
// Everything but that Kernel has internal linkage: the two copies never mix.
#include "power_steps.hpp"

namespace zelkora::power_detail {
namespace {

enum class Outcome { kDecided, kUndecided };

// Whether v.hi + v.lo, known to a relative error below `relative`, rounds to
// one double whatever the error; if so, sets *result to it. (|v.lo| <
// 2^-51 |v.hi|: the sums below are off by less than 2^-104 |v.hi|, which
// the callers' bounds allow for.)
ZELKORA_POWER_TARGET bool rounds_alike(Pair v, double relative, double *result) {
  const double bound = (v.hi < 0.0 ? -v.hi : v.hi) * relative;
  const double up = v.hi + (v.lo + bound);
  const double down = v.hi + (v.lo - bound);
  if (up != down) return false;
  *result = up;
  return true;
}

// (hi + lo) 2^scale within bound 2^scale, for scale <= -1022 (below 2^-1021,
// as hi < 1.995), rounded to the grid of multiples of 2^-1074 that the
// subnormals and the least binade of normal doubles share.
//
// In units of 2^-1074, v = (hi + lo) 2^(scale + 1074), scale + 1074 >= -2
// (t > -745.14): uh, ul and ub are scaled by a power of two, exactly (or to
// 2^-1075 where ul underflows, far below ub >= 2^-90). Whole numbers n0, n1
// nearest to uh, ul leave exact remainders a, b in [-1/2, 1/2] (Sterbenz),
// and a + b = s.hi + s.lo exactly (2Sum). up and down are rounded once past
// s.lo +- ub (off by < 2^-106), which the bound's margin covers; so the
// double nearest to v - n0 - n1 lies in [down, up] (rounding is monotone).
// Where up and down round to the same whole number m and neither is half an
// odd number, no half-integer lies in [down, up]; then that double and
// v - n0 - n1 are on the same side of every half-integer (a half-integer
// here is a double, and no double is nearer to a value than its nearest),
// so v rounds to n0 + n1 + m, and (n0 + n1 + m) 2^-1074 is exact.
ZELKORA_POWER_TARGET Outcome round_to_subnormal_grid(double hi, double lo, double bound, int scale, bool negative,
                                                     double *result) {
  constexpr double k52 = 0x1p+52;
  constexpr double kRound = 0x1.8p+52;  // (v + kRound) - kRound: v to a whole number, for |v| < 2^51
  const double f = power_of_two(scale + 1074);
  const double uh = hi * f;  // in [0.24, 2^53)
  const double ul = lo * f;  // far below 2^51
  const double ub = bound * f;
  const double n0 = uh < k52 ? (uh + k52) - k52 : uh;
  const double n1 = (ul + kRound) - kRound;
  const Pair s = two_sum(uh - n0, ul - n1);
  const double up = s.hi + (s.lo + ub);
  const double down = s.hi + (s.lo - ub);
  const double m_up = (up + kRound) - kRound;
  const double m_down = (down + kRound) - kRound;
  const double gap_up = up - m_up;  // exact
  const double gap_down = down - m_down;
  if (m_up != m_down || gap_up == 0.5 || gap_up == -0.5 || gap_down == 0.5 || gap_down == -0.5) {
    return Outcome::kUndecided;
  }
  *result = with_sign(((n0 + n1) + m_up) * 0x1p-1074, negative);
  return Outcome::kDecided;
}

// unrounded_power as one function per precision that power() and
// power_with_tail() share, in WebAssembly (whose module must stay within
// 64 KiB gzipped); elsewhere inlined into each, which is faster.
#if defined(__wasm__)
template <bool kPrecise>
[[gnu::noinline]] ZELKORA_POWER_TARGET Unrounded shared_unrounded_power(const Operand &x, double y) {
  return unrounded_power<kPrecise>(x, y);
}
#else
template <bool kPrecise>
[[gnu::always_inline]] inline ZELKORA_POWER_TARGET Unrounded shared_unrounded_power(const Operand &x, double y) {
  return unrounded_power<kPrecise>(x, y);
}
#endif

// The double-double path, the fast precision first and where its rounding
// test fails the precise one. Sets *result when it can round; fails also
// where the result may be subnormal.
template <bool kPrecise>
ZELKORA_POWER_TARGET Outcome double_double_power(const Operand &x, double y, bool negative, double *result) {
  const Unrounded v = shared_unrounded_power<kPrecise>(x, y);
  if (v.range > 0) {
    *result = with_sign(std::numeric_limits<double>::infinity(), negative);
    return Outcome::kDecided;
  }
  if (v.range < 0) {
    *result = with_sign(0.0, negative);
    return Outcome::kDecided;
  }
  const double res_hi = v.hi;
  const double res_lo = v.lo;
  const double bound = v.bound;
  const int scale = v.scale;
  if (scale < -1021) return round_to_subnormal_grid(res_hi, res_lo, bound, scale, negative, result);
  const double up = res_hi + (res_lo + bound);
  const double down = res_hi + (res_lo - bound);
  if (up != down) return Outcome::kUndecided;  // (res_hi > 0.99: normal when scale >= -1021)
  if (scale <= 1023) {
    *result = with_sign(up * power_of_two(scale), negative);
  } else {
    *result = with_sign((up * 0x1p+1023) * power_of_two(scale - 1023), negative);
  }
  return Outcome::kDecided;
}

// The precise double-double path, then the steps in integer arithmetic;
// *path (when asked) says which decided. (It takes |x|'s bits, not the fast
// path's Operand, so that the fast path need not keep that in memory.)
[[gnu::noinline]] ZELKORA_POWER_TARGET double slow_power(std::uint64_t xb, double y, bool negative, PowerPath *path) {
  const Operand x = decompose(xb);
  double result = 0.0;
  if (path != nullptr) *path = PowerPath::kPrecise;
  if (double_double_power<true>(x, y, negative, &result) == Outcome::kDecided) return result;
  return exact_or_accurate_power(x, y, negative, path);
}

// x^y for |x| > 0 finite, x != 1, y finite and not 0; the sign of the result
// is negative when asked.
ZELKORA_POWER_TARGET double positive_power(std::uint64_t xb, double y, bool negative, PowerPath *path) {
  const Operand x = decompose(xb);
  double result = 0.0;
  if (double_double_power<false>(x, y, negative, &result) == Outcome::kDecided) return result;
  return slow_power(xb, y, negative, path);
}

enum class Parity { kNotInteger, kOdd, kEven };

// For y finite and not 0.
ZELKORA_POWER_TARGET Parity parity_of(std::uint64_t yb) {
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
ZELKORA_POWER_TARGET double power_by_path(double base, double exponent, PowerPath *path) noexcept {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::uint64_t xb = to_bits(base);
  const std::uint64_t yb = to_bits(exponent);
  const std::uint64_t xa = xb & ~kSignBit;
  const std::uint64_t ya = yb & ~kSignBit;
  // The common case first: x > 0 finite and not 1, y finite and not 0.
  if (xb - 1 < kInfBits - 1 && ya - 1 < kInfBits - 1 && xb != kOneBits) {
    return positive_power(xb, exponent, false, path);
  }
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

// ln x, correctly rounded, in the power's steps: the fast double-double
// logarithm (relative error < 2^-67.3), its precise form (< 2^-82.9), then
// the 256-bit one (absolute error < 2^-245, that is < 2^-191 of |ln x| >=
// 2^-54), each with a rounding test. ln x is a double only at x = 1 (ln x is
// transcendental elsewhere), and the hardest doubles to round need about 118
// bits of ln x, far below the last step's error: its test always decides.
ZELKORA_POWER_TARGET double natural_log_steps(double x) noexcept {
  const std::uint64_t xb = to_bits(x);
  if (xb == kOneBits) return 0.0;
  if ((xb & ~kSignBit) == 0) return -std::numeric_limits<double>::infinity();  // +-0
  if (xb > kInfBits) return std::numeric_limits<double>::quiet_NaN();          // NaN, or x < 0
  if (xb == kInfBits) return x;
  const Operand o = decompose(xb);
  double result = 0.0;
  if (rounds_alike(double_double_log<false>(o), 0x1p-66, &result)) return result;
  if (rounds_alike(double_double_log<true>(o), 0x1p-81, &result)) return result;
  return accurate_natural_log(o);
}

// power_with_tail(): the double-double value unrounded, for x > 0 finite and
// not 1, y finite and not 0, and a scale within +-900 (x^y in [2^-900,
// 2^900], so that lo, below 2^-51 hi, stays normal and the scaling is exact).
ZELKORA_POWER_TARGET PowerTail power_tail(double base, double exponent, bool precise) noexcept {
  const std::uint64_t xb = to_bits(base);
  const std::uint64_t ya = to_bits(exponent) & ~kSignBit;
  PowerTail out{0.0, 0.0, 0.0, false};
  if (!(xb - 1 < kInfBits - 1 && ya - 1 < kInfBits - 1 && xb != kOneBits)) return out;
  const Operand x = decompose(xb);
  const Unrounded v = precise ? shared_unrounded_power<true>(x, exponent) : shared_unrounded_power<false>(x, exponent);
  if (v.range != 0 || v.scale < -900 || v.scale > 900) return out;
  const double f = power_of_two(v.scale);
  return {v.hi * f, v.lo * f, v.relative, true};
}

}  // namespace

const Kernel ZELKORA_POWER_KERNEL = {&power_by_path, &natural_log_steps, &power_tail};

}  // namespace zelkora::power_detail
