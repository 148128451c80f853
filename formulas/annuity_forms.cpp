#include "annuity_forms.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "power.hpp"

namespace zelkora::formulas::annuity {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTwo53 = 9007199254740992.0;

// Double-double arithmetic: a value is the unevaluated sum hi + lo of two
// doubles, |lo| <= ulp(hi) / 2, from IEEE additions and multiplications only
// (no fused multiply-add), so the same bits on every target. Bounds are
// relative, u = 2^-53, away from underflow and overflow (Dekker 1971; Joldes,
// Muller and Popescu 2017). A value beyond 2^995 overflows the splitting and
// turns the result into a NaN, which the callers catch.
namespace dd {

struct Value {
  double hi;
  double lo;
};

// a + b = s + e exactly, when a == 0 or |a| >= |b| (Fast2Sum).
inline Value fast_two_sum(double a, double b) {
  const double s = a + b;
  const double z = s - a;
  return {s, b - z};
}

// a + b = s + e exactly (2Sum).
inline Value two_sum(double a, double b) {
  const double s = a + b;
  const double a1 = s - b;
  const double b1 = s - a1;
  return {s, (a - a1) + (b - b1)};
}

// a = hi + lo with 26 significant bits each (Veltkamp's splitting).
inline Value split(double a) {
  const double c = 0x1.0000002p+27 * a;  // (2^27 + 1) a
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// a b = p + e exactly, barring underflow of e (Dekker's product).
inline Value two_prod(double a, double b) {
  const double p = a * b;
  const Value as = split(a);
  const Value bs = split(b);
  const double e = (((as.hi * bs.hi) - p) + (as.hi * bs.lo) + (as.lo * bs.hi)) + (as.lo * bs.lo);
  return {p, e};
}

// x + y, within 3 u^2.
inline Value add(Value x, Value y) {
  const Value s = two_sum(x.hi, y.hi);
  const Value t = two_sum(x.lo, y.lo);
  const Value v = fast_two_sum(s.hi, s.lo + t.hi);
  return fast_two_sum(v.hi, t.lo + v.lo);
}

// x + b, within 2 u^2.
inline Value add(Value x, double b) {
  const Value s = two_sum(x.hi, b);
  return fast_two_sum(s.hi, x.lo + s.lo);
}

// x b, within 2 u^2.
inline Value mul(Value x, double b) {
  const Value c = two_prod(x.hi, b);
  return fast_two_sum(c.hi, c.lo + (x.lo * b));
}

// x y, within 5 u^2.
inline Value mul(Value x, Value y) {
  const Value c = two_prod(x.hi, y.hi);
  const double t = (x.hi * y.lo) + (x.lo * y.hi);
  return fast_two_sum(c.hi, c.lo + t);
}

// x / b, within 3 u^2.
inline Value div(Value x, double b) {
  const double q = x.hi / b;
  const Value p = two_prod(q, b);
  const double r = ((x.hi - p.hi) - p.lo) + x.lo;
  return fast_two_sum(q, r / b);
}

// x / y, within 15 u^2.
inline Value div(Value x, Value y) {
  const double q = x.hi / y.hi;
  const Value r = add(x, mul(y, -q));
  return fast_two_sum(q, r.hi / y.hi);
}

inline Value negate(Value x) { return {-x.hi, -x.lo}; }

}  // namespace dd

using dd::Value;

bool valid_when(int when) { return when == 0 || when == 1; }

// t = (1 + rate) ^ nper and u = t - 1, with 1 + rate = base.hi + base.lo.
struct Growth {
  Value base;
  Value t;
  Value u;
};

// power_of_growth is power(base.hi, nper). See the header for the two ways.
Growth growth(double rate, double nper, double power_of_growth) {
  Growth g;
  g.base = dd::two_sum(1.0, rate);
  const double p = power_of_growth;
  if (p >= 0.5 && p < 4.0 && nper == std::floor(nper) && std::fabs(nper) <= 2147483648.0) {
    // t - 1 keeps its relative accuracy only if t is known to well below an
    // ulp: square base in double-double, at most 31 squarings and 32 products
    // (each within 5 u^2, so t within 320 u^2).
    auto k = static_cast<std::uint64_t>(std::fabs(nper));
    Value result{1.0, 0.0};
    Value square = g.base;
    while (k != 0) {
      if ((k & 1U) != 0) {
        result = dd::mul(result, square);
      }
      k >>= 1U;
      if (k != 0) {
        square = dd::mul(square, square);
      }
    }
    g.t = nper < 0 ? dd::div(Value{1.0, 0.0}, result) : result;
  } else if (g.base.lo == 0.0 || p == 0.0 || !std::isfinite(p)) {
    g.t = {p, 0.0};  // 1 + rate is a double: power() is t, rounded once
  } else {
    // (hi + lo) ^ n = hi ^ n (1 + lo / hi) ^ n, and with m = n lo / hi,
    // (1 + lo / hi) ^ n = 1 + m + m^2 / 2 + O(m^3 + n (lo / hi)^2).
    const double m = nper * (g.base.lo / g.base.hi);
    const double c = m + ((m * m) * 0.5);
    g.t = dd::fast_two_sum(p, p * c);
  }
  g.u = dd::add(g.t, -1.0);
  return g;
}

// f = (1 + rate * when) * (t - 1) / rate, rate != 0.
Value annuity_factor(const Growth &g, double rate, int when) {
  const Value f = dd::div(g.u, rate);
  return when == 1 ? dd::mul(f, g.base) : f;
}

// numpy-financial's expressions in plain double arithmetic, one rounded
// operation at a time, for what the double-double path cannot represent.
double plain_factor(double rate, double t, int when) { return ((1.0 + (rate * when)) * (t - 1.0)) / rate; }

double plain_fv(double rate, double nper, double pmt, double pv, int when, double t) {
  if (rate == 0.0) {
    return -(pv + (pmt * nper));
  }
  return -((pv * t) + (pmt * plain_factor(rate, t, when)));
}

double plain_pv(double rate, double nper, double pmt, double fv, int when, double t) {
  if (rate == 0.0) {
    return -(fv + (pmt * nper));
  }
  return -(fv + (pmt * plain_factor(rate, t, when))) / t;
}

double plain_pmt(double rate, double nper, double pv, double fv, int when, double t) {
  if (rate == 0.0) {
    return -(fv + pv) / nper;
  }
  return -(fv + (pv * t)) / plain_factor(rate, t, when);
}

// Checked before the division by rate that it avoids: rate == 0 has
// numpy-financial's own branch in each function.
Value fv_value(double rate, double nper, Value pmt, double pv, int when, double power_of_growth) {
  if (rate == 0.0) {
    return dd::negate(dd::add(dd::mul(pmt, nper), pv));
  }
  const Growth g = growth(rate, nper, power_of_growth);
  const Value sum = dd::add(dd::mul(g.t, pv), dd::mul(annuity_factor(g, rate, when), pmt));
  return dd::negate(sum);
}

Value pmt_value(double rate, double nper, double pv, double fv, int when, double power_of_growth) {
  if (rate == 0.0) {
    return dd::negate(dd::div(dd::two_sum(fv, pv), nper));
  }
  const Growth g = growth(rate, nper, power_of_growth);
  const Value sum = dd::add(dd::mul(g.t, pv), fv);
  return dd::negate(dd::div(sum, annuity_factor(g, rate, when)));
}

// The interest and the whole payment of period per, in double-double; false
// for a per outside 1 .. nper or an invalid when (both then NaN).
bool payment_parts(double rate, double per, double nper, double pv, double fv, int when, Value *payment,
                   Value *interest) {
  if (!valid_when(when) || !(per >= 1.0 && per <= nper)) {
    return false;
  }
  const double base = growth_base(rate);
  *payment = pmt_value(rate, nper, pv, fv, when, power(base, nper));
  if (per == 1.0 && when == 1) {
    *interest = {0.0, 0.0};  // paid at once: nothing has accrued
    return true;
  }
  const double done = per - 1.0;
  const Value owed = fv_value(rate, done, *payment, pv, when, power(base, done));
  Value i = dd::mul(owed, rate);
  if (when == 1) {
    i = dd::div(i, dd::two_sum(1.0, rate));  // paid a period earlier
  }
  *interest = i;
  return true;
}

void plain_parts(double rate, double per, double nper, double pv, double fv, int when, double *payment,
                 double *interest) {
  const double base = growth_base(rate);
  *payment = plain_pmt(rate, nper, pv, fv, when, power(base, nper));
  if (per == 1.0 && when == 1) {
    *interest = 0.0;
    return;
  }
  const double done = per - 1.0;
  double i = plain_fv(rate, done, *payment, pv, when, power(base, done)) * rate;
  if (when == 1) {
    i = i / (1.0 + rate);
  }
  *interest = i;
}

// The sign of the exact sum of four doubles: the sum is turned into a
// nonoverlapping expansion by 2Sum (Shewchuk's grow-expansion, which is
// exact), whose largest nonzero component carries the sign.
int sign_of_sum(double a, double b, double c, double d) {
  double parts[4] = {0.0, 0.0, 0.0, 0.0};
  int count = 0;
  const double terms[4] = {a, b, c, d};
  for (const double x : terms) {
    double q = x;
    int kept = 0;
    for (int j = 0; j < count; ++j) {
      const Value s = dd::two_sum(q, parts[j]);
      q = s.hi;
      if (s.lo != 0.0) {
        parts[kept++] = s.lo;
      }
    }
    parts[kept++] = q;
    count = kept;
  }
  for (int j = count - 1; j >= 0; --j) {
    if (parts[j] != 0.0) {
      return parts[j] > 0.0 ? 1 : -1;
    }
  }
  return 0;
}

// x1 + x2 + x3 + x4 (exactly, not rounded) to the nearest integer, halves
// away from zero, into *result; false if |x1| >= 2^53 or a term is not
// finite. x2, x3 and x4 must each be at most ulp(x1) / 2 + ulp(x1) / 2^40
// in size (the low parts of exact products with x1 their high part).
// Why it is exact: with k = floor(x1) and f = x1 - k (both exact, |x1| <
// 2^53), the sum is k + r with r = f + x2 + x3 + x4 in (-1, 2), and the
// rounded integer is k plus a step from -1 to 2 decided by which of the
// half-integers -1/2, 1/2, 3/2 r lies above; each comparison is the sign of
// an exact sum of four doubles ((f - c) is exact), never a rounded value,
// so no double rounding can move a value across a half.
bool round_half_away(double x1, double x2, double x3, double x4, std::int64_t *result) {
  if (!(std::fabs(x1) < kTwo53) || !std::isfinite(x2) || !std::isfinite(x3) || !std::isfinite(x4)) {
    return false;
  }
  const double k = std::floor(x1);
  const double f = x1 - k;
  const int sign = sign_of_sum(x1, x2, x3, x4);
  // At or above a half counts for a positive sum, strictly above for a negative one.
  const int at_least = sign >= 0 ? 0 : 1;
  int step = -1;
  const double halves[3] = {-0.5, 0.5, 1.5};
  for (const double c : halves) {
    if (sign_of_sum(f - c, x2, x3, x4) >= at_least) {
      ++step;
    }
  }
  *result = static_cast<std::int64_t>(k) + step;
  return true;
}

// Whole cents of a value held as the exact pair hi + lo.
bool to_cents(Value v, std::int64_t *cents) {
  const Value a = dd::two_prod(100.0, v.hi);
  const Value b = dd::two_prod(100.0, v.lo);
  return round_half_away(a.hi, a.lo, b.hi, b.lo, cents);
}

// The double nearest cents / 100: cents is exact as a double below 2^53, and
// a division is correctly rounded.
double from_cents(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

bool fits(std::int64_t cents) { return cents > -9007199254740992LL && cents < 9007199254740992LL; }

void put(double *array, std::size_t k, double value) {
  if (array != nullptr) {
    array[k] = value;
  }
}

bool cents_schedule(double rate, std::size_t nper, double pv, int when, double *payment, double *interest,
                    double *principal, double *balance) {
  const double n = static_cast<double>(nper);
  const double exact_payment = pmt(rate, n, pv, 0.0, when);
  std::int64_t owed = 0;
  std::int64_t each = 0;
  if (!to_cents({pv, 0.0}, &owed) || !to_cents({exact_payment, 0.0}, &each)) {
    return false;
  }
  for (std::size_t k = 0; k < nper; ++k) {
    std::int64_t accrued = 0;
    if (k != 0 || when != 1) {
      // rate * owed is exact as a pair of doubles, owed being a whole number
      // of cents below 2^53.
      const Value v = dd::two_prod(-rate, static_cast<double>(owed));
      if (!round_half_away(v.hi, v.lo, 0.0, 0.0, &accrued)) {
        return false;
      }
    }
    // The last payment takes whatever is left, so that nothing is owed.
    const std::int64_t repaid = k + 1 == nper ? -owed : each - accrued;
    const std::int64_t paid = repaid + accrued;
    owed += repaid;
    if (!fits(paid) || !fits(repaid) || !fits(owed)) {
      return false;
    }
    put(payment, k, from_cents(paid));
    put(interest, k, from_cents(accrued));
    put(principal, k, from_cents(repaid));
    put(balance, k, from_cents(owed));
  }
  return true;
}

}  // namespace

double growth_base(double rate) { return 1.0 + rate; }

double fv_with_power(double rate, double nper, double pmt, double pv, int when, double power_of_growth) {
  if (!valid_when(when)) {
    return kNaN;
  }
  const double result = fv_value(rate, nper, {pmt, 0.0}, pv, when, power_of_growth).hi;
  return std::isfinite(result) ? result : plain_fv(rate, nper, pmt, pv, when, power_of_growth);
}

double pv_with_power(double rate, double nper, double pmt, double fv, int when, double power_of_growth) {
  if (!valid_when(when)) {
    return kNaN;
  }
  double result;
  if (rate == 0.0) {
    result = -dd::add(dd::two_prod(pmt, nper), fv).hi;
  } else {
    const Growth g = growth(rate, nper, power_of_growth);
    const Value sum = dd::add(dd::mul(annuity_factor(g, rate, when), pmt), fv);
    result = -dd::div(sum, g.t).hi;
  }
  return std::isfinite(result) ? result : plain_pv(rate, nper, pmt, fv, when, power_of_growth);
}

double pmt_with_power(double rate, double nper, double pv, double fv, int when, double power_of_growth) {
  if (!valid_when(when)) {
    return kNaN;
  }
  const double result = pmt_value(rate, nper, pv, fv, when, power_of_growth).hi;
  return std::isfinite(result) ? result : plain_pmt(rate, nper, pv, fv, when, power_of_growth);
}

double fv(double rate, double nper, double pmt, double pv, int when) {
  return fv_with_power(rate, nper, pmt, pv, when, power(growth_base(rate), nper));
}

double pv(double rate, double nper, double pmt, double fv, int when) {
  return pv_with_power(rate, nper, pmt, fv, when, power(growth_base(rate), nper));
}

double pmt(double rate, double nper, double pv, double fv, int when) {
  return pmt_with_power(rate, nper, pv, fv, when, power(growth_base(rate), nper));
}

double nper(double rate, double pmt, double pv, double fv, int when) {
  if (!valid_when(when)) {
    return kNaN;
  }
  if (rate == 0.0) {
    const double result = -dd::div(dd::two_sum(fv, pv), pmt).hi;
    return std::isfinite(result) ? result : -(fv + pv) / pmt;
  }
  const Value base = dd::two_sum(1.0, rate);
  const Value z = dd::div(when == 1 ? dd::mul(base, pmt) : Value{pmt, 0.0}, rate);
  // (z - fv) / (z + pv) = 1 + q: fv + pv is exact as a pair, so an argument
  // near 1 (nper near 0) keeps its digits.
  const Value q = dd::div(dd::negate(dd::two_sum(fv, pv)), dd::add(z, pv));
  const Value x = dd::add(q, 1.0);
  double result = kNaN;
  if (x.hi > 0.0 && base.hi > 0.0) {
    // log(hi + lo) = log(hi) + lo / hi, within (lo / hi)^2 / 2 <= 2^-107.
    const Value log_x = dd::two_sum(natural_log(x.hi), x.lo / x.hi);
    const Value log_base = dd::two_sum(natural_log(base.hi), base.lo / base.hi);
    result = dd::div(log_x, log_base).hi;
  }
  if (std::isfinite(result)) {
    return result;
  }
  const double plain_z = (pmt * (1.0 + (rate * when))) / rate;
  return natural_log((plain_z - fv) / (plain_z + pv)) / natural_log(1.0 + rate);
}

double ipmt(double rate, double per, double nper, double pv, double fv, int when) {
  Value payment{};
  Value interest{};
  if (!payment_parts(rate, per, nper, pv, fv, when, &payment, &interest)) {
    return kNaN;
  }
  if (std::isfinite(interest.hi)) {
    return interest.hi;
  }
  double plain_payment = 0.0;
  double plain_interest = 0.0;
  plain_parts(rate, per, nper, pv, fv, when, &plain_payment, &plain_interest);
  return plain_interest;
}

double ppmt(double rate, double per, double nper, double pv, double fv, int when) {
  Value payment{};
  Value interest{};
  if (!payment_parts(rate, per, nper, pv, fv, when, &payment, &interest)) {
    return kNaN;
  }
  const double result = dd::add(payment, dd::negate(interest)).hi;
  if (std::isfinite(result)) {
    return result;
  }
  double plain_payment = 0.0;
  double plain_interest = 0.0;
  plain_parts(rate, per, nper, pv, fv, when, &plain_payment, &plain_interest);
  return plain_payment - plain_interest;
}

double round_to_cents(double value) {
  std::int64_t cents = 0;
  if (!to_cents({value, 0.0}, &cents)) {
    return value;
  }
  return from_cents(cents);
}

bool amortization_schedule(double rate, std::size_t nper, double pv, int when, bool cents, double *payment,
                           double *interest, double *principal, double *balance) {
  if (cents) {
    return cents_schedule(rate, nper, pv, when, payment, interest, principal, balance);
  }
  // interest = -rate * what was owed after the last payment (nothing in the
  // first period when paid at once), the balance carried in double-double.
  const double n = static_cast<double>(nper);
  const Value each = pmt_value(rate, n, pv, 0.0, when, power(growth_base(rate), n));
  const double shown = pmt(rate, n, pv, 0.0, when);
  Value owed{pv, 0.0};
  for (std::size_t k = 0; k < nper; ++k) {
    const Value accrued = k == 0 && when == 1 ? Value{0.0, 0.0} : dd::mul(owed, -rate);
    const Value repaid = dd::add(each, dd::negate(accrued));
    owed = dd::add(owed, repaid);
    put(payment, k, shown);
    put(interest, k, accrued.hi);
    put(principal, k, repaid.hi);
    put(balance, k, owed.hi);
  }
  return true;
}

}  // namespace zelkora::formulas::annuity
