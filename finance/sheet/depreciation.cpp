#include "depreciation.hpp"

#include <cmath>

#include "arguments.hpp"
#include "day_count.hpp"
#include "power.hpp"
#include "rounding.hpp"
#include "terms.hpp"

namespace zelkora::finance::sheet {
namespace {

using terms::Value;

constexpr double kMostPeriods = 1e6;

Value minimum(Value a, Value b) { return terms::difference(a, b).hi <= 0.0 ? a : b; }
Value maximum(Value a, Value b) { return terms::difference(a, b).hi >= 0.0 ? a : b; }
bool below(Value a, Value b) { return terms::difference(a, b).hi < 0.0; }

// x rounded to a whole number, halves away from zero, decided on x's
// double-double value.
double round_whole(Value x) {
  const double t = std::trunc(x.hi);
  const Value frac = terms::difference(x, terms::of(t));
  const Value half = dd::add(frac, x.hi >= 0 ? -0.5 : 0.5);
  if (x.hi >= 0) return half.hi >= 0.0 ? t + 1.0 : t;
  return half.hi <= 0.0 ? t - 1.0 : t;
}

}  // namespace

Result sln(double cost, double salvage, double life) {
  Arguments in;
  cost = in.number(cost);
  salvage = in.number(salvage);
  life = in.number(life);
  if (in.failed()) return fail(in.error());
  if (life == 0.0) return fail(Error::kDivZero);
  // The exact difference over a double (3.5 u^2, u = 2^-53), rounded where
  // twice that decides; else the one quotient in exact balls.
  return finite_or_num(terms::nearest(dd::div(dd::two_sum(cost, -salvage), life), 7.0 * 0x1p-106, [&](int limbs) {
    return wide::div(wide::sub(wide::from_double(cost, limbs), wide::from_double(salvage, limbs)),
                     wide::from_double(life, limbs));
  }));
}

Result syd(double cost, double salvage, double life, double per) {
  Arguments in;
  cost = in.number(cost);
  salvage = in.number(salvage);
  life = in.number(life);
  per = in.number(per);
  in.require(life > 0.0 && per > 0.0 && per <= life);
  if (in.failed()) return fail(in.error());
  const Value remaining = dd::add(dd::two_sum(life, -per), 1.0);
  const Value top = dd::mul(dd::mul(dd::two_sum(cost, -salvage), remaining), 2.0);
  const Value bottom = dd::mul(dd::add(terms::of(life), 1.0), life);
  // Two sums (2 u^2 each), two products (7 and 2 u^2) and the quotient (15
  // u^2): within 30 u^2, rounded where twice that decides; else 2 (cost -
  // salvage)(life - per + 1) / ((life + 1) life) in exact balls.
  return finite_or_num(terms::nearest(dd::div(top, bottom), 60.0 * 0x1p-106, [&](int limbs) {
    namespace w = wide;
    const auto b = [limbs](double x) { return w::from_double(x, limbs); };
    const w::Ball one = w::from_int(1, limbs);
    const w::Ball t =
        w::mul(w::mul(w::sub(b(cost), b(salvage)), w::add(w::sub(b(life), b(per)), one)), w::from_int(2, limbs));
    return w::div(t, w::mul(w::add(b(life), one), b(life)));
  }));
}

Result db(double cost, double salvage, double life, double period, double month) {
  Arguments in;
  cost = in.number(cost);
  salvage = in.number(salvage);
  life = in.number(life);
  period = in.whole(period);
  month = in.whole(month);
  in.require(cost >= 0.0 && salvage >= 0.0 && life > 0.0 && month >= 1.0 && month <= 12.0 && period >= 1.0);
  in.require(period <= (month < 12.0 ? std::floor(life) + 1.0 : life));
  in.require(period <= kMostPeriods);
  if (in.failed()) return fail(in.error());
  if (cost == 0.0) return ok(0.0);
  // (salvage / cost)^(1 / life) in double-double: log1p of c = (salvage -
  // cost) / cost, times 1 / life. With u = 2^-53: c within 3.5 u^2, its
  // log1p within 17.1 u^2 + 3.5 u^2 K (K = terms::log1p_condition(c)), 1 / life
  // 3.5 u^2 and the product 7 u^2, so z within (27.6 + 3.5 K) u^2; kept =
  // e^z within (3.7 + (27.6 + 3.5 K) |z|) u^2 relative; X = 1000 (1 -
  // kept) within 1000 kept that and 4 u^2 |X| more, which X's bound covers
  // twice. Where X lies that near a half (rounded away from zero), its sign
  // against the half in balls decides; undecided at 2,048 bits, it is that
  // half (an exact tie: (salvage / cost)^(1 / life) can be rational).
  const Value ratio_minus_one = dd::div(dd::two_sum(salvage, -cost), cost);
  Value kept = terms::of(0.0);
  double bound = 0.0;
  if (salvage > 0.0) {
    const Value z = dd::mul(terms::log1p(ratio_minus_one), dd::div(terms::of(1.0), life));
    kept = terms::exp(z);
    const double k = terms::log1p_condition(ratio_minus_one.hi);
    const bool normal = std::fabs(ratio_minus_one.hi) >= 0x1p-900 && (z.hi == 0.0 || std::fabs(z.hi) >= 0x1p-900);
    bound =
        normal ? 2.0 * 1000.0 * std::fabs(kept.hi) * (4.0 + (28.0 + 3.5 * k) * std::fabs(z.hi)) * 0x1p-106 : INFINITY;
  }
  const Value x = dd::mul(dd::add(dd::negate(kept), 1.0), 1000.0);
  bound += 8.0 * std::fabs(x.hi) * 0x1p-106;
  double thousandths = round_whole(x);
  const double half = std::floor(x.hi) + 0.5;  // the half nearest x
  if (std::fabs(terms::difference(x, terms::of(half)).hi) <= bound) {
    // Near the half `half` between two whole numbers: which side, exactly.
    int side = 0;
    for (int limbs = 4; limbs <= wide::kMaxLimbs && side == 0; limbs *= 2) {
      const wide::Ball one = wide::from_int(1, limbs);
      const wide::Ball kept_ball =
          salvage > 0.0
              ? wide::exp(wide::div(
                    wide::log1p(wide::div(wide::sub(wide::from_double(salvage, limbs), wide::from_double(cost, limbs)),
                                          wide::from_double(cost, limbs))),
                    wide::from_double(life, limbs)))
              : wide::from_int(0, limbs);
      const wide::Ball xb = wide::mul(wide::sub(one, kept_ball), wide::from_int(1000, limbs));
      const int sg = wide::sign(wide::sub(xb, wide::from_double(half, limbs)));
      if (sg == 1 || sg == -1) side = sg;
      if (sg == 0) break;
    }
    if (side == 0) side = half >= 0.0 ? 1 : -1;  // a tie: away from zero
    thousandths = side > 0 ? half + 0.5 : half - 0.5;
  }
  // With rate = th / 1000 exact: period 1 cost th month / 12000; period p
  // cost (12000 - th month) / 12000 ((1000 - th) / 1000)^(p - 2) th / 1000,
  // times (12 - month) / 12 past the life. Each factor an exact whole
  // number (u = 2^-53): the p + 2 products by them within 2 u^2 each, the
  // p + 1 quotients by 1000, 12000 or 12 within 3.5 u^2 each: within (5.5 p
  // + 12) u^2 relative, which (11 p + 24) u^2 covers twice, while the
  // product stays normal. Else the same quotient in exact balls.
  if (thousandths == 0.0) return ok(0.0);
  const double a = 12000.0 - thousandths * month;
  const bool past = period > life;
  Value amount = terms::of(cost);
  if (period == 1.0) {
    amount = dd::div(dd::mul(dd::mul(amount, thousandths), month), 12000.0);
  } else {
    amount = dd::div(dd::mul(dd::mul(amount, a), thousandths), 12000.0);
    for (double p = 2.0; p < period; p += 1.0) amount = dd::div(dd::mul(amount, 1000.0 - thousandths), 1000.0);
    amount = dd::div(amount, 1000.0);
    if (past) amount = dd::div(dd::mul(amount, 12.0 - month), 12.0);
  }
  if (amount.hi == 0.0) return ok(0.0);
  const bool normal = std::fabs(amount.hi) >= 0x1p-900;
  return finite_or_num(terms::nearest(amount, normal ? (11.0 * period + 24.0) * 0x1p-106 : INFINITY, [&](int limbs) {
    const auto ball = [limbs](double v) { return wide::from_double(v, limbs); };
    wide::Ball top = ball(cost);
    wide::Ball bottom;
    if (period == 1.0) {
      top = wide::mul(wide::mul(top, ball(thousandths)), ball(month));
      bottom = ball(12000.0);
    } else {
      top = wide::mul(wide::mul(wide::mul(top, ball(a)), ball(thousandths)),
                      terms::whole_power(ball(1000.0 - thousandths), period - 2.0, limbs));
      bottom = wide::mul(ball(12000.0), terms::whole_power(ball(1000.0), period - 1.0, limbs));
      if (past) {
        top = wide::mul(top, ball(12.0 - month));
        bottom = wide::mul(bottom, ball(12.0));
      }
    }
    return wide::div(top, bottom);
  }));
}

namespace {

using wide::Ball;

// The smaller of two balls; where their balls cannot tell
// them apart they are taken as equal (*sure = false), either then serving.
Ball smaller(const Ball &a, const Ball &b, bool *sure) {
  const int s = wide::sign(wide::sub(a, b));
  if (s == 2) *sure = false;
  return s == -1 ? a : b;
}

// DDB's value in wide balls: V = max(cost (1 - k)^(period - 1), salvage),
// k = factor / life; min(V k, V - salvage) (k >= 1: V, in the first period
// alone). Whole periods make it rational, V = num / den with num = cost
// (life - factor)^(period - 1) and den = life^(period - 1), kept as that
// pair and divided once at the end, so that the balls hold a tie exactly.
Ball ddb_ball(double cost, double salvage, double life, double period, double factor, int limbs, bool *sure) {
  const Ball salv = wide::from_double(salvage, limbs);
  const Ball l = wide::from_double(life, limbs);
  const Ball f = wide::from_double(factor, limbs);
  Ball num;
  Ball den = wide::from_int(1, limbs);
  if (factor >= life) {
    num = wide::from_double(period <= 1.0 ? cost : 0.0, limbs);
  } else if (period == std::floor(period)) {
    num = wide::mul(wide::from_double(cost, limbs), terms::whole_power(wide::sub(l, f), period - 1.0, limbs));
    den = terms::whole_power(l, period - 1.0, limbs);
  } else {
    const Ball e = wide::sub(wide::from_double(period, limbs), wide::from_int(1, limbs));
    const Ball k = wide::div(f, l);
    num = wide::mul(wide::from_double(cost, limbs), wide::exp(wide::mul(e, wide::log1p(wide::negate(k)))));
  }
  const int above = wide::sign(wide::sub(num, wide::mul(salv, den)));
  if (above == 2) *sure = false;
  if (above != 1) {
    num = salv;
    den = wide::from_int(1, limbs);
  }
  // V k = num factor / (den life) against V - salvage = (num - salvage den)
  // / den: num factor against (num - salvage den) life.
  const Ball left = wide::sub(num, wide::mul(salv, den));
  if (factor >= life) return wide::div(smaller(num, left, sure), den);
  const int s = wide::sign(wide::sub(wide::mul(num, f), wide::mul(left, l)));
  if (s == 2) *sure = false;
  return s == -1 ? wide::div(wide::mul(num, f), wide::mul(den, l)) : wide::div(left, den);
}

}  // namespace

Result ddb(double cost, double salvage, double life, double period, double factor) {
  Arguments in;
  cost = in.number(cost);
  salvage = in.number(salvage);
  life = in.number(life);
  period = in.number(period);
  factor = in.number(factor);
  in.require(cost >= 0.0 && salvage >= 0.0 && life > 0.0 && period > 0.0 && period <= life && factor > 0.0);
  if (in.failed()) return fail(in.error());
  if (cost < salvage) return ok(0.0);
  const Value k = terms::over(factor, life);
  Value value;
  // The exponent's size, for the bound: (1 - k)^(period - 1) within about
  // (|y| + 2) 2^-100 relative, y = (period - 1) ln(1 - k).
  double size = 0.0;
  if (factor >= life) {
    value = terms::of(period <= 1.0 ? cost : 0.0);
  } else {
    value = dd::mul(terms::growth(dd::negate(k), dd::two_sum(period, -1.0)), cost);
    size = std::fabs((period - 1.0) * std::log1p(-k.hi)) * 1.01;
  }
  const double bound = (size + 4.0) * 0x1p-99 * (std::fabs(value.hi) + salvage);
  // Below salvage by more than the bound: nothing is left to depreciate.
  if (terms::difference(value, terms::of(salvage)).hi < -bound) return ok(0.0);
  value = maximum(value, terms::of(salvage));
  const Value by_rate = factor >= life ? value : dd::mul(value, k);
  const Value amount = minimum(by_rate, terms::difference(value, terms::of(salvage)));
  // Where the exact value lies so near a midpoint between doubles (or so
  // near zero) that this cannot tell, the wide balls decide.
  if (dd::rounds_to_hi(amount, bound)) return finite_or_num(amount.hi);
  return finite_or_num(dd::nearest_of_balls(
      [&](int limbs, bool *sure) { return ddb_ball(cost, salvage, life, period, factor, limbs, sure); }));
}

namespace {

// VDB's schedule, period by period, in double-double (Value, dd) or in wide
// balls (Ball): the value v_p after period p, from v_0 = cost; the amount
// is v k (k = min(factor / life, 1)) or, from the first period where the
// straight line over the life left gives more (unless no_switch), that
// straight amount; no more than v - salvage: a period that would take the
// value below salvage leaves it at salvage exactly. The total over
// [start_period, end_period] is the sum of w_p (v_(p-1) - v_p), w_p the
// part of period p inside it; a run of whole periods telescopes to its
// first value less its last, so that from period 0 to where the value
// reaches salvage the total is cost - salvage exactly.
template <class Number, class Ops>
Number vdb_schedule(const Ops &o, double life, double start_period, double end_period, int no_switch) {
  const Number floor_value = o.of(o.salvage);
  Number value = o.of(o.cost);
  Number total = o.of(0.0);
  Number run_from = value;
  bool in_run = false;
  bool straight = false;
  Number straight_amount = o.of(0.0);
  const double last = std::ceil(end_period);
  for (double p = 1.0; p <= last; p += 1.0) {
    const bool above = o.less(floor_value, value);
    const Number left = above ? o.sub(value, floor_value) : o.of(0.0);
    Number amount;
    if (straight) {
      amount = straight_amount;
    } else {
      amount = o.mul(value, o.k);
      const double remaining_life = life - (p - 1.0);
      const Number even = o.div(left, remaining_life > 1.0 ? remaining_life : 1.0);
      if (no_switch == 0 && o.less(amount, even)) {
        straight = true;
        straight_amount = even;
        amount = even;
      }
    }
    const Number next = !above ? value : o.less(amount, left) ? o.sub(value, amount) : floor_value;
    // The part of period p, [p - 1, p], inside [start_period, end_period].
    const double from = std::fmax(p - 1.0, start_period);
    const double to = std::fmin(p, end_period);
    if (to - from == 1.0) {
      if (!in_run) run_from = value;
      in_run = true;
    } else {
      if (in_run) total = o.add(total, o.sub(run_from, value));
      in_run = false;
      if (to > from) total = o.add(total, o.scale(o.sub(value, next), to - from));
    }
    value = next;
  }
  if (in_run) total = o.add(total, o.sub(run_from, value));
  return total;
}

struct VdbDd {
  double cost, salvage;
  Value k;
  Value of(double x) const { return terms::of(x); }
  Value add(Value a, Value b) const { return dd::add(a, b); }
  Value sub(Value a, Value b) const { return terms::difference(a, b); }
  Value mul(Value a, Value b) const { return dd::mul(a, b); }
  Value div(Value a, double b) const { return dd::div(a, b); }
  Value scale(Value a, double b) const { return dd::mul(a, b); }
  bool less(Value a, Value b) const { return below(a, b); }
};

// Where the balls cannot tell two values apart they are taken as equal
// (sure = false): the schedule is continuous there, either branch serving.
struct VdbWide {
  double cost, salvage;
  Ball k;
  int limbs;
  bool *sure;
  Ball of(double x) const { return wide::from_double(x, limbs); }
  Ball add(const Ball &a, const Ball &b) const { return wide::add(a, b); }
  Ball sub(const Ball &a, const Ball &b) const { return wide::sub(a, b); }
  Ball mul(const Ball &a, const Ball &b) const { return wide::mul(a, b); }
  Ball div(const Ball &a, double b) const { return wide::div(a, of(b)); }
  Ball scale(const Ball &a, double b) const { return wide::mul(a, of(b)); }
  bool less(const Ball &a, const Ball &b) const {
    const int s = wide::sign(wide::sub(a, b));
    if (s == 2) *sure = false;
    return s == -1;
  }
};

}  // namespace

Result vdb(double cost, double salvage, double life, double start_period, double end_period, double factor,
           int no_switch) {
  Arguments in;
  cost = in.number(cost);
  salvage = in.number(salvage);
  life = in.number(life);
  start_period = in.number(start_period);
  end_period = in.number(end_period);
  factor = in.number(factor);
  in.require(cost >= 0.0 && salvage >= 0.0 && life > 0.0 && start_period >= 0.0 && end_period >= start_period &&
             end_period <= life && factor > 0.0);
  in.require(end_period <= kMostPeriods);
  if (in.failed()) return fail(in.error());
  const VdbDd fast{cost, salvage, minimum(terms::over(factor, life), terms::of(1.0))};
  const Value total = vdb_schedule<Value>(fast, life, start_period, end_period, no_switch);
  // Each period's value within about 20 u^2 cost more than the last's, a
  // branch taken the other way near a tie changing no more than that: the
  // total within 512 (periods + 2) u^2 cost, with room.
  const double bound = 512.0 * (std::ceil(end_period) + 2.0) * 0x1p-106 * (cost + salvage);
  if (total.hi == 0.0 && total.lo == 0.0 && (cost <= salvage || end_period == start_period)) return ok(0.0);
  if (dd::rounds_to_hi(total, bound)) return finite_or_num(total.hi);
  return finite_or_num(dd::nearest_of_balls([&](int limbs, bool *sure) {
    const Ball k = factor >= life ? wide::from_int(1, limbs)
                                  : wide::div(wide::from_double(factor, limbs), wide::from_double(life, limbs));
    const VdbWide slow{cost, salvage, k, limbs, sure};
    return vdb_schedule<Ball>(slow, life, start_period, end_period, no_switch);
  }));
}

namespace {

// The arguments amorlinc and amordegrc share.
struct French {
  double cost;
  double salvage;
  double period;
  double rate;
  Fraction first;  // the first period's share of a year
};
bool read_french(Arguments &in, French &fr, double cost, double date_purchased, double first_period, double salvage,
                 double period, double rate, double basis) {
  fr.cost = in.number(cost);
  const long bought = in.date(date_purchased);
  const long first = in.date(first_period);
  fr.salvage = in.number(salvage);
  fr.period = in.whole(period);
  fr.rate = in.number(rate);
  const int b = in.basis(basis);
  in.require(fr.cost >= 0.0 && fr.salvage >= 0.0 && fr.salvage <= fr.cost && fr.period >= 0.0 && fr.rate > 0.0 &&
             bought <= first && b != 2);
  in.require(fr.period <= kMostPeriods);
  if (in.failed()) return false;
  fr.first = year_fraction(bought, first, b);
  return true;
}

}  // namespace

Result amorlinc(double cost, double date_purchased, double first_period, double salvage, double period, double rate,
                double basis) {
  Arguments in;
  French fr{};
  if (!read_french(in, fr, cost, date_purchased, first_period, salvage, period, rate, basis)) {
    return fail(in.error());
  }
  const Value full = terms::times(fr.cost, fr.rate);
  const Value first = dd::div(dd::mul(full, fr.first.numerator), fr.first.denominator);
  const Value available = dd::two_sum(fr.cost, -fr.salvage);
  // Left after period 0 and the period - 1 full ones before this one.
  const Value left = terms::difference(terms::difference(available, first), dd::mul(full, fr.period - 1.0));
  // full and available are exact, first within 5.5 u^2 of itself (u =
  // 2^-53), left within 5.5 u^2 |first| + 2 u^2 |full| (period - 1) and
  // two differences of 3 u^2 each: every value compared or returned within
  // 8 u^2 (|available| + |first| + |full| period), twice that the bound.
  // Each comparison and the rounding decided where the bound tells; else
  // all of it in balls, times YEARFRAC's denominator den (exact: products
  // of doubles): first den = cost rate num, left den = (cost - salvage) den
  // - first den - cost rate (period - 1) den, full den = cost rate den.
  const double bound =
      16.0 * 0x1p-106 * (std::fabs(available.hi) + std::fabs(first.hi) + std::fabs(full.hi) * (fr.period + 1.0));
  const auto apart = [bound](Value a, Value b) { return std::fabs(terms::difference(a, b).hi) > bound; };
  Value amount = terms::of(0.0);
  bool decided = true;
  if (fr.period == 0.0) {
    decided = apart(first, available);
    amount = minimum(first, available);
  } else {
    decided = apart(full, left);
    amount = minimum(full, left);
    if (std::fabs(amount.hi) <= bound) decided = false;
    if (amount.hi < 0.0) amount = terms::of(0.0);
  }
  if (decided && (amount.hi == 0.0 || dd::rounds_to_hi(amount, bound))) return finite_or_num(amount.hi);
  return finite_or_num(dd::nearest_of_balls([&](int limbs, bool *sure) {
    const auto ball = [limbs](double v) { return wide::from_double(v, limbs); };
    const Ball den = ball(fr.first.denominator);
    const Ball cost_rate = wide::mul(ball(fr.cost), ball(fr.rate));
    const Ball first_den = wide::mul(cost_rate, ball(fr.first.numerator));
    const Ball available_den = wide::mul(wide::sub(ball(fr.cost), ball(fr.salvage)), den);
    if (fr.period == 0.0) return wide::div(smaller(first_den, available_den, sure), den);
    const Ball full_den = wide::mul(cost_rate, den);
    const Ball left_den = wide::sub(wide::sub(available_den, first_den), wide::mul(full_den, ball(fr.period - 1.0)));
    const Ball least = smaller(full_den, left_den, sure);
    const int sign = wide::sign(least);
    if (sign == 2) *sure = false;
    if (sign != 1) return wide::from_int(0, limbs);
    return wide::div(least, den);
  }));
}

Result amordegrc(double cost, double date_purchased, double first_period, double salvage, double period, double rate,
                 double basis) {
  Arguments in;
  French fr{};
  if (!read_french(in, fr, cost, date_purchased, first_period, salvage, period, rate, basis)) {
    return fail(in.error());
  }
  const Value life = dd::div(terms::of(1.0), fr.rate);
  double coefficient = 2.5;
  if (life.hi < 3.0 || (life.hi > 4.0 && life.hi < 5.0)) return num_error();
  if (life.hi <= 4.0) {
    coefficient = 1.5;
  } else if (life.hi <= 6.0) {
    coefficient = 2.0;
  }
  const Value r = terms::times(fr.rate, coefficient);
  const double first = round_whole(dd::div(dd::mul(dd::mul(r, fr.cost), fr.first.numerator), fr.first.denominator));
  if (fr.period == 0.0) return ok(first);
  double value = fr.cost - first;
  double halves_from = -1.0;
  for (double p = 1.0; p <= fr.period; p += 1.0) {
    if (halves_from >= 0.0) {
      if (p > halves_from + 1.0) return ok(0.0);
      continue;
    }
    const double amount = round_whole(dd::mul(r, value));
    if (value - amount < fr.salvage) {
      halves_from = p;
      continue;
    }
    if (p == fr.period) return ok(amount);
    value -= amount;
  }
  return ok(round_whole(dd::mul(terms::of(value), 0.5)));
}

}  // namespace zelkora::finance::sheet
