// The closed forms (zf_fv, zf_pv, zf_pmt, zf_nper, zf_ipmt, zf_ppmt) against
// MPFR, case by case: each result must be the double nearest the exact value
// of numpy-financial's equation for the given doubles (ties to even,
// subnormals, overflow to infinity). Only the public header is shared with
// the library; the equations are written here again from their definitions
// (ipmt from the balance after per - 1 periods, ppmt as pmt - ipmt), and
// evaluated at 600 bits and more with MPFR's exponent range, until two
// precisions agree well away from a rounding boundary.
//
// Seeded cases in classes, each reported apart:
//   ordinary     rates 1e-4 .. 0.03, 1 .. 480 periods, amounts to 1e7 in cents
//   tiny-rate    |rate| in 1e-300 .. 1e-10, up to a million periods
//   beyond       (1 + rate)^nper beyond the double range, the result finite
//                (or an overflow that the exact value has too)
//   extreme      amounts of 1e-300 .. 1e300; payments near DBL_MAX at tiny rates
//   fractional   fractional nper and per
//   subnormal    results among the subnormals
//   cancelling   amounts whose terms cancel to a few ulps of their size
//   near-tie     exact values that are ties between two doubles, or within
//                2^-92 .. 2^-112 of one (one period at a rate of 1/2, 1 or 3,
//                or period 2 of 2 at a rate of 1/2, amounts of 53 bits and a
//                small one beside them): a fast path
//                that decided these with too small an error bound would
//                misround some
//
//   zelkora_closed_forms_mpfr [CASES [SEED]]   # CASES per class and function
//
// fv, pv and pmt are checked twice: each case through the scalar function,
// and all the cases of a class through the array form (zf_fv_array, ...),
// whose wrong results are counted apart ("array").
//
// Exit status 1 on any result that is not the nearest double.
#include <ZelkoraCalculatorFinance/numbers.h>
#include <mpfr.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// splitmix64
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31U);
  }
  double uniform() { return static_cast<double>(next() >> 11U) * 0x1p-53; }
  double between(double a, double b) { return a + ((b - a) * uniform()); }
  double log_between(double a, double b) { return std::exp(between(std::log(a), std::log(b))); }
  bool coin() { return (next() & 1U) != 0; }
  double sign() { return coin() ? 1.0 : -1.0; }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

enum Function { kFv, kPv, kPmt, kNper, kIpmt, kPpmt, kFunctions };
const char *const kFunctionNames[kFunctions] = {"fv", "pv", "pmt", "nper", "ipmt", "ppmt"};

enum Class { kOrdinary, kTinyRate, kBeyond, kExtreme, kFractional, kSubnormal, kCancelling, kNearTie, kClasses };
const char *const kClassNames[kClasses] = {"ordinary",   "tiny-rate", "beyond",     "extreme",
                                           "fractional", "subnormal", "cancelling", "near-tie"};

struct Case {
  double rate, per, nper, a, b;  // a, b: the amounts in the function's order
  int when;
};

// ---- The exact values ----------------------------------------------------

struct Real {
  mpfr_t v;
  explicit Real(mpfr_prec_t p) { mpfr_init2(v, p); }
  ~Real() { mpfr_clear(v); }
  Real(const Real &) = delete;
  Real &operator=(const Real &) = delete;
};

constexpr mpfr_rnd_t N = MPFR_RNDN;

// t = (1 + r)^n and u = t - 1, 1 + r > 0 (u through expm1, so that it keeps
// its digits for a tiny r).
void growth(mpfr_t t, mpfr_t u, double rate, double n, mpfr_prec_t p) {
  Real y(p);
  mpfr_set_d(y.v, rate, N);
  mpfr_log1p(y.v, y.v, N);
  mpfr_mul_d(y.v, y.v, n, N);
  mpfr_exp(t, y.v, N);
  mpfr_expm1(u, y.v, N);
}

// B = pmt (1 + r when) / r
void worth(mpfr_t b, double pmt, double rate, int when) {
  mpfr_set_d(b, when == 1 ? rate : 0.0, N);
  mpfr_add_ui(b, b, 1, N);
  mpfr_mul_d(b, b, pmt, N);
  mpfr_div_d(b, b, rate, N);
}

// fv = -(pv t + B u)
void exact_fv(mpfr_t out, double rate, double nper, double pmt, double pv, int when, mpfr_prec_t p) {
  Real t(p), u(p), b(p);
  growth(t.v, u.v, rate, nper, p);
  worth(b.v, pmt, rate, when);
  mpfr_mul(b.v, b.v, u.v, N);
  mpfr_mul_d(t.v, t.v, pv, N);
  mpfr_add(out, t.v, b.v, N);
  mpfr_neg(out, out, N);
}

// pv = -(fv + B u) / t
void exact_pv(mpfr_t out, double rate, double nper, double pmt, double fv, int when, mpfr_prec_t p) {
  Real t(p), u(p), b(p);
  growth(t.v, u.v, rate, nper, p);
  worth(b.v, pmt, rate, when);
  mpfr_mul(b.v, b.v, u.v, N);
  mpfr_add_d(b.v, b.v, fv, N);
  mpfr_div(out, b.v, t.v, N);
  mpfr_neg(out, out, N);
}

// pmt = -(fv + pv t) / f, f = (1 + r when) u / r
void exact_pmt(mpfr_t out, double rate, double nper, double pv, double fv, int when, mpfr_prec_t p) {
  Real t(p), u(p), f(p);
  growth(t.v, u.v, rate, nper, p);
  worth(f.v, 1.0, rate, when);
  mpfr_mul(f.v, f.v, u.v, N);
  mpfr_mul_d(t.v, t.v, pv, N);
  mpfr_add_d(t.v, t.v, fv, N);
  mpfr_div(out, t.v, f.v, N);
  mpfr_neg(out, out, N);
}

// nper = log((z - fv) / (z + pv)) / log(1 + r), z = B for pmt; false where
// the ratio is not positive.
bool exact_nper(mpfr_t out, double rate, double pmt, double pv, double fv, int when, mpfr_prec_t p) {
  Real z(p), top(p), bottom(p);
  worth(z.v, pmt, rate, when);
  mpfr_sub_d(top.v, z.v, fv, N);
  mpfr_add_d(bottom.v, z.v, pv, N);
  if (mpfr_sgn(bottom.v) == 0 || mpfr_sgn(top.v) == 0 || mpfr_sgn(top.v) != mpfr_sgn(bottom.v)) {
    return false;
  }
  // log(top / bottom) = log1p((top - bottom) / bottom), with top - bottom =
  // -(fv + pv), where the ratio is near 1; log of the ratio elsewhere (a
  // ratio near 0 would be lost in q near -1).
  Real q(p);
  mpfr_div(q.v, top.v, bottom.v, N);
  if (mpfr_cmp_d(q.v, 0.5) < 0 || mpfr_cmp_d(q.v, 2.0) > 0) {
    mpfr_log(out, q.v, N);
  } else {
    mpfr_set_d(q.v, fv, N);
    mpfr_add_d(q.v, q.v, pv, N);
    mpfr_neg(q.v, q.v, N);
    mpfr_div(q.v, q.v, bottom.v, N);
    mpfr_log1p(out, q.v, N);
  }
  Real l(p);
  mpfr_set_d(l.v, rate, N);
  mpfr_log1p(l.v, l.v, N);
  mpfr_div(out, out, l.v, N);
  return true;
}

// numpy-financial's definitions: P = pmt(rate, nper, pv, fv, when), the
// interest fv(rate, per - 1, P, pv, when) rate (over 1 + rate at the
// beginning), 0 for the first period paid at once; the principal P - ipmt.
void exact_parts(mpfr_t interest, mpfr_t principal, double rate, double per, double nper, double pv, double fv,
                 int when, mpfr_prec_t p) {
  Real payment(p), t(p), u(p), b(p);
  exact_pmt(payment.v, rate, nper, pv, fv, when, p);
  if (per == 1.0 && when == 1) {
    mpfr_set_zero(interest, 1);
  } else {
    growth(t.v, u.v, rate, per - 1.0, p);
    // B for P: P (1 + r when) / r
    mpfr_set_d(b.v, rate, N);
    mpfr_mul_si(b.v, b.v, when, N);
    mpfr_add_ui(b.v, b.v, 1, N);
    mpfr_mul(b.v, b.v, payment.v, N);
    mpfr_div_d(b.v, b.v, rate, N);
    mpfr_mul(b.v, b.v, u.v, N);
    mpfr_mul_d(t.v, t.v, pv, N);
    mpfr_add(interest, t.v, b.v, N);
    mpfr_neg(interest, interest, N);
    mpfr_mul_d(interest, interest, rate, N);
    if (when == 1) {
      // over the exact 1 + rate (mpfr_div_d would take it rounded)
      mpfr_set_d(b.v, rate, N);
      mpfr_add_ui(b.v, b.v, 1, N);
      mpfr_div(interest, interest, b.v, N);
    }
  }
  mpfr_sub(principal, payment.v, interest, N);
}

// value at precision p; false: no value (NaN expected).
bool exact(Function f, const Case &c, mpfr_t out, mpfr_prec_t p) {
  switch (f) {
    case kFv:
      exact_fv(out, c.rate, c.nper, c.a, c.b, c.when, p);
      return true;
    case kPv:
      exact_pv(out, c.rate, c.nper, c.a, c.b, c.when, p);
      return true;
    case kPmt:
      exact_pmt(out, c.rate, c.nper, c.a, c.b, c.when, p);
      return true;
    case kNper:
      return exact_nper(out, c.rate, c.a, c.b, c.per, c.when, p);
    case kIpmt:
    case kPpmt: {
      Real interest(p), principal(p);
      exact_parts(interest.v, principal.v, c.rate, c.per, c.nper, c.a, c.b, c.when, p);
      mpfr_set(out, f == kIpmt ? interest.v : principal.v, N);
      return true;
    }
    default:
      return false;
  }
}

// The double nearest x (x held at its own precision): MPFR rounds to 53 bits
// within the double's exponent range, subnormals included.
double nearest(const mpfr_t x) {
  Real r(53);
  const mpfr_exp_t emin = mpfr_get_emin();
  const mpfr_exp_t emax = mpfr_get_emax();
  mpfr_set_emin(-1073);
  mpfr_set_emax(1024);
  const int inexact = mpfr_set(r.v, x, N);
  const int adjusted = mpfr_check_range(r.v, inexact, N);
  mpfr_subnormalize(r.v, adjusted, N);
  const double d = mpfr_get_d(r.v, N);
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  return d;
}

enum class Verdict { kValue, kNoValue, kUndecided };

// The exact value's nearest double: evaluated at p and 3p; decided where
// x(3p) moved by twice the difference (and 2^-(p - 8) of itself) either
// way rounds the same.
// The start has room for the digits that a definition's terms can cancel:
// those of t itself (ipmt's balance late in a long loan loses all of them).
Verdict reference(Function f, const Case &c, double *out) {
  const double growth_bits = std::fabs(c.nper * std::log1p(c.rate)) / std::log(2.0);
  const mpfr_prec_t start = 600 + static_cast<mpfr_prec_t>(2.0 * std::fmin(growth_bits, 100000.0));
  for (mpfr_prec_t p = start; p <= 9 * start; p *= 3) {
    Real lo(p), hi(3 * p), diff(3 * p), a(3 * p), b(3 * p);
    if (!exact(f, c, lo.v, p)) {
      return Verdict::kNoValue;
    }
    exact(f, c, hi.v, 3 * p);
    if (mpfr_nan_p(hi.v)) {
      return Verdict::kNoValue;
    }
    if (mpfr_zero_p(hi.v) && mpfr_zero_p(lo.v)) {
      if (p < 9 * start) {
        continue;  // zero, or cancelled beyond p bits
      }
      *out = 0.0;
      return Verdict::kValue;
    }
    if (mpfr_equal_p(hi.v, lo.v) != 0) {
      // The same value at p and 3p bits: exact (a rational value whose
      // operations all were), so its own rounding, ties to even.
      *out = nearest(hi.v);
      return Verdict::kValue;
    }
    if (mpfr_inf_p(hi.v)) {
      *out = mpfr_get_d(hi.v, N);
      return Verdict::kValue;
    }
    mpfr_sub(diff.v, hi.v, lo.v, MPFR_RNDA);
    mpfr_abs(diff.v, diff.v, MPFR_RNDA);
    mpfr_mul_2ui(diff.v, diff.v, 1, MPFR_RNDA);
    Real slack(3 * p);
    mpfr_abs(slack.v, hi.v, MPFR_RNDA);
    mpfr_div_2ui(slack.v, slack.v, static_cast<unsigned long>(p - 8), MPFR_RNDA);
    mpfr_add(diff.v, diff.v, slack.v, MPFR_RNDA);
    mpfr_sub(a.v, hi.v, diff.v, MPFR_RNDD);
    mpfr_add(b.v, hi.v, diff.v, MPFR_RNDU);
    const double d = nearest(hi.v);
    if (nearest(a.v) == d && nearest(b.v) == d && std::signbit(nearest(a.v)) == std::signbit(nearest(b.v))) {
      *out = d;
      return Verdict::kValue;
    }
  }
  return Verdict::kUndecided;
}

double call(Function f, const Case &c) {
  switch (f) {
    case kFv:
      return zf_fv(c.rate, c.nper, c.a, c.b, c.when);
    case kPv:
      return zf_pv(c.rate, c.nper, c.a, c.b, c.when);
    case kPmt:
      return zf_pmt(c.rate, c.nper, c.a, c.b, c.when);
    case kNper:
      return zf_nper(c.rate, c.a, c.b, c.per, c.when);
    case kIpmt:
      return zf_ipmt(c.rate, c.per, c.nper, c.a, c.b, c.when);
    case kPpmt:
      return zf_ppmt(c.rate, c.per, c.nper, c.a, c.b, c.when);
    default:
      return 0.0;
  }
}

// The array form of fv, pv or pmt over columns, one when for all.
void call_array(Function f, const std::vector<double> &rate, const std::vector<double> &nper,
                const std::vector<double> &a, const std::vector<double> &b, int when, std::vector<double> *out) {
  out->assign(rate.size(), 0.0);
  const auto form = f == kFv ? zf_fv_array : (f == kPv ? zf_pv_array : zf_pmt_array);
  form(rate.size(), rate.data(), 1, nper.data(), 1, a.data(), 1, b.data(), 1, when, out->data());
}

// The cases of one when, with what the reference says of each.
struct Column {
  std::vector<double> rate, nper, a, b, want;
  std::vector<bool> none;
  std::vector<Case> cases;
};

// ---- The cases -----------------------------------------------------------

double cents(double x) { return std::nearbyint(x * 100.0) / 100.0; }

double ordinary_amount(Random &g) { return g.sign() * cents(g.log_between(1.0, 1e7)); }

double whole_periods(Random &g, int most) { return static_cast<double>(1 + g.below(most)); }

// A double near the value of f at a, the other amount: chosen so that the
// function's terms cancel (a solved for the result 0, then rounded).
Case make(Function f, Class k, Random &g) {
  Case c{};
  c.when = g.coin() ? 1 : 0;
  c.rate = g.sign() * g.log_between(1e-4, 0.03);
  c.nper = whole_periods(g, 480);
  c.a = ordinary_amount(g);
  c.b = g.below(4) == 0 ? 0.0 : ordinary_amount(g);
  switch (k) {
    case kOrdinary:
      break;
    case kTinyRate:
      c.rate = g.sign() * g.log_between(1e-300, 1e-10);
      c.nper = whole_periods(g, 1000000);
      break;
    case kBeyond: {
      // |y| = |nper log(1 + rate)| from 710 to 5000: t beyond 2^1024 or below 2^-1074.
      c.rate = g.coin() ? g.between(0.5, 10.0) : -g.between(0.5, 0.99);
      c.nper = std::ceil(g.between(710.0, 5000.0) / std::fabs(std::log1p(c.rate)));
      if (f == kFv && c.rate > 0.0) {
        // the payments just about pay the interest: pv close to -B
        const double cr = 1.0 + (c.rate * c.when);
        c.b = -(c.a * cr / c.rate);
      }
      if ((f == kFv || f == kPv) && g.below(3) == 0) {
        // exactly: rate 1/2 and pv = -2 pmt (fv's B - (pv + B) t is B), or
        // fv = 2 pmt for pv (-B - (fv - B) / t is -B), whatever t
        c.rate = 0.5;
        c.when = 0;
        c.nper = std::floor(g.between(1800.0, 12000.0)) + (g.coin() ? 0.5 : 0.0);
        c.a = std::floor(g.between(1.0, 1e6));
        c.b = f == kFv ? -2.0 * c.a : 2.0 * c.a;
      }
      if (f == kNper) {
        c.a = g.sign() * g.log_between(1e-300, 1e-20);  // |pv / pmt| huge
        c.b = ordinary_amount(g) * 1e20;
      }
      break;
    }
    case kExtreme:
      c.a = g.sign() * g.log_between(1e-300, 1e300);
      c.b = g.coin() ? 0.0 : g.sign() * g.log_between(1e-300, 1e300);
      c.nper = whole_periods(g, 1000);
      if (g.below(4) == 0 && f != kNper) {
        // a tiny rate and payments whose sum leaves the double range (pmt
        // nper overflows): the payment term must still count
        c.rate = g.sign() * g.log_between(1e-300, 1e-12);
        c.a = g.sign() * g.log_between(1e306, 1.7e308);
      }
      break;
    case kFractional:
      c.nper = g.between(0.0, 1000.0);
      break;
    case kSubnormal:
      c.a = g.sign() * g.log_between(1e-322, 1e-306);
      c.b = g.below(3) == 0 ? 0.0 : g.sign() * g.log_between(1e-322, 1e-306);
      if (f == kNper) {
        c.a = g.sign() * g.log_between(1e-322, 1e-306);  // nper itself is not subnormal
      }
      break;
    case kCancelling: {
      const double t = std::pow(1.0 + c.rate, c.nper);
      const double bf = (1.0 + (c.rate * c.when)) * (t - 1.0) / c.rate;
      if (f == kFv) {
        c.b = -(c.a * bf) / t;  // pv t + pmt f near 0
      } else if (f == kPv) {
        c.b = -(c.a * bf);  // fv + pmt f near 0
      } else if (f == kPmt) {
        c.b = -(c.a * t);  // fv + pv t near 0
      } else if (f == kNper) {
        c.b = -c.a * c.rate / (1.0 + (c.rate * c.when));  // z + pv near 0: nper huge
      } else {
        c.b = -(c.a * t) * (1.0 + 1e-12 * g.between(-1.0, 1.0));  // fv near -pv t: a small payment
      }
      break;
    }
    case kNearTie: {
      // M odd, 2^52 <= M < 2^53 (below 2^53 / 1.5 for fv); delta 0 or +-2^-e.
      const double span = f == kFv ? std::ldexp(1.0, 51) : std::ldexp(1.0, 52);
      const double odd = std::ldexp(1.0, 52) + std::floor(g.uniform() * span * 0.5) * 2.0 + 1.0;
      const double delta = g.below(4) == 0 ? 0.0 : g.sign() * std::ldexp(1.0, -(40 + g.below(13)));
      c.when = 0;
      c.nper = 1.0;
      if (f == kFv) {  // -(1.5 M + delta): 1.5 M is k + 1/2, a tie where ulps are 1
        c.rate = 0.5;
        c.a = delta;
        c.b = odd;
      } else if (f == kPv) {  // -(M + 0.5 + delta) / 2
        c.rate = 1.0;
        c.a = 0.5 + delta;
        c.b = odd;
      } else if (f == kPmt) {  // -(1 + delta + 2 M)
        c.rate = 1.0;
        c.a = odd;
        c.b = 1.0 + delta;
      } else if (f == kIpmt && g.coin()) {  // -3 M: per 1 pays rate pv whatever nper
        c.rate = 3.0;
        c.nper = whole_periods(g, 100);
        c.a = odd;
        c.b = g.coin() ? 0.0 : ordinary_amount(g);
      } else if (f == kPpmt && g.coin()) {  // -(fv + pv) at rate 1, one period
        c.rate = 1.0;
        c.a = 0.5 + delta;
        c.b = odd;
      } else {
        // Period 2 of 2 at rate 1/2 (t_1 = 3/2, u_1 = 1/2, u_2 = 5/4), K
        // even, 2^52 <= K < 2^52.1: ipmt = (fv - 1.5 pv) / 5 = -(K + 1/2) +
        // delta / 5 with pv = 2 P, P = ceil(5 K / 3), fv = 3 P - 5 K - 5/2 +
        // delta; ppmt = -0.6 (pv + fv) = -(K + 1/2) - 0.6 delta with K = 4
        // mod 6, pv = (J - 1) / 2, J = (10 K + 5) / 3, fv = 1/2 + delta.
        const std::uint64_t start = (std::uint64_t{1} << 52) + ((g.next() >> 19U) * 6U);
        const std::uint64_t big = start - (start % 6U) + 4U;
        c.rate = 0.5;
        c.nper = 2.0;
        c.per = 2.0;
        if (f == kIpmt) {
          const std::uint64_t p = ((5U * big) + 2U) / 3U;  // ceil(5 K / 3)
          c.a = 2.0 * static_cast<double>(p);              // even, below 2^54: exact
          c.b = static_cast<double>(static_cast<std::int64_t>((3U * p) - (5U * big))) - 2.5 + delta;
        } else {
          const std::uint64_t j = ((10U * big) + 5U) / 3U;  // exact: K = 4 mod 6
          c.a = static_cast<double>((j - 1U) / 2U);         // below 2^53: exact
          c.b = 0.5 + delta;
        }
      }
      break;
    }
    default:
      break;
  }
  if (k == kNearTie) {
    c.per = 1.0;
    return c;
  }
  if (k == kFractional) {
    c.per = g.between(1.0, c.nper < 1.0 ? 1.0 : c.nper);
  } else {
    c.per = static_cast<double>(1 + g.below(static_cast<int>(std::fmin(c.nper, 2e9))));
  }
  if (f == kIpmt || f == kPpmt) {
    if (c.nper < 1.0) {
      c.nper = 1.0;
    }
    if (c.per > c.nper) {
      c.per = c.nper;
    }
  }
  if (f == kNper) {
    // (rate, pmt, pv, fv): a a payment, b pv, per the fv.
    const double pv = c.b == 0.0 ? ordinary_amount(g) : c.b;
    double payment = c.a;
    if (k == kOrdinary || k == kTinyRate || k == kFractional) {
      // a loan repaid: the payment that takes pv to 0 in nper periods
      payment = zf_pmt(c.rate, c.nper, pv, 0.0, c.when);
    }
    if (k == kCancelling) {
      payment = -pv * c.rate / (1.0 + (c.rate * c.when)) * (1.0 + (0x1p-40 * g.between(-1.0, 1.0)));
    }
    const double fv = g.below(3) == 0 ? 0.0 : g.sign() * std::fabs(pv) * g.between(0.0, 0.001);
    c.a = payment;
    c.b = pv;
    c.per = k == kSubnormal ? g.sign() * g.log_between(1e-322, 1e-306) : fv;
  }
  return c;
}

std::uint64_t bits_of(double v) {
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Distance in ulps between two doubles of one sign (by their bits).
double ulps_apart(double a, double b) {
  if (a == b) {
    return 0.0;
  }
  if (!std::isfinite(a) || !std::isfinite(b) || std::signbit(a) != std::signbit(b)) {
    return INFINITY;
  }
  const std::uint64_t x = bits_of(std::fabs(a));
  const std::uint64_t y = bits_of(std::fabs(b));
  return static_cast<double>(x > y ? x - y : y - x);
}

}  // namespace

int main(int argc, char **argv) {
  const long cases = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 200;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20270104;
  mpfr_set_emin(mpfr_get_emin_min());
  mpfr_set_emax(mpfr_get_emax_max());
  int failures = 0;
  std::printf("%-6s %-11s %8s %8s %8s %8s %8s %9s %8s\n", "fn", "class", "cases", "values", "no value", "oracle?",
              "wrong", "max ulps", "array");
  for (int f = 0; f < kFunctions; ++f) {
    for (int k = 0; k < kClasses; ++k) {
      Random g{seed ^ (static_cast<std::uint64_t>(f) << 40U) ^ (static_cast<std::uint64_t>(k) << 32U)};
      long values = 0;
      long none = 0;
      long undecided = 0;
      long wrong = 0;
      double worst = 0.0;
      Column columns[2];
      for (long i = 0; i < cases; ++i) {
        const Case c = make(static_cast<Function>(f), static_cast<Class>(k), g);
        const double got = call(static_cast<Function>(f), c);
        double want = 0.0;
        const Verdict v = reference(static_cast<Function>(f), c, &want);
        if (v == Verdict::kUndecided) {
          ++undecided;
          continue;
        }
        if (f <= kPmt && (c.when == 0 || c.when == 1)) {
          Column &col = columns[c.when];
          col.rate.push_back(c.rate);
          col.nper.push_back(c.nper);
          col.a.push_back(c.a);
          col.b.push_back(c.b);
          col.want.push_back(want);
          col.none.push_back(v == Verdict::kNoValue);
          col.cases.push_back(c);
        }
        if (v == Verdict::kNoValue) {
          ++none;
          if (!std::isnan(got)) {
            ++wrong;
            if (failures++ < 20) {
              std::printf("  %s(%a, %a, %a, %a, %a, %d): %a, exact: no value\n", kFunctionNames[f], c.rate, c.per,
                          c.nper, c.a, c.b, c.when, got);
            }
          }
          continue;
        }
        ++values;
        // The same double; a zero's sign counts only where the exact value is not zero.
        if (!(got == want)) {  // +0 and -0 alike
          ++wrong;
          const double u = ulps_apart(got, want);
          worst = u > worst ? u : worst;
          if (failures++ < 20) {
            std::printf("  %s(%a, %a, %a, %a, %a, %d): %.17g, nearest %.17g\n", kFunctionNames[f], c.rate, c.per,
                        c.nper, c.a, c.b, c.when, got, want);
          }
        }
      }
      long array_wrong = 0;
      for (int when = 0; when < 2 && f <= kPmt; ++when) {
        const Column &col = columns[when];
        std::vector<double> out;
        call_array(static_cast<Function>(f), col.rate, col.nper, col.a, col.b, when, &out);
        for (std::size_t i = 0; i < out.size(); ++i) {
          if (col.none[i] ? std::isnan(out[i]) : out[i] == col.want[i]) {
            continue;
          }
          ++array_wrong;
          if (failures++ < 20) {
            const Case &c = col.cases[i];
            std::printf("  %s_array(%a, %a, %a, %a, %d): %.17g, nearest %.17g\n", kFunctionNames[f], c.rate, c.nper,
                        c.a, c.b, c.when, out[i], col.want[i]);
          }
        }
      }
      std::printf("%-6s %-11s %8ld %8ld %8ld %8ld %8ld %9.3g %8s\n", kFunctionNames[f], kClassNames[k], cases, values,
                  none, undecided, wrong, worst, f <= kPmt ? std::to_string(array_wrong).c_str() : "-");
    }
  }
  std::printf(failures == 0 ? "every result the nearest double\n" : "%d results not the nearest double\n", failures);
  return failures == 0 ? 0 : 1;
}
