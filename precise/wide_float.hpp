// Wide binary floating point in ball arithmetic, for the rare inputs where a
// double-double evaluation cannot decide the rounding of a result.
//
// A Ball is a midpoint, a binary float of 2 .. kMaxLimbs 32-bit limbs (64 to
// 2,048 bits) with a 64-bit exponent, and a radius, an upper bound on the
// distance from the midpoint to the exact value. Every operation returns a
// ball that contains the exact result of the operation applied to any values
// of its operands' balls: the midpoint is the exact result truncated to the
// operands' precision, and the radius grows by the truncation (zero when
// nothing was cut off: sums and products of doubles stay exact, so an exact
// zero or an exact tie is recognised as such). The radius is kept as a double
// and an exponent of its own, rounded upward at each step.
//
// The exponent range is that of a 64-bit integer, so (1 + r)^n, pv * t and
// the like never overflow or underflow inside; only the final rounding to a
// double does (round_to_double: to nearest, ties to even, subnormals,
// overflow to infinity and underflow to zero included).
//
// No allocation: every value lives on the caller's stack (a Ball is about
// 280 bytes, a call of the closed forms under 24 KiB of stack); nothing but the C library; the same bits on every
// target (32-bit limbs and 64-bit products, no __int128). Used by the closed forms (finance/annuity_forms.cpp) and open
// to every other formula that needs a rounding decided: evaluate at 4 limbs, and while round_to_double() says
// undecided, again with twice as many.
//
// A Ball whose `valid` is false is indeterminate (a division by a ball that
// contains zero, the exponential of an argument above 2^50): every
// operation propagates it, and round_to_double() never decides it.
#pragma once

#include <cstdint>

namespace zelkora::wide {

// The widest precision, in 32-bit limbs: 2,048 bits.
constexpr int kMaxLimbs = 64;

// +-0.limb[limbs-1] limb[limbs-2] ... limb[0] (base 2^32) * 2^exponent, the
// top limb's top bit set (so the magnitude lies in [2^(exponent-1),
// 2^exponent)), or zero.
struct Float {
  int limbs;
  bool negative;
  bool zero;
  std::int64_t exponent;
  std::uint32_t limb[kMaxLimbs];
};

// An upper bound m * 2^e, m in [1/2, 1), or zero (m == 0).
struct Mag {
  double m;
  std::int64_t e;
};

struct Ball {
  Float mid;
  Mag rad;
  bool valid;
};

// Exact balls (radius zero).
Ball from_double(double x, int limbs);
Ball from_int(std::int64_t k, int limbs);

// Each result contains every result of the operation on members of the
// operands' balls. The operands must have the same precision.
Ball add(const Ball &a, const Ball &b);
Ball sub(const Ball &a, const Ball &b);
Ball mul(const Ball &a, const Ball &b);
Ball div(const Ball &a, const Ball &b);  // invalid where b contains zero
Ball div_small(const Ball &a, std::uint32_t d);
Ball scale(const Ball &a, std::int64_t k);  // a * 2^k, exact
Ball negate(const Ball &a);

// e^y, e^y - 1 (relative accuracy kept near 0) and log(1 + q) (q above -1,
// relative accuracy kept near 0; invalid where the ball reaches -1). For y
// below -2^50, e^y is returned as the ball [-2^-2^50, 2^-2^50] around 0; for
// y above 2^50 it is invalid (no 64-bit exponent holds it).
Ball exp(const Ball &y);
Ball expm1(const Ball &y);
Ball log1p(const Ball &q);

// 1 or -1 if every member of the ball has that sign, 0 if the ball is an
// exact zero, 2 if it contains zero and something else (undecided).
int sign(const Ball &x);
bool is_exact_zero(const Ball &x);

struct Rounded {
  bool decided;
  double value;
};

// The double nearest every member of the ball, ties to even, overflow to an
// infinity and underflow to a zero of the member's sign: decided when all of
// the ball rounds to the same double. A ball around zero that lies within
// half the smallest subnormal rounds to a zero of sign zero_sign (+1 or -1,
// a sign known apart from the ball: a product of positive factors, say);
// zero_sign == 0 leaves such a ball undecided unless it is an exact zero,
// which gives +0.
Rounded round_to_double(const Ball &x, int zero_sign);

// main + tail rounded to the nearest double where main is exact and lies
// exactly halfway between two doubles, and tail (far smaller than their
// gap: a ball of main + tail that round_to_double cannot decide) has the
// sign `direction` (+1 or -1, known apart from any ball: an infinitesimal
// term's, say): the double on tail's side. Undecided otherwise.
Rounded round_tie_to_double(const Ball &main, int direction);

// The midpoint rounded to nearest, for a ball still undecided at kMaxLimbs.
double midpoint_to_double(const Ball &x);

}  // namespace zelkora::wide
