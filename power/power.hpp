// x ^ y for the formulas.
#pragma once

#include <cstddef>

namespace zelkora {

// base raised to the power exponent, correctly rounded: the double nearest to
// the exact value, ties to even, subnormal results and overflow to infinity
// included, with the special values of C99 Annex F (x^0 = 1 and 1^y = 1 for
// any x and y, NaN included; a negative base with a finite non-integer
// exponent gives a NaN; and so on). The same bits on every target: it uses
// only IEEE additions, subtractions and multiplications of doubles and
// integer arithmetic, never the C library's pow, log or exp. Any NaN it
// returns is the default quiet NaN, positive.
double power(double base, double exponent) noexcept;

// result[i] = power(base[i], exponent[i]) for i in 0 .. n - 1: the same bits
// as the scalar power for every element, the common cases handled many at a
// time. result may be base or exponent (the same array), never overlap them
// otherwise.
void power_array(const double *base, const double *exponent, double *result, std::size_t n) noexcept;

// x^y before its rounding, for formulas that go on computing with it: a
// double-double hi + lo whose relative error is below `relative` (|x^y -
// (hi + lo)| <= relative |hi|), from the power's own fast double-double
// step (relative below |y ln x| 2^-67 + 1.5 2^-78; with precise set, its
// precise step: |y ln x| 2^-82 + 2^-87, proven as the power's, see
// docs/power.md). valid is false, and nothing else set, unless x > 0 is
// finite and not 1, y is finite and not 0, and x^y lies within
// [2^-900, 2^900]. The same bits on every target, as power() gives.
struct PowerTail {
  double hi;
  double lo;
  double relative;
  bool valid;
};
PowerTail power_with_tail(double base, double exponent, bool precise) noexcept;

// The natural logarithm, correctly rounded (ties to even), the same bits on
// every target, never the C library's log: +0 for 1, a NaN (the default
// quiet NaN) for x < 0 or NaN, -inf for +-0, +inf for +inf.
double natural_log(double x) noexcept;

// Which of power()'s steps decides its result, for measurements: the fast
// path (special values included), the same in higher precision, the
// recognition of results that are doubles or midpoints between two, or the
// slow accurate path.
enum class PowerPath { kFast, kPrecise, kExact, kAccurate };
PowerPath power_path(double base, double exponent) noexcept;

}  // namespace zelkora
