// The root of a decreasing function of a double, pinned to adjacent doubles.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "double_double.hpp"

namespace zelkora::finance::sheet {

namespace solve_detail {
inline std::int64_t ordered(double x) {
  std::int64_t i;
  std::memcpy(&i, &x, sizeof i);
  return i < 0 ? -(i & 0x7fffffffffffffff) : i;
}
inline double from_ordered(std::int64_t i) {
  const std::int64_t bits = i < 0 ? ((-i) | static_cast<std::int64_t>(0x8000000000000000ULL)) : i;
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}
// The sign of a double-double; NaN (what an overflowing price becomes at
// the low end of a bracket) counts as positive.
inline int sign_of(dd::Value v) {
  if (std::isnan(v.hi) || std::isnan(v.lo)) return 1;
  const double s = v.hi != 0.0 ? v.hi : v.lo;
  return (s > 0.0) - (s < 0.0);
}
}  // namespace solve_detail

// g decreasing on [a, b] with g(a) > 0 > g(b), g(x) in double-double (its
// sign trusted). Regula falsi with the Illinois correction, falling back to
// halving the bracket in the order of the doubles (so at most 64 halvings
// pin any bracket), until a and b are adjacent doubles; returns the one
// where |g| is smaller (where the exact root is within half an ulp, given
// g's sign is right at both and g is near linear over one ulp), or a double
// where g is zero. At most 400 evaluations.
template <class G>
double decreasing_root(G g, double a, double b) {
  using namespace solve_detail;
  dd::Value ga = g(a);
  dd::Value gb = g(b);
  double fa = ga.hi;
  double fb = gb.hi;
  int side = 0;
  int stalls = 0;
  for (int i = 0; i < 400; ++i) {
    const std::int64_t ia = ordered(a);
    const std::int64_t ib = ordered(b);
    if (ib - ia <= 1) break;
    double c = std::nan("");
    if (stalls < 2 && std::isfinite(fa) && std::isfinite(fb) && fa != fb) c = a + fa * (b - a) / (fa - fb);
    if (!(c > a && c < b)) {
      c = from_ordered(ia + (ib - ia) / 2);
      stalls = 0;
    }
    const dd::Value gc = g(c);
    const int s = sign_of(gc);
    const double width = b - a;
    if (s == 0) return c;
    if (s > 0) {
      a = c;
      ga = gc;
      fa = gc.hi;
      if (side == 1) fb *= 0.5;
      side = 1;
    } else {
      b = c;
      gb = gc;
      fb = gc.hi;
      if (side == -1) fa *= 0.5;
      side = -1;
    }
    stalls = (b - a) > 0.5 * width ? stalls + 1 : 0;
  }
  const double da = std::fabs(ga.hi + ga.lo);
  const double db = std::fabs(gb.hi + gb.lo);
  return !(da > db) ? (std::isnan(da) ? b : a) : b;
}

}  // namespace zelkora::finance::sheet
