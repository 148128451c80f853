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

// g decreasing on [a, b] with ga = g(a) > 0 > gb = g(b), g(x) in
// double-double (its sign trusted). Secant steps through the last two points, kept inside the
// bracket, which a halving replaces whenever they leave it or the bracket
// has not halved in three steps (by value where its ends are within a
// factor of two, else in the order of the doubles, so that any bracket is
// pinned within a few hundred steps); once a step moves less than 2^-40 of
// its point, the neighbour of the new point on the root's side is tried
// too, which closes the bracket. Ends when a and b are adjacent doubles and
// returns choose(a, ga, b, gb) (a root's nearest double told by the sign of
// g at their midpoint, say), or a double where g is zero; at most 400
// evaluations, after which the end where |g| is smaller.
template <class G, class Choose>
double decreasing_root(G g, double a, dd::Value ga, double b, dd::Value gb, Choose choose) {
  using namespace solve_detail;
  const auto value = [](dd::Value v) { return v.hi + v.lo; };
  // The last two points evaluated, for the secant.
  double x0 = a;
  double x1 = b;
  double g0 = value(ga);
  double g1 = value(gb);
  int slow = 0;
  double width = b - a;
  for (int i = 0; i < 400; ++i) {
    const std::int64_t ia = ordered(a);
    const std::int64_t ib = ordered(b);
    if (ib - ia <= 1) break;
    double c = std::nan("");
    if (slow < 3 && std::isfinite(g0) && std::isfinite(g1) && g0 != g1) c = x1 - g1 * (x1 - x0) / (g1 - g0);
    // A secant step onto an end of the bracket (or just past it) means the
    // root is next to that end: try the neighbour inside.
    if (c <= a && c >= a - (b - a)) c = from_ordered(ia + 1);
    if (c >= b && c <= b + (b - a)) c = from_ordered(ib - 1);
    if (!(c > a && c < b)) {
      const bool close = (a > 0 && b <= 2 * a) || (b < 0 && a >= 2 * b);
      c = close ? a + 0.5 * (b - a) : from_ordered(ia + (ib - ia) / 2);
      if (!(c > a && c < b)) c = from_ordered(ia + (ib - ia) / 2);
      slow = 0;
      width = b - a;
    }
    const double step = std::fabs(c - x1);
    dd::Value gc = g(c);
    int s = sign_of(gc);
    if (s == 0) return c;
    x0 = x1;
    g0 = g1;
    x1 = c;
    g1 = value(gc);
    if (step < 0x1p-40 * std::fabs(c)) {
      const double n = from_ordered(ordered(c) + (s > 0 ? 1 : -1));
      if (n > a && n < b) {
        if (s > 0) {
          a = c;
          ga = gc;
        } else {
          b = c;
          gb = gc;
        }
        c = n;
        gc = g(n);
        s = sign_of(gc);
        if (s == 0) return c;
      }
    }
    if (s > 0) {
      a = c;
      ga = gc;
    } else {
      b = c;
      gb = gc;
    }
    if (b - a > 0.5 * width) {
      ++slow;
    } else {
      slow = 0;
      width = b - a;
    }
  }
  if (ordered(b) - ordered(a) <= 1) return choose(a, ga, b, gb);
  const double da = std::fabs(value(ga));
  const double db = std::fabs(value(gb));
  return !(da > db) ? (std::isnan(da) ? b : a) : b;
}

// The same, of adjacent a and b the one where |g| is smaller (the exact root
// is within half an ulp of it where g is near linear over one ulp).
template <class G>
double decreasing_root(G g, double a, dd::Value ga, double b, dd::Value gb) {
  return decreasing_root(g, a, ga, b, gb, [](double x, dd::Value gx, double y, dd::Value gy) {
    const double dx = std::fabs(gx.hi + gx.lo);
    const double dy = std::fabs(gy.hi + gy.lo);
    return !(dx > dy) ? (std::isnan(dx) ? y : x) : y;
  });
}

}  // namespace zelkora::finance::sheet
