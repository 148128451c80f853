// The double-double terms the spreadsheet functions' closed forms are written
// in: exact products and quotients of doubles, and the powers with
// fractional exponents, (1 + x)^e as e^(e ln(1 + x)). The exponential and
// logarithm are precise/elementary.hpp's (plain, not fused: the same bits
// everywhere), wrapped once here so that the functions that call them from
// many places inline them only once; their bounds are stated there.
#pragma once

#include "double_double.hpp"
#include "rounding.hpp"

namespace zelkora::finance::sheet::terms {

using Value = dd::Value;

// e^z, e^z - 1 and ln(1 + x), as dd::exp, dd::expm1 and dd::log1p.
Value exp(Value z);
Value expm1(Value z);
Value log1p(Value x);

// (1 + x)^e and (1 + x)^e - 1, x > -1.
Value growth(Value x, Value e);
Value growth_minus_one(Value x, Value e);

// Products and quotients of doubles kept exact to double-double.
inline Value of(double a) { return {a, 0.0}; }
inline Value times(double a, double b) { return dd::two_prod(a, b); }
inline Value over(double a, double b) { return dd::div(Value{a, 0.0}, b); }
inline Value sum(Value a, Value b) { return dd::add(a, b); }
inline Value difference(Value a, Value b) { return dd::add(a, dd::negate(b)); }
inline double rounded(Value v) { return v.hi + v.lo; }

// How much log1p magnifies a relative error of its argument c, |c| / ((1 +
// c) |log1p(c)|): at most 1 for c >= 0, growing as c nears -1; with room
// for its own roundings (infinite at c = -1: no bound, so the balls).
double log1p_condition(double c);

// x^n in balls for a whole n >= 0, by squaring (exact while it fits).
wide::Ball whole_power(wide::Ball x, double n, int limbs);

// The double nearest an exact value that v approximates within rel |v|
// (rel covering the evaluation's error, with room): v.hi where every value
// within the bound rounds to it, else from ball_of(limbs) (a wide ball of
// the exact value, held as one quotient where it is rational, so that an
// exact tie between doubles rounds to even) at growing precision.
template <class BallOf>
double nearest(Value v, double rel, BallOf ball_of) {
  if (dd::rounds_to_hi(v, rel * (v.hi < 0.0 ? -v.hi : v.hi))) return v.hi;
  return dd::nearest_of_balls([&](int limbs, bool *) { return ball_of(limbs); });
}

}  // namespace zelkora::finance::sheet::terms
