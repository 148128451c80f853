// Exponential and logarithm in double-double, for the spreadsheet
// functions' powers with fractional exponents: (1 + x)^e as
// e^(e log(1 + x)), each within about 2^-100 relative for the arguments
// these functions meet (|e log(1 + x)| below 2^20), so that a result
// rounded once at the end is the double nearest the exact value but where
// the exact value lies within about 2^-98 of a halfway point. Built from
// double-double operations and natural_log() (power/) alone: the same bits
// on every target.
#pragma once

#include "double_double.hpp"

namespace zelkora::finance::sheet::precise {

using Value = dd::Value;

// e^z; 0 below about -745, infinity above about 709.78.
Value exp(Value z);

// e^z - 1, keeping its relative accuracy near z = 0.
Value expm1(Value z);

// log(1 + x) for x > -1, keeping its relative accuracy near x = 0.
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

}  // namespace zelkora::finance::sheet::precise
