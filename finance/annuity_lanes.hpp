// fv, pv and pmt several elements at a time: the fast path of
// annuity_forms.cpp (the power's own unrounded pair, then the formula in
// double-double, then the rounding test) over lanes. Included once by each
// of finance/annuity_array_avx512.cpp (eight lanes), annuity_array_avx2.cpp
// (four) and annuity_array_neon.cpp (two), each defining before it:
//
//   ZELKORA_LANES_TARGET  an attribute for every function here (x86-64:
//                         the target's instruction sets)
//   kWidth                the number of lanes
//   V, M                  a vector of kWidth doubles, a vector of lane masks
//   splat(d), plus, minus, times, over (a / b), times_minus(a, b, c)
//                         (a b - c rounded once), negated, magnitude, larger
//                         (the maximum), at_most (<=), at_least (>=),
//                         above (>), same (==), both, either (of masks),
//                         binade(a) (the power of two at or below |a|, for a
//                         normal a), lane_bits(m) (bit k for lane k)
//   load(p, stride), store(p, v)
//   choose(m, a, b)       a in the lanes of m, b in the others
//   power_pair(base, n, &hi, &lo, &relative, &taken): the power's fast step
//                         (power/power_lanes_*.hpp), hi + lo scaled to the
//                         value of base ^ n, within relative |hi| of it, in
//                         the lanes of taken
//
// Every result is correctly rounded: a lane's value is returned only where
// every value within its proven error bound rounds to it; every other lane
// goes to the scalar function (fv, pv, pmt of annuity_forms.hpp, which
// decide every case). Both being the nearest double, the array form has the
// scalar function's bits whatever the lanes and the processor.
//
// ==== The error analysis ==================================================
//
// u = 2^-53. The lanes take an element only where rate, nper and both
// amounts are 0 or of a magnitude in [2^-200, 2^200], rate > -1, rate and
// nper not 0; 1 + rate = b + l exactly (2Sum), b a normal double other
// than 1; |z| <= 2^-30 for z = nper (l / b) as below; t in [2^-93, 2^93];
// u_t = t - 1 not 0. There every value, and every low part, lies within
// [2^-960, 2^1000] (amounts to 2^200, t to 2^93, B = pmt c / rate to 2^401,
// |u_t| >= |nper log b| / 2 >= 2^-255), so the double-double operations
// keep the bounds of precise/double_double.hpp (add 3 u^2, add of a double
// 2 u^2, mul 7 u^2, mul by a double 2 u^2, div 15 u^2, div by a double
// 3.5 u^2). Their exact products come from the fused multiply-add here and
// from Dekker's product in some scalar builds: both give the exact pair,
// so t, u_t and each result are the scalar fast path's, value for value;
// only the bounds tested are the lanes' own (tighter, below).
//
// t = (1 + rate)^nper = b^nper (1 + l / b)^nper = P e^z',
// z' = nper log1p(l / b):
//   - P = b^nper from the power's fast step, within eP = |y| 2^-67 +
//     1.5 2^-78 relative, y = nper ln b (power/power_steps.hpp's proof,
//     which the lanes share operation for operation);
//   - e^z' as 1 + z + z^2 / 2, z = nper (l / b) in double: l / b and z each
//     rounded (2^-53 |z| each), z' - nper (l / b) below |z| 2^-54 (|l / b|
//     <= 2^-53), z + z^2 / 2 rounded (2^-53 |z| (1 + 2^-30)), the series cut
//     after z^2 (|z|^3 / 6 (1 + 2^-29)): within ec = |z| 2^-50 + |z|^3, more
//     than twice |z| 2^-50.8 + |z|^3 / 6;
//   - the product (7 u^2 < 2^-103.1): t within et = (eP + ec)(1 + 2^-40) +
//     2^-103 relative;
//   - u_t = t - 1 (an add of a double, 2 u^2): within eu = et |t / u_t|
//     (1 + 2^-40) + 2^-104 relative, |t / u_t| from the leading doubles
//     (each within 2^-52 of its value, inside the 2^-40).
// These are the steps and the constants of annuity_forms.cpp's
// power_growth, checked by finance/proofs/annuity_bounds.sollya
// (annuity_power_growth, for eP <= 2^-60 and ec <= 2^-70: here |y| <= 64.5
// and |z| <= 2^-30 give eP <= 2^-61 and ec <= 2^-80). The lanes also
// require max(et, eu) <= 2^-40.
//
// The formulas, with c = 1 + rate when exact as a pair and B = pmt c /
// rate (a mul by a double, 2 u^2, and a div by one, 3.5 u^2: B within
// 5.5 u^2 + u^4), each error written as the exact value's terms times
// factors (1 + d), |d| below the bound given:
//   fv  = -(pv t + B u_t): pv t from t (et) and a mul by a double (2 u^2),
//         B u_t from B, u_t (eu) and a mul (7 u^2), the sum (3 u^2 +
//         13 u^3) of the result: |error| <= (m + 15.5 u^2)(1 + 2^-80) S,
//         m = max(et, eu), S = |pv t| + |B u_t|. The exact terms from the
//         leading doubles of the computed ones: S <= S' (1 + 2^-52) / (1 -
//         m - 16 u^2), S' = |first.hi| + |second.hi|. Tested:
//         (1 + 2^-29)(m + 2^-101) S'.
//   pv  = -(fv + B u_t) / t is fv's value for -nper and -pmt: with t' =
//         1 / t and u_t' = t' - 1 = -u_t / t, fv(rate, -nper, -pmt, fv) =
//         -(fv t' - B u_t') = -(fv + B u_t) / t. Negations are exact, and
//         the exact values are equal, so the lanes evaluate that fv (no
//         division by t), with fv's bound, and return its rounding.
//   pmt = -(fv + pv t) rate / (c u_t): pv t within et + 2 u^2, the add of
//         fv (2 u^2), the mul by rate (2 u^2), c u_t within eu + 7 u^2
//         (exactly u_t where when = 0), the quotient (17 u^2 + 64 u^3,
//         below): |error| <= |rate| (|fv| + |pv t|) / |c u_t| (et + eu +
//         30 u^2)(1 + 2^-39),
//         S <= S' (1 + et + eu + 2^-50), S' = (|first.hi| + |fv|) |rate| /
//         |c.hi u.hi|. Tested: (1 + 2^-29)(et + eu + 2^-100) S'.
// The tested bounds are evaluated in double, half a dozen roundings of
// 2^-53 each (1 - 2^-50.4 at worst), inside the room between (1 + 2^-29)
// and the factors above. finance/proofs/annuity_lanes_bounds.sollya checks
// both compositions for every et, eu up to 2^-40 (annuity_lanes_fv,
// annuity_lanes_pmt). Each bound is
// relative to the terms' sum, not to the result: where the terms cancel,
// the bound stays and the test fails, and the scalar function decides.
//
// The rounding test is precise/rounding.hpp's rounds_to_hi: |hi| in
// [2^-960, 2^1000], and |lo| + bound below half the gap from hi to its
// nearer neighbour (2^-53 of hi's binade, half that where hi is a power of
// two, whose neighbour below is nearer), times 1 - 2^-40 for the rounding
// of the sum. Then every value within the bound of hi + lo rounds to hi.

#include <cstddef>

namespace zelkora::finance::annuity::lanes {
namespace {

struct Pair {
  V hi;
  V lo;
};

// precise/double_double.hpp's operations, lane by lane, in the same order.
ZELKORA_LANES_TARGET inline Pair fast_two_sum(V a, V b) {
  const V s = plus(a, b);
  const V z = minus(s, a);
  return {s, minus(b, z)};
}
ZELKORA_LANES_TARGET inline Pair two_sum(V a, V b) {
  const V s = plus(a, b);
  const V a1 = minus(s, b);
  const V b1 = minus(s, a1);
  return {s, plus(minus(a, a1), minus(b, b1))};
}
ZELKORA_LANES_TARGET inline Pair two_prod(V a, V b) {
  const V p = times(a, b);
  return {p, times_minus(a, b, p)};
}
ZELKORA_LANES_TARGET inline Pair add(Pair x, Pair y) {
  const Pair s = two_sum(x.hi, y.hi);
  const Pair t = two_sum(x.lo, y.lo);
  const Pair v = fast_two_sum(s.hi, plus(s.lo, t.hi));
  return fast_two_sum(v.hi, plus(t.lo, v.lo));
}
ZELKORA_LANES_TARGET inline Pair add(Pair x, V b) {
  const Pair s = two_sum(x.hi, b);
  return fast_two_sum(s.hi, plus(x.lo, s.lo));
}
ZELKORA_LANES_TARGET inline Pair mul(Pair x, V b) {
  const Pair c = two_prod(x.hi, b);
  return fast_two_sum(c.hi, plus(c.lo, times(x.lo, b)));
}
ZELKORA_LANES_TARGET inline Pair mul(Pair x, Pair y) {
  const Pair c = two_prod(x.hi, y.hi);
  const V t = plus(times(x.hi, y.lo), times(x.lo, y.hi));
  return fast_two_sum(c.hi, plus(c.lo, t));
}
ZELKORA_LANES_TARGET inline Pair div(Pair x, V b) {
  const V q = over(x.hi, b);
  const Pair p = two_prod(q, b);
  const V r = plus(minus(minus(x.hi, p.hi), p.lo), x.lo);
  return fast_two_sum(q, over(r, b));
}
ZELKORA_LANES_TARGET inline Pair div(Pair x, Pair y) {
  const V q = over(x.hi, y.hi);
  const Pair r = add(x, mul(y, negated(q)));
  return fast_two_sum(q, over(r.hi, y.hi));
}
ZELKORA_LANES_TARGET inline Pair negate(Pair x) { return {negated(x.hi), negated(x.lo)}; }

// x / y for normalised pairs (|x.lo| <= u |x.hi|, |y.lo| <= u |y.hi|),
// within 17 u^2 + 64 u^3 relative, in a dozen operations where div takes
// thirty: q = x.hi / y.hi within u of x.hi / y.hi; q y.hi = p.hi + p.lo
// exactly (the fused product); x.hi - p.hi exact (Sterbenz: p.hi is within
// 2.0001 u of x.hi) and below 2.0001 u |x.hi|, as x.lo - p.lo is; the
// remainder R = x - q y = (x.hi - p.hi) + (x.lo - p.lo) - q y.lo, at most
// 3.0001 u |x.hi|, is evaluated with four roundings, each u times what it
// rounds: 2, 4, 1 and 3 u^2 |x.hi| (the difference of the low parts, its
// sum with the exact difference, q y.lo, the last difference), so within
// 10.001 u^2 |x.hi|. The
// correction R / y.hi, rounded: off from R / y by |R y.lo / (y y.hi)| <=
// 3.0001 u^2 |x.hi / y.hi| and by its rounding, 3.0001 u^2 |x.hi / y.hi|.
// So the sum q + R / y.hi (exact as a pair: |R / y.hi| <= 3.1 u |q|) is
// within 16.001 u^2 |x.hi / y.hi| <= 16.001 u^2 |x / y| (1 + u)/(1 - u).
ZELKORA_LANES_TARGET inline Pair quotient(Pair x, Pair y) {
  const V q = over(x.hi, y.hi);
  const Pair p = two_prod(q, y.hi);
  const V remainder = minus(plus(minus(x.hi, p.hi), minus(x.lo, p.lo)), times(q, y.lo));
  return fast_two_sum(q, over(remainder, y.hi));
}

// 0, or a magnitude in [2^-200, 2^200] (false for NaN and infinities).
ZELKORA_LANES_TARGET inline M moderate(V x) {
  const V a = magnitude(x);
  return either(same(a, splat(0.0)), both(at_least(a, splat(0x1p-200)), at_most(a, splat(0x1p200))));
}

// rounds_to_hi of precise/rounding.hpp, lane by lane.
ZELKORA_LANES_TARGET inline M rounds_to_hi(Pair r, V bound) {
  const V a = magnitude(r.hi);
  const V low = binade(a);  // 2^E <= a < 2^(E + 1)
  // Half the gap, times 1 - 2^-40 (exactly): 2^(E - 53), 2^(E - 54) where a = 2^E.
  const V half_gap =
      times(low, choose(same(a, low), splat(0x1p-54 * (1.0 - 0x1p-40)), splat(0x1p-53 * (1.0 - 0x1p-40))));
  const M in_range = both(at_least(a, splat(0x1p-960)), at_most(a, splat(0x1p1000)));
  return both(in_range, above(half_gap, plus(magnitude(r.lo), bound)));
}

// t = (1 + rate)^nper and u = t - 1, with et and eu, their relative error
// bounds; ok clears the lanes outside the domain above.
struct Growth {
  Pair t;
  Pair u;
  V et;
  V eu;
};

ZELKORA_LANES_TARGET inline Growth growth(V rate, V n, M *ok) {
  const Pair base = two_sum(splat(1.0), rate);
  Pair p;
  V relative;
  M taken;
  power_pair(base.hi, n, &p.hi, &p.lo, &relative, &taken);
  const V z = times(n, over(base.lo, base.hi));
  const V az = magnitude(z);
  const Pair factor = fast_two_sum(splat(1.0), plus(z, times(times(splat(0.5), z), z)));
  Growth g;
  g.t = mul(p, factor);
  const V at = magnitude(g.t.hi);
  g.u = add(g.t, splat(-1.0));
  const V au = magnitude(g.u.hi);
  *ok = both(both(*ok, taken), both(at_most(az, splat(0x1p-30)), above(au, splat(0.0))));
  *ok = both(*ok, both(at_least(at, splat(0x1p-93)), at_most(at, splat(0x1p93))));
  const V ec = plus(times(az, splat(0x1p-50)), times(times(az, az), az));
  const V et = plus(times(plus(relative, ec), splat(1.0 + 0x1p-40)), splat(0x1p-103));
  const V eu = plus(times(times(et, over(at, au)), splat(1.0 + 0x1p-40)), splat(0x1p-104));
  *ok = both(*ok, at_most(larger(et, eu), splat(0x1p-40)));
  g.et = et;
  g.eu = eu;
  return g;
}

// kWidth results of fv (x pmt, y pv), pv (x pmt, y fv) or pmt (x pv, y fv);
// *decided has bit k set where lane k passed its rounding test (the others
// hold anything).
template <ArrayForm kForm, bool kBegin>
ZELKORA_LANES_TARGET inline V closed_form(V rate, V n, V x, V y, int *decided) {
  if constexpr (kForm == ArrayForm::kPv) {
    // pv(rate, nper, pmt, fv) = fv(rate, -nper, -pmt, fv), exactly (see above).
    return closed_form<ArrayForm::kFv, kBegin>(rate, negated(n), negated(x), y, decided);
  }
  M ok = both(both(moderate(rate), moderate(n)), both(moderate(x), moderate(y)));
  ok = both(ok, both(above(rate, splat(-1.0)), above(magnitude(rate), splat(0.0))));
  ok = both(ok, above(magnitude(n), splat(0.0)));
  const Growth g = growth(rate, n, &ok);
  // c = 1 + rate when, exact as a pair; for when = 0 the products by c are
  // the operands themselves, as double_double.hpp's give them.
  const Pair c = kBegin ? two_sum(splat(1.0), rate) : Pair{splat(1.0), splat(0.0)};
  constexpr double kRoom = 1.0 + 0x1p-29;
  Pair r;
  V bound;
  if constexpr (kForm == ArrayForm::kFv) {
    const Pair pc = kBegin ? mul(c, x) : Pair{x, splat(0.0)};
    const Pair b = div(pc, rate);
    const Pair first = mul(g.t, y);
    const Pair second = mul(b, g.u);
    r = negate(add(first, second));
    const V m = plus(larger(g.et, g.eu), splat(0x1p-101));
    bound = times(times(splat(kRoom), m), plus(magnitude(first.hi), magnitude(second.hi)));
  } else {
    const Pair first = mul(g.t, x);
    const Pair numerator = mul(add(first, y), negated(rate));
    const Pair cu = kBegin ? mul(c, g.u) : g.u;
    r = quotient(numerator, cu);
    const V cu_hi = kBegin ? times(c.hi, g.u.hi) : g.u.hi;
    const V e = plus(plus(g.et, g.eu), splat(0x1p-100));
    bound = times(times(splat(kRoom), e),
                  over(times(plus(magnitude(first.hi), magnitude(y)), magnitude(rate)), magnitude(cu_hi)));
  }
  *decided = lane_bits(both(ok, rounds_to_hi(r, bound)));
  return r.hi;
}

using Scalar = double (*)(double, double, double, double, int, Path *);

// out[i] = f(...) over whole groups of kWidth lanes, each lane that the
// lanes do not decide (and every element past the last whole group) by the
// scalar function; returns how many went to it.
template <ArrayForm kForm, bool kBegin>
ZELKORA_LANES_TARGET std::size_t over_lanes(std::size_t n, const double *rate, std::ptrdiff_t rate_stride,
                                            const double *nper, std::ptrdiff_t nper_stride, const double *x,
                                            std::ptrdiff_t x_stride, const double *y, std::ptrdiff_t y_stride,
                                            double *out, Scalar scalar) {
  constexpr int kAll = (1 << kWidth) - 1;
  constexpr int kWhen = kBegin ? 1 : 0;
  std::size_t fallbacks = 0;
  std::size_t i = 0;
  for (; i + kWidth <= n; i += kWidth) {
    const auto k = static_cast<std::ptrdiff_t>(i);
    const V r = load(rate + (k * rate_stride), rate_stride);
    const V np = load(nper + (k * nper_stride), nper_stride);
    const V a = load(x + (k * x_stride), x_stride);
    const V b = load(y + (k * y_stride), y_stride);
    int decided = 0;
    const V v = closed_form<kForm, kBegin>(r, np, a, b, &decided);
    if (decided == kAll) {
      store(out + i, v);
      continue;
    }
    // (The inputs kept apart before any result is written: out may be one of them.)
    alignas(32) double lr[kWidth];
    alignas(32) double ln[kWidth];
    alignas(32) double la[kWidth];
    alignas(32) double lb[kWidth];
    alignas(32) double lv[kWidth];
    store(lr, r);
    store(ln, np);
    store(la, a);
    store(lb, b);
    store(lv, v);
    for (int lane = 0; lane < kWidth; ++lane) {
      if ((decided & (1 << lane)) == 0) {
        lv[lane] = scalar(lr[lane], ln[lane], la[lane], lb[lane], kWhen, nullptr);
        ++fallbacks;
      }
    }
    for (int lane = 0; lane < kWidth; ++lane) out[i + static_cast<std::size_t>(lane)] = lv[lane];
  }
  for (; i < n; ++i) {
    const auto k = static_cast<std::ptrdiff_t>(i);
    out[i] = scalar(rate[k * rate_stride], nper[k * nper_stride], x[k * x_stride], y[k * y_stride], kWhen, nullptr);
    ++fallbacks;
  }
  return fallbacks;
}

// The six loops of a target: form and when fixed in each.
template <ArrayForm kForm>
ZELKORA_LANES_TARGET std::size_t over_lanes_of(std::size_t n, const double *rate, std::ptrdiff_t rate_stride,
                                               const double *nper, std::ptrdiff_t nper_stride, const double *x,
                                               std::ptrdiff_t x_stride, const double *y, std::ptrdiff_t y_stride,
                                               int when, double *out, Scalar scalar) {
  return when == 1
             ? over_lanes<kForm, true>(n, rate, rate_stride, nper, nper_stride, x, x_stride, y, y_stride, out, scalar)
             : over_lanes<kForm, false>(n, rate, rate_stride, nper, nper_stride, x, x_stride, y, y_stride, out, scalar);
}

}  // namespace
}  // namespace zelkora::finance::annuity::lanes
