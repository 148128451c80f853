// numpy-financial's closed forms and the amortization schedule, in
// double-double arithmetic where it counts: see annuity_forms.hpp.
#include "annuity_forms.hpp"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

#include "double_double.hpp"
#include "power.hpp"
#include "power_detail.hpp"

// x86-64: the fused multiply-add instruction in the one function that uses
// it (chosen at run time); AArch64 and s390x have it in their baseline.
#if ZELKORA_POWER_FMA_KERNEL && defined(__x86_64__)
#define ZELKORA_ANNUITY_FMA __attribute__((target("fma")))
#else
#define ZELKORA_ANNUITY_FMA
#endif
#define ZELKORA_ANNUITY_INLINE [[gnu::always_inline]] inline

namespace zelkora::finance::annuity {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTwo53 = 9007199254740992.0;

using dd::Value;

bool valid_when(int when) { return when == 0 || when == 1; }

// t = (1 + rate) ^ nper and u = t - 1, with 1 + rate = base.hi + base.lo.
struct Growth {
  Value base;
  Value t;
  Value u;
};

// e^y - 1 in double-double, within a few u^2 relative, for |y| < 64: y is
// halved down to 2^-9 or less, where Taylor's series to y^11 / 11! leaves
// less than 2^-110 out, and e^2s - 1 = (e^s - 1)(e^s - 1 + 2) doubles it back
// (each step keeps the relative accuracy: no cancellation).
Value expm1(Value y) {
  int halvings = 0;
  while (std::fabs(y.hi) > 0x1p-9 && halvings < 16) {
    y = {y.hi * 0.5, y.lo * 0.5};
    ++halvings;
  }
  Value p{1.0, 0.0};
  for (int j = 11; j >= 2; --j) {
    p = dd::add(dd::div(dd::mul(p, y), static_cast<double>(j)), 1.0);
  }
  Value e = dd::mul(p, y);
  for (int k = 0; k < halvings; ++k) {
    e = dd::mul(e, dd::add(e, 2.0));
  }
  return e;
}

// log(1 + rate) in double-double, 1 + rate = base.hi + base.lo > 0: the
// double estimate l = log(hi) + lo / hi, then one Newton step for
// e^L = 1 + rate, L = l + ((1 + rate) (e^-l - 1) + rate), which squares its
// relative error (2^-52 or so) away.
Value log1p(double rate, Value base) {
  const double l = natural_log(base.hi) + (base.lo / base.hi);
  const Value correction = dd::add(dd::mul(expm1({-l, 0.0}), base), rate);
  return dd::add(correction, l);
}

// base ^ k in double-double by squaring, for growth() below: at most 31
// squarings and 32 products (each within 5 u^2, so within 320 u^2).
// Every product's operands and result lie within about [1/4, 4] there
// (base ^ j for j <= k, and base ^ k is t, near power(hi, nper) in
// [1/2, 4) or its reciprocal), far from overflow and underflow, so
// Dekker's two_prod is exact in each; a fused multiply-add gives the same
// exact pair (p = a b rounded, e = a b - p, one rounding of an exact
// double) in two instructions instead of seventeen. The two versions below
// differ in that alone and so give the same bits; the fused one runs where
// the processor has the instruction (chosen at run time on x86-64).
template <bool kFused>
ZELKORA_ANNUITY_INLINE Value exact_product(double a, double b) {
  if constexpr (kFused) {
    const double p = a * b;
    return {p, __builtin_fma(a, b, -p)};
  } else {
    return dd::two_prod(a, b);
  }
}

// dd::mul and dd::div, operation for operation, but for exact_product:
// where every exact_product's pair is exact, the same bits either way.
template <bool kFused>
ZELKORA_ANNUITY_INLINE Value product(Value x, Value y) {
  const Value c = exact_product<kFused>(x.hi, y.hi);
  const double t = (x.hi * y.lo) + (x.lo * y.hi);
  return dd::fast_two_sum(c.hi, c.lo + t);
}

template <bool kFused>
ZELKORA_ANNUITY_INLINE Value product(Value x, double b) {
  const Value c = exact_product<kFused>(x.hi, b);
  return dd::fast_two_sum(c.hi, c.lo + (x.lo * b));
}

template <bool kFused>
ZELKORA_ANNUITY_INLINE Value quotient(Value x, double b) {
  const double q = x.hi / b;
  const Value p = exact_product<kFused>(q, b);
  const double r = ((x.hi - p.hi) - p.lo) + x.lo;
  return dd::fast_two_sum(q, r / b);
}

template <bool kFused>
ZELKORA_ANNUITY_INLINE Value quotient(Value x, Value y) {
  const double q = x.hi / y.hi;
  const Value r = dd::add(x, product<kFused>(y, -q));
  return dd::fast_two_sum(q, r.hi / y.hi);
}

template <bool kFused>
ZELKORA_ANNUITY_INLINE Value whole_power_by(Value base, std::uint64_t k) {
  Value result{1.0, 0.0};
  Value square = base;
  while (k != 0) {
    if ((k & 1U) != 0) {
      result = product<kFused>(result, square);
    }
    k >>= 1U;
    if (k != 0) {
      square = product<kFused>(square, square);
    }
  }
  return result;
}

#if ZELKORA_POWER_FMA_KERNEL
ZELKORA_ANNUITY_FMA Value whole_power_fused(Value base, std::uint64_t k) { return whole_power_by<true>(base, k); }
#endif

#if ZELKORA_POWER_FMA_KERNEL
// Whether the fused versions can run here.
bool fused_available() {
#if defined(__x86_64__)
  // 0: not yet known, 1: no, 2: yes (threads that race to find out agree).
  static std::atomic<int> known{0};
  int state = known.load(std::memory_order_relaxed);
  if (state == 0) {
    state = power_detail::kernel_available(power_detail::KernelKind::kFma) ? 2 : 1;
    known.store(state, std::memory_order_relaxed);
  }
  return state == 2;
#else
  return true;
#endif
}
#endif

Value whole_power(Value base, std::uint64_t k) {
#if ZELKORA_POWER_FMA_KERNEL
  if (fused_available()) {
    return whole_power_fused(base, k);
  }
#endif
  return whole_power_by<false>(base, k);
}

// power_of_growth is power(base.hi, nper). See the header for the three ways.
Growth growth(double rate, double nper, double power_of_growth) {
  Growth g;
  g.base = dd::two_sum(1.0, rate);
  const double p = power_of_growth;
  const bool near_one = p >= 0.5 && p < 4.0;
  // Squaring gives t to about 2^-98 of it, so t - 1 to 2^-98 / |t - 1|:
  // enough unless t is within 2^-30 of 1, where e^y - 1 below is cheap (no
  // halving) and keeps t - 1's relative accuracy however small it is.
  if (near_one && std::fabs(p - 1.0) >= 0x1p-30 && nper == std::floor(nper) && std::fabs(nper) <= 2147483648.0) {
    // t - 1 keeps its relative accuracy only if t is known to well below an
    // ulp: base squared in double-double (whole_power), t within 320 u^2.
    const Value result = whole_power(g.base, static_cast<std::uint64_t>(std::fabs(nper)));
    g.t = nper < 0 ? dd::div(Value{1.0, 0.0}, result) : result;
  } else if (near_one && g.base.hi > 0.0) {
    // The same for a fractional nper, or t near 1:
    // t - 1 = e^(nper log(1 + rate)) - 1, with |nper log(1 + rate)| < log 4.
    g.u = expm1(dd::mul(log1p(rate, g.base), nper));
    g.t = dd::add(g.u, 1.0);
    return g;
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

// fv's, pmt's and pv's double-double formulas for rate != 0 and t between
// 2^-512 and 2^512, with Dekker's products or fused ones (see product and
// quotient above). The fused ones are taken only where each exact_product
// is exact either way: rate, nper and t of magnitudes in [2^-100, 2^100]
// and amounts 0 or in that range (fused_fits). Then t - 1 is at least
// 2^-301 (at least 2^-31 by squaring, 1/2 from power(), e^y - 1 for
// |y| >= |nper log(1 + rate)| >= 2^-300 otherwise), t - 1 over rate at
// least 2^-401, f at least 2^-454 (1 + rate >= 2^-53), f pmt and t pv at
// least 2^-554, and nothing above 2^400: each product a b in there, and
// each quotient's q b (near its dividend), has a nonzero result far above
// 2^-969 (its error a b - p then a double, which Dekker's product computes
// exactly) or is zero (error +0 either way), and no splitting overflows.
// The one dividend that can be smaller is a sum that cancels (pmt's
// t pv + fv, pv's f pmt + fv): the fused form gives way to the plain one
// where such a sum lies below 2^-800.
template <bool kFused>
ZELKORA_ANNUITY_INLINE Value factor_by(const Growth &g, double rate, int when) {
  const Value f = quotient<kFused>(g.u, rate);
  return when == 1 ? product<kFused>(f, g.base) : f;
}

bool sum_fits(Value sum) { return sum.hi == 0.0 || std::fabs(sum.hi) >= 0x1p-800; }

// -(t pv + f pmt)
template <bool kFused>
ZELKORA_ANNUITY_INLINE Value fv_formula(const Growth &g, double rate, double pmt, double pv, int when) {
  return dd::negate(dd::add(product<kFused>(g.t, pv), product<kFused>(factor_by<kFused>(g, rate, when), pmt)));
}

// -(t pv + fv) / f; false where the fused form gives way.
template <bool kFused>
ZELKORA_ANNUITY_INLINE bool pmt_formula(const Growth &g, double rate, double pv, double fv, int when, Value *result) {
  const Value sum = dd::add(product<kFused>(g.t, pv), fv);
  if (kFused && !sum_fits(sum)) {
    return false;
  }
  *result = dd::negate(quotient<kFused>(sum, factor_by<kFused>(g, rate, when)));
  return true;
}

// -(f pmt + fv) / t, rounded; false where the fused form gives way.
template <bool kFused>
ZELKORA_ANNUITY_INLINE bool pv_formula(const Growth &g, double rate, double pmt, double fv, int when, double *result) {
  const Value sum = dd::add(product<kFused>(factor_by<kFused>(g, rate, when), pmt), fv);
  if (kFused && !sum_fits(sum)) {
    return false;
  }
  *result = -quotient<kFused>(sum, g.t).hi;
  return true;
}

#if ZELKORA_POWER_FMA_KERNEL
bool moderate(double x) {
  const double a = std::fabs(x);
  return a >= 0x1p-100 && a <= 0x1p100;
}

bool fused_fits(double rate, double nper, double power_of_growth, double a, double b) {
  return moderate(rate) && moderate(nper) && moderate(power_of_growth) && (a == 0.0 || moderate(a)) &&
         (b == 0.0 || moderate(b)) && fused_available();
}

ZELKORA_ANNUITY_FMA Value fv_formula_fused(const Growth &g, double rate, double pmt, double pv, int when) {
  return fv_formula<true>(g, rate, pmt, pv, when);
}
ZELKORA_ANNUITY_FMA bool pmt_formula_fused(const Growth &g, double rate, double pv, double fv, int when,
                                           Value *result) {
  return pmt_formula<true>(g, rate, pv, fv, when, result);
}
ZELKORA_ANNUITY_FMA bool pv_formula_fused(const Growth &g, double rate, double pmt, double fv, int when,
                                          double *result) {
  return pv_formula<true>(g, rate, pmt, fv, when, result);
}
#endif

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
Value fv_value(double rate, double nper, double pmt, double pv, int when, double power_of_growth) {
  if (rate == 0.0) {
    return dd::negate(dd::add(dd::two_prod(pmt, nper), pv));
  }
  const Growth g = growth(rate, nper, power_of_growth);
#if ZELKORA_POWER_FMA_KERNEL
  if (fused_fits(rate, nper, power_of_growth, pmt, pv)) {
    return fv_formula_fused(g, rate, pmt, pv, when);
  }
#endif
  return fv_formula<false>(g, rate, pmt, pv, when);
}

// Past 2^512, pv * t and pmt * f may overflow where fv, pmt and pv
// themselves do not: these are then worked out from v = 1 / t and f / t =
// (1 + rate * when) * (1 - v) / rate instead, with v from
// power(1 + rate, -nper) if t itself overflowed.
constexpr double kLargeGrowth = 0x1p512;

struct Scaled {
  Value v;       // 1 / t
  Value factor;  // f / t
};

Scaled scaled(const Growth &g, double rate, double nper, int when, double power_of_growth) {
  Scaled s;
  if (std::isfinite(power_of_growth)) {
    s.v = dd::div(Value{1.0, 0.0}, g.t);
  } else {
    s.v = growth(rate, -nper, power(g.base.hi, -nper)).t;
  }
  const Value f = dd::div(dd::add(dd::negate(s.v), 1.0), rate);
  s.factor = when == 1 ? dd::mul(f, g.base) : f;
  return s;
}

// pmt_formula, fused where it may be. (Out of line: pmt_value stays as
// small as it was, and is compiled into its callers as before.)
[[gnu::noinline]] Value pmt_formula_either(const Growth &g, double rate, double nper, double pv, double fv, int when,
                                           double power_of_growth) {
  Value result{};
#if ZELKORA_POWER_FMA_KERNEL
  if (fused_fits(rate, nper, power_of_growth, pv, fv) && pmt_formula_fused(g, rate, pv, fv, when, &result)) {
    return result;
  }
#endif
  static_cast<void>(nper);  // only the fused variant's range check reads them
  static_cast<void>(power_of_growth);
  pmt_formula<false>(g, rate, pv, fv, when, &result);
  return result;
}

Value pmt_value(double rate, double nper, double pv, double fv, int when, double power_of_growth) {
  if (rate == 0.0) {
    return dd::negate(dd::div(dd::two_sum(fv, pv), nper));
  }
  const Growth g = growth(rate, nper, power_of_growth);
  if (std::fabs(power_of_growth) > kLargeGrowth) {
    const Scaled s = scaled(g, rate, nper, when, power_of_growth);
    return dd::negate(dd::div(dd::add(dd::mul(s.v, fv), pv), s.factor));
  }
  return pmt_formula_either(g, rate, nper, pv, fv, when, power_of_growth);
}

// ipmt and ppmt, for rate != 0 and per in 1 .. nper, in closed forms that
// follow from numpy-financial's definitions. With k = per - 1, m = nper - k
// and u_j = t_j - 1, the balance fv(rate, k, pmt, pv, when) is
//   (fv u_k - pv t_k u_m) / u_n
// (pmt's own expression put in and t_n u_k - t_k u_n = -t_k u_m used), so
//   ipmt = rate (fv u_k / u_n - pv (t_k / u_n) u_m) / (1 + rate * when)
//   ppmt = pmt - ipmt = -rate (t_k / u_n) (fv + pv) / (1 + rate * when)
// neither of which cancels unless fv and pv do: a loan's last interest is a
// small difference of large terms in the definition, not here. The ratios
// come first so that nothing overflows where the result does not.
// t_n is t_k t_m, not a power of its own: the errors of t_k and t_m then
// cancel in the ratios (t_k u_m / u_n is 1 - 1 / t_m + ... whatever t_k's),
// and one power fewer is computed.
struct Periods {
  Growth k, m;
  Value u_n;
};

Periods periods(double rate, double per, double nper) {
  const double base = growth_base(rate);
  const double k = per - 1.0;
  const double m = nper - k;
  Periods p{growth(rate, k, power(base, k)), growth(rate, m, power(base, m)), {}};
  p.u_n = dd::add(dd::mul(p.k.t, p.m.t), -1.0);
  return p;
}

Value interest_value(double rate, double per, double nper, double pv, double fv, int when) {
  const Periods p = periods(rate, per, nper);
  const Value owed_fv = dd::mul(dd::div(p.k.u, p.u_n), fv);
  const Value owed_pv = dd::mul(dd::mul(dd::div(p.k.t, p.u_n), p.m.u), pv);
  const Value i = dd::mul(dd::add(owed_fv, dd::negate(owed_pv)), rate);
  return when == 1 ? dd::div(i, p.k.base) : i;
}

Value principal_value(double rate, double per, double nper, double pv, double fv, int when) {
  const Periods p = periods(rate, per, nper);
  // rate / u_n first: u_n is as small as the rate (e.g. 1e-300) when t_n is near 1.
  const Value v = dd::mul(dd::mul(dd::div(Value{-rate, 0.0}, p.u_n), p.k.t), dd::two_sum(fv, pv));
  return when == 1 ? dd::div(v, p.k.base) : v;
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

// x * y for a result that may overflow: the double-double product where it
// is finite, else the plain product of the high parts (an infinity of the
// right sign: the double-double one would be a NaN).
namespace {
double product(Value x, Value y) {
  const double p = dd::mul(x, y).hi;
  return std::isfinite(p) ? p : x.hi * y.hi;
}
}  // namespace

double fv_with_power(double rate, double nper, double pmt, double pv, int when, double power_of_growth) {
  if (!valid_when(when)) {
    return kNaN;
  }
  if (rate != 0.0 && std::fabs(power_of_growth) > kLargeGrowth) {
    // -(pv + pmt f / t) t: the two terms may overflow where fv does not, or
    // overflow to infinities of opposite signs where fv is one infinity.
    const Growth g = growth(rate, nper, power_of_growth);
    const Scaled sc = scaled(g, rate, nper, when, power_of_growth);
    const double result = -product(dd::add(dd::mul(sc.factor, pmt), pv), g.t);
    if (!std::isnan(result)) {
      return result;
    }
  }
  const double result = fv_value(rate, nper, pmt, pv, when, power_of_growth).hi;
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
    if (std::fabs(power_of_growth) > kLargeGrowth) {
      const Scaled sc = scaled(g, rate, nper, when, power_of_growth);
      result = -dd::add(dd::mul(sc.v, fv), dd::mul(sc.factor, pmt)).hi;
    } else if (std::fabs(power_of_growth) < 1.0 / kLargeGrowth) {
      // t tiny, perhaps subnormal (and so short of digits): times 1 / t,
      // from power(1 + rate, -nper), rather than divided by t.
      const Value sum = dd::add(dd::mul(annuity_factor(g, rate, when), pmt), fv);
      const Value v = growth(rate, -nper, power(g.base.hi, -nper)).t;
      if (std::isfinite(v.hi)) {
        result = -product(sum, v);
      } else {  // 1 / t beyond DBL_MAX: in two halves
        const double half = -nper * 0.5;
        const Value w = growth(rate, half, power(g.base.hi, half)).t;
        result = -product(dd::mul(sum, w), w);
      }
      if (std::isinf(result)) {
        return result;
      }
    } else {
#if ZELKORA_POWER_FMA_KERNEL
      if (!fused_fits(rate, nper, power_of_growth, pmt, fv) || !pv_formula_fused(g, rate, pmt, fv, when, &result)) {
        pv_formula<false>(g, rate, pmt, fv, when, &result);
      }
#else
      pv_formula<false>(g, rate, pmt, fv, when, &result);
#endif
    }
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
  // (z - fv) / (z + pv) = 1 + q, q = -(fv + pv) / (z + pv)
  //   = -(fv + pv) rate / (pmt (1 + rate * when) + pv rate):
  // fv + pv is exact as a pair, so an argument near 1 (nper near 0) keeps its
  // digits, and no z overflows for a tiny rate.
  const Value zr = when == 1 ? dd::mul(base, pmt) : Value{pmt, 0.0};
  const Value sum = dd::two_sum(fv, pv);
  const Value denominator = dd::add(zr, dd::two_prod(pv, rate));
  const Value q = dd::div(dd::mul(sum, -rate), denominator);
  const Value x = dd::add(q, 1.0);
  double result = kNaN;
  if (x.hi > 0.0 && base.hi > 0.0) {
    // log(hi + lo) = log(hi) + lo / hi, within (lo / hi)^2 / 2 <= 2^-107.
    const Value log_base = dd::two_sum(natural_log(base.hi), base.lo / base.hi);
    if (std::fabs(q.hi) < 0x1p-60) {
      // log(1 + q) = q within 2^-61 of it; q / log(1 + rate) as
      // -((fv + pv) / denominator) * (rate / log(1 + rate)), so that a tiny
      // rate's q, which may be subnormal, is not used.
      result = -dd::mul(dd::div(sum, denominator), dd::div(Value{rate, 0.0}, log_base)).hi;
    } else {
      const Value log_x = dd::two_sum(natural_log(x.hi), x.lo / x.hi);
      result = dd::div(log_x, log_base).hi;
    }
  }
  if (std::isfinite(result)) {
    return result;
  }
  const double plain_z = (pmt * (1.0 + (rate * when))) / rate;
  return natural_log((plain_z - fv) / (plain_z + pv)) / natural_log(1.0 + rate);
}

double ipmt(double rate, double per, double nper, double pv, double fv, int when) {
  if (!valid_when(when) || !(per >= 1.0 && per <= nper)) {
    return kNaN;
  }
  if (per == 1.0 && when == 1) {
    return 0.0;  // paid at once: nothing has accrued
  }
  if (rate != 0.0) {
    const double result = interest_value(rate, per, nper, pv, fv, when).hi;
    if (std::isfinite(result)) {
      return result;
    }
  }
  double payment = 0.0;
  double interest = 0.0;
  plain_parts(rate, per, nper, pv, fv, when, &payment, &interest);
  return interest;
}

double ppmt(double rate, double per, double nper, double pv, double fv, int when) {
  if (!valid_when(when) || !(per >= 1.0 && per <= nper)) {
    return kNaN;
  }
  if (rate == 0.0 || (per == 1.0 && when == 1)) {
    return pmt(rate, nper, pv, fv, when);  // no interest in this period
  }
  const double result = principal_value(rate, per, nper, pv, fv, when).hi;
  if (std::isfinite(result)) {
    return result;
  }
  double payment = 0.0;
  double interest = 0.0;
  plain_parts(rate, per, nper, pv, fv, when, &payment, &interest);
  return payment - interest;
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

}  // namespace zelkora::finance::annuity
