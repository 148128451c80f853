#include "bonds.hpp"

#include <cmath>

#include "arguments.hpp"
#include "day_count.hpp"
#include "power.hpp"
#include "rounding.hpp"
#include "solve.hpp"
#include "terms.hpp"

namespace zelkora::finance::sheet {
namespace {

using terms::Value;

// C = 100 rate / f, exact to double-double (1 / f is a power of two).
Value coupon_of(double rate, int f) { return dd::mul(terms::times(100.0, rate), 1.0 / f); }

// The periodic yield y / f (exact: 1 / f is a power of two) and
// log(1 + y / f), the yield y a double or the midpoint of two (a
// double-double).
struct Discount {
  Value yf;
  Value log_growth;
};
Discount discount_of(Value yld, int f) {
  const Value yf = dd::mul(yld, 1.0 / f);
  return {yf, terms::log1p(yf)};
}

// v^x = e^(-x log(1 + y/f)).
Value discounted(const Discount &d, Value x) { return terms::exp(dd::negate(dd::mul(x, d.log_growth))); }

// The N regular coupons C and the redemption at t1 + 1 .. t1 + N periods:
//   v^t1 (C (v + ... + v^N) + redemption v^N), with v + ... + v^N =
//   (1 - v^N) / (y/f) = -expm1(-N log(1 + y/f)) / (y/f) (N when y = 0).
// v^N = 1 + (v^N - 1) is only as accurate as v^N - 1 in absolute terms
// (within 2^-100.4 of it): where v^N is small, that is far from v^N's own
// size, so *absolute (if given) is set to redemption v^t1 2^-99, what the
// redemption's part may be off by beyond its relative bound.
Value regular_flows(const Discount &d, Value t1, long n, Value c, double redemption, double *absolute = nullptr) {
  const Value nl = dd::mul(d.log_growth, static_cast<double>(n));
  const Value vn_minus_one = terms::expm1(dd::negate(nl));
  const Value vn = dd::add(vn_minus_one, 1.0);
  const Value annuity = d.yf.hi == 0.0 ? terms::of(static_cast<double>(n)) : dd::div(dd::negate(vn_minus_one), d.yf);
  const Value inside = dd::add(dd::mul(c, annuity), dd::mul(vn, redemption));
  const Value discount = discounted(d, t1);
  if (absolute != nullptr) *absolute = redemption * std::fabs(discount.hi) * 0x1p-99;
  return dd::mul(discount, inside);
}

// A regular bond's coupon period at settlement.
struct Regular {
  Coupons coupons;
  PeriodDays days;
};
Regular regular(long s, long m, int f, int b) {
  const Coupons c = coupons(s, m, f);
  return {c, period_days(c.previous, s, c.next, f, b)};
}

// Days from lo to hi within the quasi-period [q0, q1], over its length (a
// whole period counts 1), as a quotient of two doubles (1 / 1 for a whole
// period, 0 / 1 for none).
struct Part {
  double days;
  double length;
};
Part share_part(long lo, long hi, long q0, long q1, int f, int b) {
  if (lo <= q0 && hi >= q1) return {1.0, 1.0};
  if (lo < q0) lo = q0;
  if (hi > q1) hi = q1;
  if (hi <= lo) return {0.0, 1.0};
  return {static_cast<double>(basis_days(lo, hi, b)), period_length(q0, q1, f, b)};
}

// A sum of such quotients held exactly, as one quotient of wide balls
// (products of doubles of a few dozen bits: exact at any precision).
struct Ratio {
  wide::Ball num;
  wide::Ball den;
};
Ratio ratio_of(double num, double den, int limbs) {
  return {wide::from_double(num, limbs), wide::from_double(den, limbs)};
}
Ratio plus(const Ratio &x, const Part &p, int limbs) {
  const Ratio y = ratio_of(p.days, p.length, limbs);
  return {wide::add(wide::mul(x.num, y.den), wide::mul(y.num, x.den)), wide::mul(x.den, y.den)};
}

// A price in double-double and a bound on its distance from the exact
// price (absolute).
struct Priced {
  Value value;
  double bound;
};

// The bound of a price of positive parts (the flows, the accrued coupon and
// pr, `sizes` the sum of their magnitudes) through log1p, exp and expm1 of
// exponents up to `size` in magnitude and `sums` sums of day quotients:
// log1p within 2^-101.9, its products by the periods 2^-101.7, each
// exponential within 2^-100.4 + size 2^-101.7 relative, a sum of k day
// quotients (3 k + 3.5) u^2, the products, quotients and sums some 60 u^2
// more (u = 2^-53); 2^-96 (size + 1) + (3 k + 4) 2^-105 relative to the
// sizes covers them with room of more than a factor 4.
double price_bound(double sizes, double size, double sums) {
  return ((size + 1.0) * 0x1p-96 + (3.0 * sums + 4.0) * 0x1p-105) * sizes;
}

// PRICE in double-double.
Priced price_value(const Regular &r, Value c, Value yld, double redemption, int f) {
  const Value accrued = dd::mul(c, terms::over(r.days.before, r.days.period));
  const Value w = terms::over(r.days.after, r.days.period);
  if (r.coupons.count == 1) {
    const Value denominator = dd::add(dd::mul(w, dd::mul(yld, 1.0 / f)), 1.0);
    const Value flows = dd::div(dd::add(c, redemption), denominator);
    return {terms::difference(flows, accrued), price_bound(std::fabs(flows.hi) + std::fabs(accrued.hi), 0.0, 1.0)};
  }
  const Discount d = discount_of(yld, f);
  double absolute = 0.0;
  const Value flows = regular_flows(d, dd::add(w, -1.0), r.coupons.count, c, redemption, &absolute);
  const double size = std::fabs(d.log_growth.hi) * (static_cast<double>(r.coupons.count) + std::fabs(w.hi));
  return {terms::difference(flows, accrued),
          price_bound(std::fabs(flows.hi) + std::fabs(accrued.hi), size, 1.0) + absolute};
}

namespace w = wide;

// The same in wide balls, for the signs that the double-double price
// cannot tell (near a zero yield, where the price's error, relative to the
// price, outweighs what a yield of 1e-20 moves it).
w::Ball quotient(double a, double b, int limbs) { return w::div(w::from_double(a, limbs), w::from_double(b, limbs)); }
w::Ball ball_of(const Ratio &x) { return w::div(x.num, x.den); }
w::Ball coupon_ball(double rate, int f, int limbs) {
  return w::scale(w::mul(w::from_double(100.0, limbs), w::from_double(rate, limbs)), f == 1 ? 0 : (f == 2 ? -1 : -2));
}

// The periodic yield (y0 + y1) / 2 / f, exact: y0 at a double (y1 = y0),
// the midpoint of two doubles otherwise (not always a double itself).
w::Ball periodic(double y0, double y1, int f, int limbs) {
  return w::scale(w::add(w::from_double(y0, limbs), w::from_double(y1, limbs)), f == 1 ? -1 : (f == 2 ? -2 : -3));
}

// v^t1 (C (1 - v^N) / (y/f) + redemption v^N), v = 1 / (1 + y/f), yf = y/f.
w::Ball regular_flows_ball(const w::Ball &yf, const w::Ball &t1, long n, const w::Ball &c, double redemption,
                           int limbs) {
  const w::Ball log_growth = w::log1p(yf);
  const w::Ball nl = w::negate(w::mul(log_growth, w::from_int(n, limbs)));
  const w::Ball vn_minus_one = w::expm1(nl);
  const w::Ball annuity = w::is_exact_zero(yf) ? w::from_int(n, limbs) : w::div(w::negate(vn_minus_one), yf);
  const w::Ball inside = w::add(w::mul(c, annuity),
                                w::mul(w::add(vn_minus_one, w::from_int(1, limbs)), w::from_double(redemption, limbs)));
  return w::mul(w::exp(w::negate(w::mul(t1, log_growth))), inside);
}

w::Ball price_ball(const Regular &r, double rate, const w::Ball &yf, double redemption, int f, int limbs) {
  const w::Ball c = coupon_ball(rate, f, limbs);
  if (w::is_exact_zero(yf)) {
    // Every flow at its face: ((C N + redemption) E - C A) / E, one
    // quotient, so that an exact tie is one here too.
    const w::Ball e = w::from_double(r.days.period, limbs);
    const w::Ball flows = w::add(w::mul(c, w::from_int(r.coupons.count, limbs)), w::from_double(redemption, limbs));
    return w::div(w::sub(w::mul(flows, e), w::mul(c, w::from_double(r.days.before, limbs))), e);
  }
  const w::Ball accrued = w::mul(c, quotient(r.days.before, r.days.period, limbs));
  const w::Ball wt = quotient(r.days.after, r.days.period, limbs);
  if (r.coupons.count == 1) {
    const w::Ball denominator = w::add(w::mul(wt, yf), w::from_int(1, limbs));
    return w::sub(w::div(w::add(c, w::from_double(redemption, limbs)), denominator), accrued);
  }
  const w::Ball t1 = w::sub(wt, w::from_int(1, limbs));
  return w::sub(regular_flows_ball(yf, t1, r.coupons.count, c, redemption, limbs), accrued);
}

// The regular flows of regular_flows() in plain doubles (power() for the
// powers): only to find where a yield lies, never a result.
double rough_flows(double yld, int f, double t1, long n, double c, double redemption) {
  const double yf = yld * (1.0 / f);
  const double b = 1.0 + yf;
  const double vn = power(b, -static_cast<double>(n));
  const double annuity = yf == 0.0 ? static_cast<double>(n) : (1.0 - vn) / yf;
  return power(b, -t1) * (c * annuity + redemption * vn);
}

// A bracket of the yield where price(y) = pr, price decreasing in y on
// (-f, inf), from 0 outward (doubling above, toward -f below, where the
// price grows without bound and at last overflows); false when there is
// none.
template <class G>
bool bracket(G g, int f, double *low, dd::Value *g_low, double *high, dd::Value *g_high) {
  *low = 0.0;
  *g_low = g(0.0);
  const int at_zero = solve_detail::sign_of(*g_low);
  *high = 0.0;
  *g_high = *g_low;
  if (at_zero == 0) return true;
  if (at_zero > 0) {
    *high = 0.125;
    for (*g_high = g(*high); solve_detail::sign_of(*g_high) > 0; *g_high = g(*high)) {
      if (*high > 0x1p60) return false;
      *low = *high;
      *g_low = *g_high;
      *high *= 2.0;
    }
    return true;
  }
  for (int k = 1;; ++k) {
    *low = -f * (1.0 - std::ldexp(1.0, -k));
    *g_low = g(*low);
    if (solve_detail::sign_of(*g_low) > 0) return true;
    if (k == 10) return false;
    *high = *low;
    *g_high = *g_low;
  }
}

// The yield at which price(y) = pr: first where the rough price (plain
// doubles) says, then, in a bracket of 2^-36 of it around that which the
// double-double price confirms, pinned to adjacent doubles a < b by the
// price's sign; where the rough price misleads (it cancels near a zero
// yield), the whole search in double-double. Each sign is certain: the
// double-double price where it lies farther from pr than its bound, else
// the price in wide balls (ball_at(y/f, limbs)) at growing precision. Of a
// and b, the one nearer the exact root is told by the sign of price - pr at
// their midpoint (the price decreases: positive puts the root above it, so
// b), evaluated there as a double-double (a + half, exact) or a ball; zero
// there is a tie, to even. A sign still undecided at 2,048 bits counts as
// zero: at a double, the root; at a midpoint, a tie.
template <class Price, class Rough, class BallAt>
Result yield_of(Price price_at, Rough rough_at, BallAt ball_at, double pr, int f) {
  // price - pr at (y0 + y1) / 2: y0 = y1 a double, or two adjacent doubles.
  const auto g_between = [&](double y0, double y1) {
    const double half = 0.5 * (y1 - y0);
    if (half * 2.0 == y1 - y0) {  // (half of a subnormal gap is not a double)
      const Priced p = price_at(y0 == y1 ? terms::of(y0) : dd::two_sum(y0, half));
      const Value d = dd::add(p.value, -pr);
      if (!std::isfinite(d.hi) || std::fabs(d.hi) > p.bound + pr * 0x1p-104) return d;
    }
    for (int limbs = 4; limbs <= w::kMaxLimbs; limbs *= 2) {
      const w::Ball b = w::sub(ball_at(periodic(y0, y1, f, limbs), limbs), w::from_double(pr, limbs));
      const int s = w::sign(b);
      if (s == 0) return terms::of(0.0);
      // Once the ball is within 2^-29 of its midpoint, the midpoint: of the
      // sign decided, and close enough for the secant.
      if (s != 2 && (b.rad.m == 0.0 || b.rad.e < b.mid.exponent - 30 || limbs == w::kMaxLimbs)) {
        const double mid = w::midpoint_to_double(b);
        return terms::of(mid != 0.0 ? mid : s * 0x1p-1074);
      }
    }
    return terms::of(0.0);
  };
  const auto g = [&](double y) { return g_between(y, y); };
  const auto nearer = [&](double a, dd::Value, double b, dd::Value) {
    const int s = solve_detail::sign_of(g_between(a, b));
    if (s == 0) return (solve_detail::ordered(a) & 1) == 0 ? a : b;
    return s > 0 ? b : a;
  };
  const auto pin = [&](double a, dd::Value ga, double b, dd::Value gb) {
    return ok(decreasing_root(g, a, ga, b, gb, nearer));
  };
  const auto rough = [&](double y) { return dd::Value{rough_at(y) - pr, 0.0}; };
  double low = 0.0;
  double high = 0.0;
  dd::Value g_low{};
  dd::Value g_high{};
  if (bracket(rough, f, &low, &g_low, &high, &g_high) && low != high) {
    const double guess = decreasing_root(rough, low, g_low, high, g_high);
    const double d = std::fmax(std::fabs(guess), 0x1p-10) * 0x1p-36;
    const double a = guess - d;
    const double b = guess + d;
    const dd::Value ga = g(a);
    const dd::Value gb = g(b);
    if (solve_detail::sign_of(ga) > 0 && solve_detail::sign_of(gb) < 0) return pin(a, ga, b, gb);
  }
  if (!bracket(g, f, &low, &g_low, &high, &g_high)) return num_error();
  if (low == high) return ok(low);
  return pin(low, g_low, high, g_high);
}

// The pieces of an odd first period that do not depend on the yield, in
// double-double (Value) or exactly (Ratio).
template <class Number>
struct OddFirstParts {
  Number odd_coupon;  // sum DC_i / NL_i
  Number accrued;     // sum A_i / NL_i
  Part t1_part;       // DSC / E of the quasi-period holding settlement
  long before;        // and the whole quasi-periods after it, before first_coupon
  long n;             // regular coupons after first_coupon
  long sums;          // quasi-periods summed
};
template <class Number, class Add>
OddFirstParts<Number> odd_first_parts(long s, long m, long issue, long fc, int f, int b, Number zero, Add add) {
  OddFirstParts<Number> o{zero, zero, {0.0, 1.0}, 0, 0, 0};
  const long quasi = -period_index(fc, issue, f);
  for (long i = 1; i <= quasi; ++i) {
    const long q0 = coupon_date(fc, -i, f);
    const long q1 = coupon_date(fc, -i + 1, f);
    o.odd_coupon = add(o.odd_coupon, share_part(issue, q1, q0, q1, f, b));
    o.accrued = add(o.accrued, share_part(issue, s, q0, q1, f, b));
  }
  o.sums = quasi;
  const long js = -period_index(fc, s, f);
  const long q0 = coupon_date(fc, -js, f);
  const long q1 = coupon_date(fc, -js + 1, f);
  const PeriodDays d = period_days(q0, s, q1, f, b);
  o.t1_part = {d.after, d.period};
  o.before = js - 1;
  o.n = coupons(fc, m, f).count;
  return o;
}

struct OddFirst {
  Value odd_coupon;
  Value accrued;
  Value t1;  // periods from settlement to first_coupon
  long n;
  long sums;
};
OddFirst odd_first(long s, long m, long issue, long fc, int f, int b) {
  const OddFirstParts<Value> o = odd_first_parts(s, m, issue, fc, f, b, terms::of(0.0), [](Value x, const Part &p) {
    return dd::add(x, terms::over(p.days, p.length));
  });
  return {o.odd_coupon, o.accrued,
          dd::add(terms::over(o.t1_part.days, o.t1_part.length), static_cast<double>(o.before)), o.n, o.sums};
}

Priced oddf_value(const OddFirst &o, Value c, Value yld, double redemption, int f) {
  const Discount d = discount_of(yld, f);
  const Value first = dd::mul(dd::mul(c, o.odd_coupon), discounted(d, o.t1));
  double absolute = 0.0;
  const Value rest = regular_flows(d, o.t1, o.n, c, redemption, &absolute);
  const Value accrued = dd::mul(c, o.accrued);
  const double size = std::fabs(d.log_growth.hi) * (static_cast<double>(o.n) + std::fabs(o.t1.hi));
  return {terms::difference(dd::add(first, rest), accrued),
          price_bound(std::fabs(first.hi) + std::fabs(rest.hi) + std::fabs(accrued.hi), size,
                      static_cast<double>(o.sums) + 1.0) +
              absolute};
}

w::Ball oddf_ball(long s, long m, long issue, long fc, int f, int b, double rate, const w::Ball &yf, double redemption,
                  int limbs) {
  const OddFirstParts<Ratio> o = odd_first_parts(s, m, issue, fc, f, b, ratio_of(0.0, 1.0, limbs),
                                                 [limbs](const Ratio &x, const Part &p) { return plus(x, p, limbs); });
  const w::Ball c = coupon_ball(rate, f, limbs);
  if (w::is_exact_zero(yf)) {
    // Every flow at its face: C (DC + N) + redemption - C A, one quotient
    // over DC.den A.den, so that an exact tie is one here too.
    const w::Ball flows = w::add(w::mul(c, w::add(o.odd_coupon.num, w::mul(w::from_int(o.n, limbs), o.odd_coupon.den))),
                                 w::mul(w::from_double(redemption, limbs), o.odd_coupon.den));
    return w::div(w::sub(w::mul(flows, o.accrued.den), w::mul(w::mul(c, o.accrued.num), o.odd_coupon.den)),
                  w::mul(o.odd_coupon.den, o.accrued.den));
  }
  const w::Ball t1 = w::add(quotient(o.t1_part.days, o.t1_part.length, limbs), w::from_int(o.before, limbs));
  const w::Ball log_growth = w::log1p(yf);
  const w::Ball first = w::mul(w::mul(c, ball_of(o.odd_coupon)), w::exp(w::negate(w::mul(t1, log_growth))));
  const w::Ball rest = regular_flows_ball(yf, t1, o.n, c, redemption, limbs);
  return w::sub(w::add(first, rest), w::mul(c, ball_of(o.accrued)));
}

// The sums of an odd last period, over its quasi-periods: in double-double
// (Value) or exactly (Ratio).
template <class Number>
struct OddLastSums {
  Number dc;
  Number a;
  Number dsc;
  long periods;
};
template <class Number, class Add>
OddLastSums<Number> odd_last_sums(long s, long m, long last, int f, int b, Number zero, Add add) {
  OddLastSums<Number> o{zero, zero, zero, 0};
  for (long i = 1;; ++i) {
    const long q0 = coupon_date(last, i - 1, f);
    const long q1 = coupon_date(last, i, f);
    o.dc = add(o.dc, share_part(q0, m, q0, q1, f, b));
    o.a = add(o.a, share_part(q0, s, q0, q1, f, b));
    o.dsc = add(o.dsc, share_part(s, m, q0, q1, f, b));
    o.periods = i;
    if (q1 >= m) break;
  }
  return o;
}
using OddLast = OddLastSums<Value>;
OddLast odd_last(long s, long m, long last, int f, int b) {
  return odd_last_sums(s, m, last, f, b, terms::of(0.0),
                       [](Value x, const Part &p) { return dd::add(x, terms::over(p.days, p.length)); });
}
OddLastSums<Ratio> odd_last_exact(long s, long m, long last, int f, int b, int limbs) {
  return odd_last_sums(s, m, last, f, b, ratio_of(0.0, 1.0, limbs),
                       [limbs](const Ratio &x, const Part &p) { return plus(x, p, limbs); });
}

}  // namespace

Result price(double settlement, double maturity, double rate, double yld, double redemption, double frequency,
             double basis) {
  Arguments in;
  const long s = in.date(settlement);
  const long m = in.date(maturity);
  rate = in.number(rate);
  yld = in.number(yld);
  redemption = in.number(redemption);
  const int f = in.frequency(frequency);
  const int b = in.basis(basis);
  in.require(s < m && rate >= 0.0 && yld >= 0.0 && redemption > 0.0);
  if (in.failed()) return fail(in.error());
  // Rounded where the price's bound decides, else in wide balls.
  const Regular r = regular(s, m, f, b);
  const Priced p = price_value(r, coupon_of(rate, f), terms::of(yld), redemption, f);
  if (dd::rounds_to_hi(p.value, p.bound)) return finite_or_num(p.value.hi);
  return finite_or_num(dd::nearest_of_balls(
      [&](int limbs, bool *) { return price_ball(r, rate, periodic(yld, yld, f, limbs), redemption, f, limbs); }));
}

Result yield(double settlement, double maturity, double rate, double pr, double redemption, double frequency,
             double basis) {
  Arguments in;
  const long s = in.date(settlement);
  const long m = in.date(maturity);
  rate = in.number(rate);
  pr = in.number(pr);
  redemption = in.number(redemption);
  const int f = in.frequency(frequency);
  const int b = in.basis(basis);
  in.require(s < m && rate >= 0.0 && pr > 0.0 && redemption > 0.0);
  if (in.failed()) return fail(in.error());
  const Regular r = regular(s, m, f, b);
  const Value c = coupon_of(rate, f);
  if (r.coupons.count == 1) {
    // (redemption + C) / (1 + DSC/E y/f) = pr + C A/E, solved for y; 30/360
    // can leave no days after settlement (DSC = 0), where it divides by zero.
    if (r.days.after == 0.0) return fail(Error::kDivZero);
    const Value accrued = dd::mul(c, terms::over(r.days.before, r.days.period));
    const Value paid = dd::add(accrued, pr);
    const Value gain = terms::difference(dd::add(c, redemption), paid);
    const Value y = dd::div(dd::mul(dd::div(gain, paid), static_cast<double>(f) * r.days.period), r.days.after);
    // As ODDLYIELD's (one quotient of days): within 40 u^2 (T / |gain| + 1)
    // relative, T = C + redemption + C A/E + pr, twice that for room; else
    // the exact quotient ((C + redemption) E - C A - pr E) f E / ((C A + pr E) DSC).
    const double sizes = std::fabs(c.hi) + redemption + std::fabs(accrued.hi) + pr;
    if (dd::rounds_to_hi(y, 40.0 * 0x1p-105 * (sizes / std::fabs(gain.hi) + 1.0) * std::fabs(y.hi))) {
      return finite_or_num(y.hi);
    }
    return finite_or_num(dd::nearest_of_balls([&](int limbs, bool *) {
      const w::Ball coupon = coupon_ball(rate, f, limbs);
      const w::Ball e = w::from_double(r.days.period, limbs);
      const w::Ball ca = w::mul(coupon, w::from_double(r.days.before, limbs));
      const w::Ball paid_e = w::add(ca, w::mul(w::from_double(pr, limbs), e));
      const w::Ball gain_e = w::sub(w::mul(w::add(coupon, w::from_double(redemption, limbs)), e), paid_e);
      return w::div(w::mul(w::mul(gain_e, w::from_int(f, limbs)), e),
                    w::mul(paid_e, w::from_double(r.days.after, limbs)));
    }));
  }
  const double accrued = terms::rounded(dd::mul(c, terms::over(r.days.before, r.days.period)));
  const double w = r.days.after / r.days.period;
  const double coupon = terms::rounded(c);
  return yield_of([&](Value y) { return price_value(r, c, y, redemption, f); },
                  [&](double y) { return rough_flows(y, f, w - 1.0, r.coupons.count, coupon, redemption) - accrued; },
                  [&](const w::Ball &yf, int limbs) { return price_ball(r, rate, yf, redemption, f, limbs); }, pr, f);
}

// Macaulay's duration, divided by 1 + yld/f when modified.
static Result duration_of(double settlement, double maturity, double coupon, double yld, double frequency, double basis,
                          bool modified) {
  Arguments in;
  const long s = in.date(settlement);
  const long m = in.date(maturity);
  coupon = in.number(coupon);
  yld = in.number(yld);
  const int f = in.frequency(frequency);
  const int b = in.basis(basis);
  in.require(s < m && coupon >= 0.0 && yld >= 0.0);
  if (in.failed()) return fail(in.error());
  const Regular r = regular(s, m, f, b);
  const Value w = terms::over(r.days.after, r.days.period);
  const Value growth = dd::two_sum(1.0, yld * (1.0 / f));
  const Value v = dd::div(terms::of(1.0), growth);
  // S0 = sum of v^j, S1 = sum of j v^j, j = 0 .. N - 1; p ends as v^(N-1).
  Value s0 = terms::of(0.0);
  Value s1 = terms::of(0.0);
  Value p = terms::of(1.0);
  for (long j = 0; j < r.coupons.count; ++j) {
    if (j > 0) p = dd::mul(p, v);
    s0 = dd::add(s0, p);
    s1 = dd::add(s1, dd::mul(p, static_cast<double>(j)));
  }
  const Value cf = terms::over(coupon, f);  // coupon per period per unit of face
  const Value last_time = dd::add(w, static_cast<double>(r.coupons.count - 1));
  const Value top = dd::add(dd::mul(cf, dd::add(dd::mul(w, s0), s1)), dd::mul(last_time, p));
  const Value bottom = dd::add(dd::mul(cf, s0), p);
  Value years = dd::div(dd::div(top, bottom), static_cast<double>(f));
  if (modified) years = dd::div(years, growth);
  // Every term is positive (coupon, yld >= 0), so no sum cancels. With u =
  // 2^-53: v within 15 u^2, v^j (j products of 7 u^2) within 22 j u^2, so
  // S0 and S1 (sums of 3 u^2, products by j of 2 u^2) within 27 N u^2; w,
  // C/f within 3.5 u^2, the products and sums of top and bottom some 30
  // u^2 more; the quotients 15, 3.5 and 15 u^2: within (54 N + 100) u^2
  // relative, which (13 N + 25) 2^-103 covers twice, while v^(N-1) stays
  // normal with normal low parts. Else the exact rational value in balls,
  // top and bottom times E q^(N-1) (q = 1 + yld/f): with Q0 = sum q^k and
  // Q1 = sum (N-1-k) q^k, k = 0 .. N - 1,
  //   (C/f (DSC Q0 + E Q1) + DSC + (N - 1) E) / (E (C/f Q0 + 1)) / f
  // (over q too when modified).
  const double n = static_cast<double>(r.coupons.count);
  const double rel = p.hi >= 0x1p-900 ? (13.0 * n + 25.0) * 0x1p-103 : INFINITY;
  return finite_or_num(terms::nearest(years, rel, [&](int limbs) {
    const auto ball = [limbs](double x) { return w::from_double(x, limbs); };
    const w::Ball q = periodic(yld, yld, f, limbs);
    const w::Ball one = w::from_int(1, limbs);
    const w::Ball growth_ball = w::add(one, q);
    w::Ball q0 = w::from_int(0, limbs);
    w::Ball q1 = w::from_int(0, limbs);
    w::Ball power = one;
    for (long k = 0; k < r.coupons.count; ++k) {
      if (k > 0) power = w::mul(power, growth_ball);
      q0 = w::add(q0, power);
      q1 = w::add(q1, w::mul(power, w::from_int(r.coupons.count - 1 - k, limbs)));
    }
    const w::Ball cfb = w::scale(ball(coupon), f == 1 ? 0 : (f == 2 ? -1 : -2));
    const w::Ball e = ball(r.days.period);
    const w::Ball dsc = ball(r.days.after);
    const w::Ball last = w::add(dsc, w::mul(w::from_int(r.coupons.count - 1, limbs), e));
    const w::Ball num = w::add(w::mul(cfb, w::add(w::mul(dsc, q0), w::mul(e, q1))), last);
    w::Ball den = w::mul(w::mul(e, w::add(w::mul(cfb, q0), one)), w::from_int(f, limbs));
    if (modified) den = w::mul(den, growth_ball);
    return w::div(num, den);
  }));
}

Result duration(double settlement, double maturity, double coupon, double yld, double frequency, double basis) {
  return duration_of(settlement, maturity, coupon, yld, frequency, basis, false);
}

Result mduration(double settlement, double maturity, double coupon, double yld, double frequency, double basis) {
  return duration_of(settlement, maturity, coupon, yld, frequency, basis, true);
}

Result accrint(double issue, double first_interest, double settlement, double rate, double par, double frequency,
               double basis, int calc_method) {
  Arguments in;
  const long i = in.date(issue);
  const long fi = in.date(first_interest);
  const long s = in.date(settlement);
  rate = in.number(rate);
  par = in.number(par);
  const int f = in.frequency(frequency);
  const int b = in.basis(basis);
  in.require(i < s && rate > 0.0 && par > 0.0);
  if (in.failed()) return fail(in.error());
  long start = i;
  if (calc_method == 0 && s > fi) {
    const long last_coupon = coupon_date(fi, period_index(fi, s, f), f);
    if (last_coupon > start) start = last_coupon;
  }
  const long k0 = period_index(fi, start, f);
  const long k1 = period_index(fi, s, f);
  const auto each = [&](auto sum, auto add) {
    for (long k = k0; k <= k1; ++k)
      sum = add(sum, share_part(start, s, coupon_date(fi, k, f), coupon_date(fi, k + 1, f), f, b));
    return sum;
  };
  const Value periods =
      each(terms::of(0.0), [](Value x, const Part &p) { return dd::add(x, terms::over(p.days, p.length)); });
  const Value interest = dd::mul(dd::mul(terms::times(par, rate), 1.0 / f), periods);
  // The sum of k quotients within (3 k + 3.5) u^2, the products 9 u^2 more
  // (u = 2^-53); twice that for room. Else, an exact tie among them (a
  // rational value), par rate num / (f den) as one quotient of wide balls.
  const double k = static_cast<double>(k1 - k0 + 1);
  if (dd::rounds_to_hi(interest, (3.0 * k + 13.0) * 0x1p-105 * std::fabs(interest.hi))) {
    return finite_or_num(interest.hi);
  }
  return finite_or_num(dd::nearest_of_balls([&](int limbs, bool *) {
    const Ratio sum =
        each(ratio_of(0.0, 1.0, limbs), [limbs](const Ratio &x, const Part &p) { return plus(x, p, limbs); });
    const w::Ball top = w::mul(w::mul(w::from_double(par, limbs), w::from_double(rate, limbs)), sum.num);
    return w::div(top, w::mul(w::from_int(f, limbs), sum.den));
  }));
}

Result accrintm(double issue, double settlement, double rate, double par, double basis) {
  Arguments in;
  const long i = in.date(issue);
  const long s = in.date(settlement);
  rate = in.number(rate);
  par = in.number(par);
  const int b = in.basis(basis);
  in.require(i < s && rate > 0.0 && par > 0.0);
  if (in.failed()) return fail(in.error());
  const Fraction y = year_fraction(i, s, b);
  // par rate Y: the exact product, a product by a double and a quotient by
  // one (6 u^2), rounded where that decides; else (an exact tie) par rate
  // num / den as one quotient of wide balls.
  const Value interest = dd::div(dd::mul(terms::times(par, rate), y.numerator), y.denominator);
  if (dd::rounds_to_hi(interest, 12.0 * 0x1p-106 * std::fabs(interest.hi))) return finite_or_num(interest.hi);
  return finite_or_num(dd::nearest_of_balls([&](int limbs, bool *) {
    const w::Ball top =
        w::mul(w::mul(w::from_double(par, limbs), w::from_double(rate, limbs)), w::from_double(y.numerator, limbs));
    return w::div(top, w::from_double(y.denominator, limbs));
  }));
}

Result oddfprice(double settlement, double maturity, double issue, double first_coupon, double rate, double yld,
                 double redemption, double frequency, double basis) {
  Arguments in;
  const long s = in.date(settlement);
  const long m = in.date(maturity);
  const long i = in.date(issue);
  const long fc = in.date(first_coupon);
  rate = in.number(rate);
  yld = in.number(yld);
  redemption = in.number(redemption);
  const int f = in.frequency(frequency);
  const int b = in.basis(basis);
  in.require(m > fc && fc > s && s > i && rate >= 0.0 && yld >= 0.0 && redemption > 0.0);
  if (in.failed()) return fail(in.error());
  const OddFirst o = odd_first(s, m, i, fc, f, b);
  const Priced p = oddf_value(o, coupon_of(rate, f), terms::of(yld), redemption, f);
  if (dd::rounds_to_hi(p.value, p.bound)) return finite_or_num(p.value.hi);
  return finite_or_num(dd::nearest_of_balls([&](int limbs, bool *) {
    return oddf_ball(s, m, i, fc, f, b, rate, periodic(yld, yld, f, limbs), redemption, limbs);
  }));
}

Result oddfyield(double settlement, double maturity, double issue, double first_coupon, double rate, double pr,
                 double redemption, double frequency, double basis) {
  Arguments in;
  const long s = in.date(settlement);
  const long m = in.date(maturity);
  const long i = in.date(issue);
  const long fc = in.date(first_coupon);
  rate = in.number(rate);
  pr = in.number(pr);
  redemption = in.number(redemption);
  const int f = in.frequency(frequency);
  const int b = in.basis(basis);
  in.require(m > fc && fc > s && s > i && rate >= 0.0 && pr > 0.0 && redemption > 0.0);
  if (in.failed()) return fail(in.error());
  const OddFirst o = odd_first(s, m, i, fc, f, b);
  const Value c = coupon_of(rate, f);
  const double coupon = terms::rounded(c);
  const double t1 = terms::rounded(o.t1);
  const double odd = terms::rounded(dd::mul(c, o.odd_coupon));
  const double accrued = terms::rounded(dd::mul(c, o.accrued));
  return yield_of(
      [&](Value y) { return oddf_value(o, c, y, redemption, f); },
      [&](double y) {
        return odd * power(1.0 + y * (1.0 / f), -t1) + rough_flows(y, f, t1, o.n, coupon, redemption) - accrued;
      },
      [&](const w::Ball &yf, int limbs) { return oddf_ball(s, m, i, fc, f, b, rate, yf, redemption, limbs); }, pr, f);
}

Result oddlprice(double settlement, double maturity, double last_interest, double rate, double yld, double redemption,
                 double frequency, double basis) {
  Arguments in;
  const long s = in.date(settlement);
  const long m = in.date(maturity);
  const long last = in.date(last_interest);
  rate = in.number(rate);
  yld = in.number(yld);
  redemption = in.number(redemption);
  const int f = in.frequency(frequency);
  const int b = in.basis(basis);
  in.require(m > s && s > last && rate >= 0.0 && yld >= 0.0 && redemption > 0.0);
  if (in.failed()) return fail(in.error());
  const OddLast o = odd_last(s, m, last, f, b);
  const Value c = coupon_of(rate, f);
  const Value top = dd::add(dd::mul(c, o.dc), redemption);
  const Value bottom = dd::add(dd::mul(o.dsc, yld * (1.0 / f)), 1.0);
  const Value flows = dd::div(top, bottom);
  const Value accrued = dd::mul(c, o.a);
  const Value p = terms::difference(flows, accrued);
  // The sums of k quotients within (3 k + 3.5) u^2 each, the products, sums
  // and the quotient some 30 u^2 more: within (3 k + 40) u^2 of the two
  // parts' sizes, twice that for room. Else the exact rational value as one
  // quotient: ((red DC.den + C DC.num) DSC.den A.den - C A.num DC.den D) /
  // (DC.den D A.den), D = DSC.den + DSC.num y / f.
  const double bound =
      (3.0 * static_cast<double>(o.periods) + 40.0) * 0x1p-105 * (std::fabs(flows.hi) + std::fabs(accrued.hi));
  if (dd::rounds_to_hi(p, bound)) return finite_or_num(p.hi);
  return finite_or_num(dd::nearest_of_balls([&](int limbs, bool *) {
    const OddLastSums<Ratio> e = odd_last_exact(s, m, last, f, b, limbs);
    const w::Ball coupon = coupon_ball(rate, f, limbs);
    const w::Ball d = w::add(e.dsc.den, w::mul(e.dsc.num, w::from_double(yld * (1.0 / f), limbs)));
    const w::Ball redeemed = w::add(w::mul(w::from_double(redemption, limbs), e.dc.den), w::mul(coupon, e.dc.num));
    const w::Ball first = w::mul(w::mul(redeemed, e.dsc.den), e.a.den);
    const w::Ball second = w::mul(w::mul(w::mul(coupon, e.a.num), e.dc.den), d);
    return w::div(w::sub(first, second), w::mul(w::mul(e.dc.den, d), e.a.den));
  }));
}

Result oddlyield(double settlement, double maturity, double last_interest, double rate, double pr, double redemption,
                 double frequency, double basis) {
  Arguments in;
  const long s = in.date(settlement);
  const long m = in.date(maturity);
  const long last = in.date(last_interest);
  rate = in.number(rate);
  pr = in.number(pr);
  redemption = in.number(redemption);
  const int f = in.frequency(frequency);
  const int b = in.basis(basis);
  in.require(m > s && s > last && rate >= 0.0 && pr > 0.0 && redemption > 0.0);
  if (in.failed()) return fail(in.error());
  const OddLast o = odd_last(s, m, last, f, b);
  // 30/360 can count no days from settlement to maturity (DSC = 0), where
  // the closed form divides by zero, as YIELD's does.
  if (o.dsc.hi == 0.0) return fail(Error::kDivZero);
  const Value c = coupon_of(rate, f);
  const Value paid = dd::add(dd::mul(c, o.a), pr);
  const Value gain = terms::difference(dd::add(dd::mul(c, o.dc), redemption), paid);
  const Value y = dd::div(dd::mul(dd::div(gain, paid), static_cast<double>(f)), o.dsc);
  // Each sum of k quotients within (3 k + 3.5) u^2 relative (u = 2^-53),
  // the gain within (3 k + 17) u^2 of T = C DC + redemption + C A + pr, the
  // quotients by paid and DSC, with their own errors, (6 k + 50) u^2 more:
  // y within (3 k + 17) u^2 T / |gain| + (6 k + 50) u^2 relative, which
  // (6 k + 80) u^2 (T / |gain| + 1) covers with room. Where the gain cancels so far that this
  // cannot decide (a yield near zero), the exact rational value in balls:
  //   y = (C DC + redemption - C A - pr) f / ((C A + pr) DSC).
  const double sizes = std::fabs(c.hi) * (o.dc.hi + o.a.hi) + redemption + pr;
  const double bound =
      (3.0 * static_cast<double>(o.periods) + 40.0) * 0x1p-105 * (sizes / std::fabs(gain.hi) + 1.0) * std::fabs(y.hi);
  if (dd::rounds_to_hi(y, bound)) return finite_or_num(y.hi);
  return finite_or_num(dd::nearest_of_balls([&](int limbs, bool *) {
    namespace w = wide;
    const OddLastSums<Ratio> e = odd_last_exact(s, m, last, f, b, limbs);
    const w::Ball coupon =
        w::scale(w::mul(w::from_double(100.0, limbs), w::from_double(rate, limbs)), f == 1 ? 0 : (f == 2 ? -1 : -2));
    // paid = (C A.num + pr A.den) / A.den; redeemed = (C DC.num + red DC.den) / DC.den
    const w::Ball paid_num = w::add(w::mul(coupon, e.a.num), w::mul(w::from_double(pr, limbs), e.a.den));
    const w::Ball redeemed_num = w::add(w::mul(coupon, e.dc.num), w::mul(w::from_double(redemption, limbs), e.dc.den));
    const w::Ball gain_num = w::sub(w::mul(redeemed_num, e.a.den), w::mul(paid_num, e.dc.den));
    // y = gain_num / (DC.den A.den) * A.den / paid_num * f * DSC.den / DSC.num
    const w::Ball top = w::mul(w::mul(gain_num, e.dsc.den), w::from_int(f, limbs));
    const w::Ball bottom = w::mul(w::mul(e.dc.den, paid_num), e.dsc.num);
    return w::div(top, bottom);
  }));
}

}  // namespace zelkora::finance::sheet
