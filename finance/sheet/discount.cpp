#include "discount.hpp"

#include <cmath>

#include "arguments.hpp"
#include "day_count.hpp"
#include "rounding.hpp"
#include "terms.hpp"

namespace zelkora::finance::sheet {
namespace {

using terms::Value;
namespace w = wide;

w::Ball ball(double x, int limbs) { return w::from_double(x, limbs); }

// The dates and basis of every discount function, and Y = n / d. Its
// arguments are read in their order (the first wrong one decides): the
// dates first (dates()), then the function's own, then basis, the last, and
// only then settlement before maturity required (with_basis()).
struct Term {
  long s;
  long m;
  int basis;
  Fraction y;
};
Term dates(Arguments &in, double settlement, double maturity) {
  const long s = in.date(settlement);
  const long m = in.date(maturity);
  return {s, m, 0, {0.0, 1.0}};
}
void with_basis(Arguments &in, double basis, Term *t) {
  t->basis = in.basis(basis);
  in.require(t->s < t->m);
  if (!in.failed()) t->y = year_fraction(t->s, t->m, t->basis);
}

// x Y and x / Y in double-double.
Value times_y(Value x, Fraction y) { return dd::div(dd::mul(x, y.numerator), y.denominator); }
Value over_y(Value x, Fraction y) { return dd::div(dd::mul(x, y.denominator), y.numerator); }

// (a - b) / c / Y, the shape of disc, intrate and yielddisc: the exact
// difference, two quotients by doubles and a product by one, within 9 u^2
// (u = 2^-53), rounded where twice that decides; else (a - b) Y.den / (c
// Y.num).
Result gain_rate(double a, double b, double c, Fraction y) {
  if (y.numerator == 0.0) return fail(Error::kDivZero);
  return finite_or_num(terms::nearest(over_y(dd::div(dd::two_sum(a, -b), c), y), 18.0 * 0x1p-106, [&](int limbs) {
    return w::div(w::mul(w::sub(ball(a, limbs), ball(b, limbs)), ball(y.denominator, limbs)),
                  w::mul(ball(c, limbs), ball(y.numerator, limbs)));
  }));
}

// The Treasury bills' DSM, actual days, at most a year: required once the
// third argument is read too.
long bill_days(Arguments &in, const Term &t) {
  in.require(t.s < t.m);
  if (in.failed()) return 0;
  in.require(t.m <= add_months(t.s, 12, false));
  return t.m - t.s;
}

}  // namespace

Result disc(double settlement, double maturity, double pr, double redemption, double basis) {
  Arguments in;
  Term t = dates(in, settlement, maturity);
  pr = in.number(pr);
  redemption = in.number(redemption);
  with_basis(in, basis, &t);
  in.require(pr > 0.0 && redemption > 0.0);
  if (in.failed()) return fail(in.error());
  return gain_rate(redemption, pr, redemption, t.y);
}

Result intrate(double settlement, double maturity, double investment, double redemption, double basis) {
  Arguments in;
  Term t = dates(in, settlement, maturity);
  investment = in.number(investment);
  redemption = in.number(redemption);
  with_basis(in, basis, &t);
  in.require(investment > 0.0 && redemption > 0.0);
  if (in.failed()) return fail(in.error());
  return gain_rate(redemption, investment, investment, t.y);
}

Result yielddisc(double settlement, double maturity, double pr, double redemption, double basis) {
  Arguments in;
  Term t = dates(in, settlement, maturity);
  pr = in.number(pr);
  redemption = in.number(redemption);
  with_basis(in, basis, &t);
  in.require(pr > 0.0 && redemption > 0.0);
  if (in.failed()) return fail(in.error());
  return gain_rate(redemption, pr, pr, t.y);
}

Result received(double settlement, double maturity, double investment, double discount, double basis) {
  Arguments in;
  Term t = dates(in, settlement, maturity);
  investment = in.number(investment);
  discount = in.number(discount);
  with_basis(in, basis, &t);
  in.require(investment > 0.0 && discount > 0.0);
  if (in.failed()) return fail(in.error());
  const Value d_y = times_y(terms::of(discount), t.y);
  const Value rest = dd::add(dd::negate(d_y), 1.0);
  if (!(rest.hi > 0.0)) return num_error();
  // discount Y within 5.5 u^2, 1 - discount Y within 5.5 u^2 discount Y / rest
  // + 3 u^2 relative, the quotient by it 15 u^2 more; twice that. Else
  // investment Y.den / (Y.den - discount Y.num).
  const double rel = (5.5 * d_y.hi / rest.hi + 20.0) * 0x1p-105;
  return finite_or_num(terms::nearest(dd::div(terms::of(investment), rest), rel, [&](int limbs) {
    const w::Ball den = ball(t.y.denominator, limbs);
    return w::div(w::mul(ball(investment, limbs), den),
                  w::sub(den, w::mul(ball(discount, limbs), ball(t.y.numerator, limbs))));
  }));
}

Result pricedisc(double settlement, double maturity, double discount, double redemption, double basis) {
  Arguments in;
  Term t = dates(in, settlement, maturity);
  discount = in.number(discount);
  redemption = in.number(redemption);
  with_basis(in, basis, &t);
  in.require(discount > 0.0 && redemption > 0.0);
  if (in.failed()) return fail(in.error());
  // redemption (1 - discount Y): its double-double value within 16 u^2 of
  // redemption (1 + discount Y) (the product and quotient of Y, the
  // subtraction, the product), rounded where that decides; else, a rational
  // function of the doubles, redemption (den - discount num) / den in wide
  // balls, which hold a tie exactly.
  const Value d_y = times_y(terms::of(discount), t.y);
  const Value price = dd::mul(dd::add(dd::negate(d_y), 1.0), redemption);
  if (dd::rounds_to_hi(price, 0x1p-102 * redemption * (1.0 + std::fabs(d_y.hi)))) return finite_or_num(price.hi);
  return finite_or_num(dd::nearest_of_balls([&](int limbs, bool *) {
    const wide::Ball den = wide::from_double(t.y.denominator, limbs);
    const wide::Ball top =
        wide::sub(den, wide::mul(wide::from_double(discount, limbs), wide::from_double(t.y.numerator, limbs)));
    return wide::div(wide::mul(top, wide::from_double(redemption, limbs)), den);
  }));
}

namespace {

// 100 rate Yim and 100 rate Yis of pricemat and yieldmat, and the year
// fractions themselves (for the exact evaluations).
struct AtIssue {
  Value to_maturity;
  Value to_settlement;
  Fraction yim;
  Fraction yis;
};
AtIssue at_issue(long issue, const Term &t, double rate) {
  const Value r = terms::times(100.0, rate);
  const Fraction yim = year_fraction(issue, t.m, t.basis);
  const Fraction yis = year_fraction(issue, t.s, t.basis);
  return {times_y(r, yim), times_y(r, yis), yim, yis};
}

}  // namespace

Result pricemat(double settlement, double maturity, double issue, double rate, double yld, double basis) {
  Arguments in;
  Term t = dates(in, settlement, maturity);
  const long i = in.date(issue);
  rate = in.number(rate);
  yld = in.number(yld);
  with_basis(in, basis, &t);
  in.require(i <= t.s && rate >= 0.0 && yld >= 0.0);
  if (in.failed()) return fail(in.error());
  const AtIssue a = at_issue(i, t, rate);
  const Value bottom = dd::add(times_y(terms::of(yld), t.y), 1.0);
  const Value flows = dd::div(dd::add(a.to_maturity, 100.0), bottom);
  const Value p = terms::difference(flows, a.to_settlement);
  // Each product by a year fraction within 6 u^2 (u = 2^-53), the sums,
  // the quotient and the difference some 30 u^2 more of the two parts'
  // sizes; twice that for room. Else the exact rational value as one
  // quotient of wide balls: with R = 100 rate and D = Y.den + yld Y.num,
  //   ((100 Yim.den + R Yim.num) Y.den Yis.den - R Yis.num Yim.den D) / (Yim.den D Yis.den).
  if (dd::rounds_to_hi(p, 40.0 * 0x1p-105 * (std::fabs(flows.hi) + std::fabs(a.to_settlement.hi)))) {
    return finite_or_num(p.hi);
  }
  return finite_or_num(dd::nearest_of_balls([&](int limbs, bool *) {
    const w::Ball r = w::mul(ball(100.0, limbs), ball(rate, limbs));
    const w::Ball d = w::add(ball(t.y.denominator, limbs), w::mul(ball(yld, limbs), ball(t.y.numerator, limbs)));
    const w::Ball redeemed =
        w::add(w::mul(ball(100.0, limbs), ball(a.yim.denominator, limbs)), w::mul(r, ball(a.yim.numerator, limbs)));
    const w::Ball first = w::mul(w::mul(redeemed, ball(t.y.denominator, limbs)), ball(a.yis.denominator, limbs));
    const w::Ball second = w::mul(w::mul(w::mul(r, ball(a.yis.numerator, limbs)), ball(a.yim.denominator, limbs)), d);
    return w::div(w::sub(first, second),
                  w::mul(w::mul(ball(a.yim.denominator, limbs), d), ball(a.yis.denominator, limbs)));
  }));
}

Result yieldmat(double settlement, double maturity, double issue, double rate, double pr, double basis) {
  Arguments in;
  Term t = dates(in, settlement, maturity);
  const long i = in.date(issue);
  rate = in.number(rate);
  pr = in.number(pr);
  with_basis(in, basis, &t);
  in.require(i <= t.s && rate >= 0.0 && pr > 0.0);
  if (in.failed()) return fail(in.error());
  if (t.y.numerator == 0.0) return fail(Error::kDivZero);
  const AtIssue a = at_issue(i, t, rate);
  const Value paid = dd::add(a.to_settlement, pr);
  const Value gain = terms::difference(dd::add(a.to_maturity, 100.0), paid);
  const Value y = over_y(dd::div(gain, paid), t.y);
  // The gain within some 15 u^2 of T = 100 + R Yim + pr + R Yis, the
  // quotients 30 u^2 more: y within 15 u^2 T / |gain| + 30 u^2 relative,
  // which 80 u^2 (T / |gain| + 1) covers with room. Where the gain cancels
  // so far that this cannot decide (a yield near zero), the exact quotient:
  //   ((100 Yim.den + R Yim.num) Yis.den - (pr Yis.den + R Yis.num) Yim.den) Y.den
  //     / (Yim.den (pr Yis.den + R Yis.num) Y.num).
  const double sizes = 100.0 + std::fabs(a.to_maturity.hi) + pr + std::fabs(a.to_settlement.hi);
  if (dd::rounds_to_hi(y, 40.0 * 0x1p-105 * (sizes / std::fabs(gain.hi) + 1.0) * std::fabs(y.hi))) {
    return finite_or_num(y.hi);
  }
  return finite_or_num(dd::nearest_of_balls([&](int limbs, bool *) {
    const w::Ball r = w::mul(ball(100.0, limbs), ball(rate, limbs));
    const w::Ball redeemed =
        w::add(w::mul(ball(100.0, limbs), ball(a.yim.denominator, limbs)), w::mul(r, ball(a.yim.numerator, limbs)));
    const w::Ball paid_s =
        w::add(w::mul(ball(pr, limbs), ball(a.yis.denominator, limbs)), w::mul(r, ball(a.yis.numerator, limbs)));
    const w::Ball gain_n =
        w::sub(w::mul(redeemed, ball(a.yis.denominator, limbs)), w::mul(paid_s, ball(a.yim.denominator, limbs)));
    return w::div(w::mul(gain_n, ball(t.y.denominator, limbs)),
                  w::mul(w::mul(ball(a.yim.denominator, limbs), paid_s), ball(t.y.numerator, limbs)));
  }));
}

Result tbilleq(double settlement, double maturity, double discount) {
  Arguments in;
  const Term t = dates(in, settlement, maturity);
  discount = in.number(discount);
  const long dsm = bill_days(in, t);
  in.require(discount > 0.0);
  if (in.failed()) return fail(in.error());
  const Value bottom = dd::add(dd::negate(terms::times(discount, static_cast<double>(dsm))), 360.0);
  if (!(bottom.hi > 0.0)) return num_error();
  // The bottom within 3 u^2 of 360 + discount DSM (exact products), the
  // quotient 15 u^2 more; twice that. Else one quotient of exact balls.
  const double rel = (3.0 * (360.0 + discount * static_cast<double>(dsm)) / bottom.hi + 15.0) * 0x1p-105;
  return finite_or_num(terms::nearest(dd::div(terms::times(365.0, discount), bottom), rel, [&](int limbs) {
    return w::div(w::mul(ball(365.0, limbs), ball(discount, limbs)),
                  w::sub(ball(360.0, limbs), w::mul(ball(discount, limbs), w::from_int(dsm, limbs))));
  }));
}

Result tbillprice(double settlement, double maturity, double discount) {
  Arguments in;
  const Term t = dates(in, settlement, maturity);
  discount = in.number(discount);
  const long dsm = bill_days(in, t);
  in.require(discount > 0.0);
  if (in.failed()) return fail(in.error());
  const Value part = dd::div(terms::times(discount, static_cast<double>(dsm)), 360.0);
  const Value rest = dd::add(dd::negate(part), 1.0);
  const Value price = dd::mul(rest, 100.0);
  if (!(terms::rounded(price) > 0.0)) return num_error();
  // discount DSM / 360 within 3.5 u^2, 1 less it within 3.5 u^2 part / rest
  // + 3 u^2 relative, the product 2 u^2; twice that. Else 100 (360 -
  // discount DSM) / 360 in exact balls.
  const double rel = (3.5 * part.hi / rest.hi + 5.0) * 0x1p-105;
  return finite_or_num(terms::nearest(price, rel, [&](int limbs) {
    const w::Ball top = w::sub(ball(360.0, limbs), w::mul(ball(discount, limbs), w::from_int(dsm, limbs)));
    return w::div(w::mul(ball(100.0, limbs), top), ball(360.0, limbs));
  }));
}

Result tbillyield(double settlement, double maturity, double pr) {
  Arguments in;
  const Term t = dates(in, settlement, maturity);
  pr = in.number(pr);
  const long dsm = bill_days(in, t);
  in.require(pr > 0.0);
  if (in.failed()) return fail(in.error());
  const Value gain = dd::div(dd::two_sum(100.0, -pr), pr);
  // The exact difference, two quotients and a product by doubles: 9 u^2,
  // twice that. Else (100 - pr) 360 / (pr DSM).
  return finite_or_num(
      terms::nearest(dd::div(dd::mul(gain, 360.0), static_cast<double>(dsm)), 18.0 * 0x1p-106, [&](int limbs) {
        return w::div(w::mul(w::sub(ball(100.0, limbs), ball(pr, limbs)), ball(360.0, limbs)),
                      w::mul(ball(pr, limbs), w::from_int(dsm, limbs)));
      }));
}

}  // namespace zelkora::finance::sheet
