#include "depreciation.hpp"

#include <cmath>

#include "arguments.hpp"
#include "day_count.hpp"
#include "power.hpp"
#include "precise_math.hpp"

namespace zelkora::finance::sheet {
namespace {

using precise::Value;

constexpr double kMostPeriods = 1e6;

Value minimum(Value a, Value b) { return precise::difference(a, b).hi <= 0.0 ? a : b; }
Value maximum(Value a, Value b) { return precise::difference(a, b).hi >= 0.0 ? a : b; }
bool below(Value a, Value b) { return precise::difference(a, b).hi < 0.0; }

// x rounded to a whole number, halves away from zero, decided on x's
// double-double value.
double round_whole(Value x) {
  const double t = std::trunc(x.hi);
  const Value frac = precise::difference(x, precise::of(t));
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
  return finite_or_num(precise::rounded(dd::div(dd::two_sum(cost, -salvage), life)));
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
  const Value bottom = dd::mul(dd::add(precise::of(life), 1.0), life);
  return finite_or_num(precise::rounded(dd::div(top, bottom)));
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
  // (salvage / cost)^(1 / life) in double-double: log1p of (salvage - cost)
  // / cost, times 1 / life.
  const Value ratio_minus_one = dd::div(dd::two_sum(salvage, -cost), cost);
  Value kept = precise::of(0.0);
  if (salvage > 0.0) kept = precise::growth(ratio_minus_one, dd::div(precise::of(1.0), life));
  const double thousandths = round_whole(dd::mul(dd::add(dd::negate(kept), 1.0), 1000.0));
  const Value rate = precise::over(thousandths, 1000.0);
  Value total = precise::of(0.0);
  Value amount = precise::of(0.0);
  for (double p = 1.0; p <= period; p += 1.0) {
    if (p == 1.0) {
      amount = dd::div(dd::mul(dd::mul(rate, cost), month), 12.0);
    } else {
      amount = dd::mul(precise::difference(precise::of(cost), total), rate);
      if (p > life) amount = dd::div(dd::mul(amount, 12.0 - month), 12.0);
    }
    total = dd::add(total, amount);
  }
  return finite_or_num(precise::rounded(amount));
}

Result ddb(double cost, double salvage, double life, double period, double factor) {
  Arguments in;
  cost = in.number(cost);
  salvage = in.number(salvage);
  life = in.number(life);
  period = in.number(period);
  factor = in.number(factor);
  in.require(cost >= 0.0 && salvage >= 0.0 && life > 0.0 && period > 0.0 && period <= life && factor > 0.0);
  if (in.failed()) return fail(in.error());
  const Value k = precise::over(factor, life);
  Value value;
  if (k.hi >= 1.0) {
    value = precise::of(period <= 1.0 ? cost : 0.0);
  } else {
    value = dd::mul(precise::growth(dd::negate(k), dd::two_sum(period, -1.0)), cost);
  }
  value = maximum(value, precise::of(salvage));
  if (cost < salvage) return ok(0.0);
  const Value by_rate = k.hi >= 1.0 ? value : dd::mul(value, k);
  Value amount = minimum(by_rate, precise::difference(value, precise::of(salvage)));
  if (amount.hi < 0.0) amount = precise::of(0.0);
  return finite_or_num(precise::rounded(amount));
}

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
  const Value k = minimum(precise::over(factor, life), precise::of(1.0));
  const Value floor_value = precise::of(salvage);
  Value value = precise::of(cost);
  Value total = precise::of(0.0);
  bool straight = false;
  Value straight_amount = precise::of(0.0);
  const double last = std::ceil(end_period);
  bool reached_salvage = false;
  for (double p = 1.0; p <= last; p += 1.0) {
    const Value left = maximum(precise::difference(value, floor_value), precise::of(0.0));
    Value amount;
    if (straight) {
      amount = straight_amount;
    } else {
      amount = dd::mul(value, k);
      const double remaining_life = life - (p - 1.0);
      const Value even = dd::div(left, remaining_life > 1.0 ? remaining_life : 1.0);
      if (no_switch == 0 && below(amount, even)) {
        straight = true;
        straight_amount = even;
        amount = even;
      }
    }
    // (within double-double's noise: the straight line's equal amounts add
    // up to what was left only to about 2^-100 of it)
    reached_salvage = precise::difference(left, amount).hi <= 0x1p-90 * cost;
    amount = minimum(amount, left);
    // The part of period p, [p - 1, p], inside [start_period, end_period].
    const double from = std::fmax(p - 1.0, start_period);
    const double to = std::fmin(p, end_period);
    if (to > from) total = dd::add(total, dd::mul(amount, to - from));
    value = precise::difference(value, amount);
  }
  // From period 0 through a whole last period that brings the value down to
  // salvage, the total is cost - salvage exactly, which a sum of the
  // periods' amounts in double-double could round the wrong way where it
  // lies halfway between two doubles.
  if (start_period == 0.0 && end_period == last && reached_salvage && cost >= salvage) {
    return finite_or_num(precise::rounded(dd::two_sum(cost, -salvage)));
  }
  return finite_or_num(precise::rounded(total));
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
  const Value full = precise::times(fr.cost, fr.rate);
  const Value first = dd::div(dd::mul(full, fr.first.numerator), fr.first.denominator);
  const Value available = dd::two_sum(fr.cost, -fr.salvage);
  if (fr.period == 0.0) return finite_or_num(precise::rounded(minimum(first, available)));
  // Left after period 0 and the period - 1 full ones before this one.
  const Value left = precise::difference(precise::difference(available, first), dd::mul(full, fr.period - 1.0));
  Value amount = minimum(full, left);
  if (amount.hi < 0.0) amount = precise::of(0.0);
  return finite_or_num(precise::rounded(amount));
}

Result amordegrc(double cost, double date_purchased, double first_period, double salvage, double period, double rate,
                 double basis) {
  Arguments in;
  French fr{};
  if (!read_french(in, fr, cost, date_purchased, first_period, salvage, period, rate, basis)) {
    return fail(in.error());
  }
  const Value life = dd::div(precise::of(1.0), fr.rate);
  double coefficient = 2.5;
  if (life.hi < 3.0 || (life.hi > 4.0 && life.hi < 5.0)) return num_error();
  if (life.hi <= 4.0) {
    coefficient = 1.5;
  } else if (life.hi <= 6.0) {
    coefficient = 2.0;
  }
  const Value r = precise::times(fr.rate, coefficient);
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
  return ok(round_whole(dd::mul(precise::of(value), 0.5)));
}

}  // namespace zelkora::finance::sheet
