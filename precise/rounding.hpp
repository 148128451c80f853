// Deciding the rounding of a value known only within a bound: first from a
// double-double and its error bound, then, where that cannot tell, from
// wide balls of growing precision (wide_float.hpp).
#pragma once

#include <cmath>

#include "double_double.hpp"
#include "wide_float.hpp"

namespace zelkora::dd {

// Whether every value within `bound` of hi + lo rounds to hi: |lo| + bound
// below half the gap from hi to its neighbours (the smaller gap, below, at a
// power of two). Only for |hi| in [2^-960, 2^1000], where that gap is
// 2^-52 |hi| or more; bound must cover the evaluation's error and is
// computed with room for its own roundings (the 1 - 2^-40).
inline bool rounds_to_hi(Value r, double bound) {
  const double a = std::fabs(r.hi);
  if (!(a >= 0x1p-960 && a <= 0x1p1000)) {
    return false;
  }
  int e = 0;
  const double m = std::frexp(a, &e);  // a = m 2^e, m in [1/2, 1)
  const double gap = std::ldexp(m == 0.5 ? 0.5 : 1.0, e - 53);
  return std::fabs(r.lo) + bound < 0.5 * gap * (1.0 - 0x1p-40);
}

// The double nearest the value that ball_of(limbs, &sure) encloses, ties to
// even: at 4, 8, ... wide::kMaxLimbs limbs until the ball rounds to one
// double. A ball_of that met a comparison its balls could not decide takes
// it as an equality and sets sure to false: its answer is taken only at the
// widest precision (where such a comparison is an exact equality but for
// values within 2^-2000 or so of each other). Undecided at the widest, the
// midpoint's rounding.
template <class BallOf>
double nearest_of_balls(BallOf ball_of) {
  for (int limbs = 4;; limbs *= 2) {
    bool sure = true;
    const wide::Ball b = ball_of(limbs, &sure);
    const wide::Rounded r = wide::round_to_double(b, 0);
    if (r.decided && (sure || limbs >= wide::kMaxLimbs)) return r.value;
    if (limbs >= wide::kMaxLimbs) return wide::midpoint_to_double(b);
  }
}

}  // namespace zelkora::dd
