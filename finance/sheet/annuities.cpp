#include "annuities.hpp"

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "annuity_forms.hpp"
#include "arguments.hpp"
#include "cash_flows.hpp"
#include "rounding.hpp"
#include "solve.hpp"
#include "terms.hpp"

namespace zelkora::finance::sheet {
namespace {

using terms::Value;
namespace annuity = zelkora::finance::annuity;

constexpr double kMostPeriods = 1e6;

int when_of(Arguments &in, double type) { return in.number(type) != 0.0 ? 1 : 0; }

// A solver's status as the spreadsheet's error value.
Result solved(Solved s, double r) {
  if (s == Solved::kOk) return finite_or_num(r);
  return num_error();
}

bool all_finite(const double *values, std::size_t n, Arguments &in) {
  for (std::size_t i = 0; i < n; ++i) in.number(values[i]);
  return !in.failed();
}

namespace w = wide;

// t_j and u_j of a whole j, by squaring (u_(a+b) = u_a + u_b + u_a u_b, so
// that u never comes from t by a subtraction): exact where the bits suffice,
// so that an exact tie between doubles is one here too.
struct Grown {
  w::Ball t;
  w::Ball u;
};

Grown grown(double rate, double j, int limbs) {
  const w::Ball r = w::from_double(rate, limbs);
  Grown g{w::from_int(1, limbs), w::from_int(0, limbs)};
  w::Ball square_u = r;
  w::Ball square_t = w::add(w::from_int(1, limbs), r);
  for (auto k = static_cast<std::uint32_t>(j); k != 0;) {
    if ((k & 1U) != 0) {
      g.u = w::add(w::add(g.u, square_u), w::mul(g.u, square_u));
      g.t = w::mul(g.t, square_t);
    }
    k >>= 1U;
    if (k != 0) {
      square_u = w::mul(square_u, w::add(square_u, w::from_int(2, limbs)));
      square_t = w::mul(square_t, square_t);
    }
  }
  return g;
}

// RATE's equation times r, r fv + pv r t + pmt (1 + r when) u (t = (1 +
// r)^nper, u = t - 1), in wide balls: for a whole nper up to 2^20 powered
// exactly, so that a root at a double is an exact zero; else through
// log1p and expm1. Of r's sign times f's.
w::Ball rate_times_f(double r, double nper, double pmt, double pv, double fv, int when, int limbs) {
  const w::Ball x = w::from_double(r, limbs);
  w::Ball t;
  w::Ball u;
  if (nper == std::trunc(nper) && nper <= 1048576.0) {
    const Grown g = grown(r, nper, limbs);
    t = g.t;
    u = g.u;
  } else {
    const w::Ball y = w::mul(w::from_double(nper, limbs), w::log1p(x));
    u = w::expm1(y);
    t = w::add(u, w::from_int(1, limbs));
  }
  const w::Ball c = when == 1 ? w::add(w::from_int(1, limbs), x) : w::from_int(1, limbs);
  return w::add(w::add(w::mul(x, w::from_double(fv, limbs)), w::mul(w::mul(x, w::from_double(pv, limbs)), t)),
                w::mul(w::mul(w::from_double(pmt, limbs), c), u));
}

// Whether f is zero at r: 2 for an exact zero, 1 for a ball still around
// zero at 2,048 bits (zero as far as can be told), 0 for a sign.
int rate_zero_at(double r, double nper, double pmt, double pv, double fv, int when) {
  if (!(r > -1.0)) return 0;
  if (r == 0.0) {
    const w::Ball f = w::add(w::add(w::from_double(fv, 4), w::from_double(pv, 4)),
                             w::mul(w::from_double(pmt, 4), w::from_double(nper, 4)));
    return w::is_exact_zero(f) ? 2 : 0;
  }
  for (int limbs = 4;; limbs *= 2) {
    const int s = w::sign(rate_times_f(r, nper, pmt, pv, fv, when, limbs));
    if (s != 2) return s == 0 ? 2 : 0;
    if (limbs >= w::kMaxLimbs) return 1;
  }
}

// f' in double-double, f = fv + pv t + pmt c u / r:
//   f' = pv n t / (1 + r) + pmt (when u / r + c (n t r / (1 + r) - u) / r^2),
// at r = 0: pv n + pmt n ((n - 1) / 2 + when). Only its sign is used, to
// find where f has its extremum.
Value rate_slope(double r, double nper, double pmt, double pv, int when) {
  if (r == 0.0) {
    const Value half = dd::add(terms::times(0.5, nper), -0.5 + when);
    return dd::add(terms::times(pv, nper), dd::mul(dd::mul(half, nper), pmt));
  }
  const Value u = terms::growth_minus_one(terms::of(r), terms::of(nper));
  const Value t = dd::add(u, 1.0);
  const Value dt = dd::div(dd::mul(t, nper), dd::two_sum(1.0, r));
  const Value c = dd::two_sum(1.0, when == 1 ? r : 0.0);
  const Value inner = dd::div(dd::div(dd::add(dd::mul(dt, r), dd::negate(u)), r), r);
  const Value paid = dd::add(when == 1 ? dd::div(u, r) : terms::of(0.0), dd::mul(c, inner));
  return dd::add(dd::mul(dt, pv), dd::mul(paid, pmt));
}

// A root where f touches zero without crossing it (pv and fv against pmt:
// f has one extremum on (-1, inf)), which no change of sign shows: the
// extremum located from the sign of f' sampled at 1 + r = 2^(k/2), k = -104
// .. 40, and pinned to adjacent doubles; of them and their neighbours, the
// one where f is zero (rate_zero_at: an exact zero first), the nearest guess
// of those. false where there is none.
bool touching_rate(double nper, double pmt, double pv, double fv, int when, double guess, double *out) {
  double r0 = 0.0;
  Value d0{};
  bool started = false;
  bool found = false;
  for (int k = -104; k <= 40 && !found; ++k) {
    const double r1 = std::ldexp(k % 2 == 0 ? 1.0 : 1.4142135623730951, k >= 0 ? k / 2 : -((1 - k) / 2)) - 1.0;
    if (!(r1 > -1.0)) continue;
    const Value d1 = rate_slope(r1, nper, pmt, pv, when);
    if (!std::isfinite(d1.hi) || !std::isfinite(d1.lo)) continue;
    const int s1 = solve_detail::sign_of(d1);
    if (started) {
      const int s0 = solve_detail::sign_of(d0);
      if (s1 == 0 || (s0 != 0 && s0 != s1)) {
        const double e =
            s1 == 0  ? r1
            : s0 > 0 ? decreasing_root([&](double r) { return rate_slope(r, nper, pmt, pv, when); }, r0, d0, r1, d1)
                     : decreasing_root([&](double r) { return dd::negate(rate_slope(r, nper, pmt, pv, when)); }, r0,
                                       dd::negate(d0), r1, dd::negate(d1));
        found = true;
        // 0 among them: where f(0) is exactly zero, 0 is a root too, and
        // the only one where the extremum is that near it.
        if (std::fabs(e) < 0x1p-900 && rate_zero_at(0.0, nper, pmt, pv, fv, when) == 2) {
          *out = 0.0;
          return true;
        }
        int best = 0;
        for (const double r : {0.0, std::nextafter(e, -2.0), e, std::nextafter(e, 2.0)}) {
          const int level = rate_zero_at(r, nper, pmt, pv, fv, when);
          if (level > best || (level == best && level > 0 && std::fabs(r - guess) < std::fabs(*out - guess))) {
            *out = r;
            best = level;
          }
        }
        const bool any = best > 0;
        return any;
      }
    }
    started = true;
    r0 = r1;
    d0 = d1;
  }
  return false;
}

}  // namespace

Result fv(double rate, double nper, double pmt, double pv, double type) {
  Arguments in;
  rate = in.number(rate);
  nper = in.number(nper);
  pmt = in.number(pmt);
  pv = in.number(pv);
  const int when = when_of(in, type);
  if (in.failed()) return fail(in.error());
  return finite_or_num(annuity::fv(rate, nper, pmt, pv, when));
}

Result pv(double rate, double nper, double pmt, double fv, double type) {
  Arguments in;
  rate = in.number(rate);
  nper = in.number(nper);
  pmt = in.number(pmt);
  fv = in.number(fv);
  const int when = when_of(in, type);
  if (in.failed()) return fail(in.error());
  return finite_or_num(annuity::pv(rate, nper, pmt, fv, when));
}

Result pmt(double rate, double nper, double pv, double fv, double type) {
  Arguments in;
  rate = in.number(rate);
  nper = in.number(nper);
  pv = in.number(pv);
  fv = in.number(fv);
  const int when = when_of(in, type);
  in.require(nper != 0.0);
  if (in.failed()) return fail(in.error());
  return finite_or_num(annuity::pmt(rate, nper, pv, fv, when));
}

Result nper(double rate, double pmt, double pv, double fv, double type) {
  Arguments in;
  rate = in.number(rate);
  pmt = in.number(pmt);
  pv = in.number(pv);
  fv = in.number(fv);
  const int when = when_of(in, type);
  if (in.failed()) return fail(in.error());
  if (rate == 0.0 && pmt == 0.0) return fail(Error::kDivZero);
  return finite_or_num(annuity::nper(rate, pmt, pv, fv, when));
}

Result ipmt(double rate, double per, double nper, double pv, double fv, double type) {
  Arguments in;
  rate = in.number(rate);
  per = in.number(per);
  nper = in.number(nper);
  pv = in.number(pv);
  fv = in.number(fv);
  const int when = when_of(in, type);
  in.require(per >= 1.0 && per <= nper);
  if (in.failed()) return fail(in.error());
  return finite_or_num(annuity::ipmt(rate, per, nper, pv, fv, when));
}

Result ppmt(double rate, double per, double nper, double pv, double fv, double type) {
  Arguments in;
  rate = in.number(rate);
  per = in.number(per);
  nper = in.number(nper);
  pv = in.number(pv);
  fv = in.number(fv);
  const int when = when_of(in, type);
  in.require(per >= 1.0 && per <= nper);
  if (in.failed()) return fail(in.error());
  return finite_or_num(annuity::ppmt(rate, per, nper, pv, fv, when));
}

Result rate(double nper, double pmt, double pv, double fv, double type, double guess) {
  Arguments in;
  nper = in.number(nper);
  pmt = in.number(pmt);
  pv = in.number(pv);
  fv = in.number(fv);
  const int when = when_of(in, type);
  guess = in.number(guess);
  in.require(nper > 0.0 && nper <= kMostPeriods);
  if (in.failed()) return fail(in.error());
  double r = 0.0;
  const Solved s = finance::rate(nper, pmt, pv, fv, when, guess, &r);
  // A zero that f only touches (a double root) where finance::rate finds
  // none: at r = 0 exactly, or at a double where whole periods make f zero.
  if (s == Solved::kNoRoot && touching_rate(nper, pmt, pv, fv, when, guess, &r)) return ok(r);
  return solved(s, r);
}

Result npv(double rate, const double *values, std::size_t n) {
  Arguments in;
  rate = in.number(rate);
  in.require(n >= 1);
  if (!all_finite(values, n, in)) return fail(in.error());
  if (rate == -1.0) return fail(Error::kDivZero);
  // Horner's scheme in double-double, dividing by the exact g = 1 + rate:
  // (((v[n-1] / g + v[n-2]) / g + ...) + v[0]) / g. Each step adds within
  // 2 u^2 (u = 2^-53) and divides within 15 u^2 of the step's size, at most
  // m_k = sum over i >= k of |v[i]| / |g|^(i-k+1); carried to the result
  // that is 17 u^2 m_k / |g|^k, at most 17 u^2 M, M = sum |v[i]| / |g|^(i+1)
  // (the same scheme on |v[i]| in plain doubles, within 2 n u of itself):
  // in all within 17 n u^2 M (1 + 2 n u), which 40 n u^2 M covers with room,
  // and n 2^-1060 for the low parts that leave the normal range. Else the
  // exact sum (v[0] g^(n-1) + ... + v[n-1]) / g^n in balls.
  const Value growth = dd::two_sum(1.0, rate);
  const double g = std::fabs(growth.hi);
  Value sum = terms::of(0.0);
  double size = 0.0;
  for (std::size_t i = n; i-- > 0;) {
    sum = dd::div(dd::add(sum, values[i]), growth);
    size = (size + std::fabs(values[i])) / g;
  }
  const double count = static_cast<double>(n);
  if (dd::rounds_to_hi(sum, 40.0 * count * 0x1p-106 * size + count * 0x1p-1060)) return finite_or_num(sum.hi);
  return finite_or_num(dd::nearest_of_balls([&](int limbs, bool *) {
    const w::Ball b = w::add(w::from_int(1, limbs), w::from_double(rate, limbs));
    w::Ball top = w::from_int(0, limbs);
    w::Ball bottom = w::from_int(1, limbs);
    for (std::size_t i = 0; i < n; ++i) {
      top = w::add(w::mul(top, b), w::from_double(values[i], limbs));
      bottom = w::mul(bottom, b);
    }
    return w::div(top, bottom);
  }));
}

Result irr(const double *values, std::size_t n, double guess) {
  Arguments in;
  guess = in.number(guess);
  in.require(n >= 2 && n <= 1000000);
  if (!all_finite(values, n, in)) return fail(in.error());
  double roots[64];
  std::size_t count = 0;
  const Solved s = finance::irr_all(values, n, roots, 64, &count);
  if ((s != Solved::kOk && s != Solved::kTooSmall) || count == 0) return num_error();
  double best = roots[0];
  for (std::size_t i = 1; i < count; ++i) {
    if (std::fabs(roots[i] - guess) < std::fabs(best - guess)) best = roots[i];
  }
  return finite_or_num(best);
}

Result mirr(const double *values, std::size_t n, double finance_rate, double reinvest_rate) {
  Arguments in;
  finance_rate = in.number(finance_rate);
  reinvest_rate = in.number(reinvest_rate);
  in.require(n >= 1 && n <= 1000000);
  if (!all_finite(values, n, in)) return fail(in.error());
  in.require(finance_rate > -1.0 && reinvest_rate > -1.0 && n >= 2);
  if (in.failed()) return fail(in.error());
  bool gains = false;
  bool costs = false;
  for (std::size_t t = 0; t < n; ++t) {
    gains = gains || values[t] > 0.0;
    costs = costs || values[t] < 0.0;
  }
  if (!gains || !costs) return fail(Error::kDivZero);
  // finance/cash_flows' mirr, correctly rounded; the arguments are within
  // its domain here.
  return finite_or_num(finance::mirr(values, n, finance_rate, reinvest_rate));
}

namespace {

bool dates_valid(const long long *dates, std::size_t n, Arguments &in) {
  for (std::size_t i = 0; i < n; ++i) {
    in.require(dates[i] >= 0 && dates[i] <= kLastSerial && dates[i] >= dates[0]);
  }
  return !in.failed();
}

}  // namespace

Result xnpv(double rate, const double *values, const long long *dates, std::size_t n) {
  Arguments in;
  rate = in.number(rate);
  in.require(n >= 1 && n <= 1000000 && rate > -1.0);
  if (!all_finite(values, n, in) || !dates_valid(dates, n, in)) return fail(in.error());
  // Each term values[i] e^(-z), z = (days / 365) log(1 + rate), in
  // double-double: days / 365 within 3.5 u^2 (u = 2^-53), log1p 17.1 u^2,
  // their product 7 u^2 more, so z within 27.6 u^2; e^-z within 3.7 u^2 of
  // its own and z's error times |z| (2^-1073 absolute where it nears
  // underflow), the product by values[i] 2 u^2: each term within (6 + 28
  // |z|) u^2 of its size, each sum 3 u^2 of at most M, the sum of the
  // terms' sizes (in plain doubles, within 2 n u of it). In all within
  // (6 + 28 Z + 3 n) u^2 M (1 + 2 n u), Z the largest |z|, which (16 + 64
  // Z + 8 n) u^2 M covers with room, and n 2^-1060 of the largest value for
  // the low parts that leave the normal range. Else the sum in balls.
  const Value log_growth = terms::log1p(terms::of(rate));
  Value sum = terms::of(0.0);
  double size = 0.0;
  double most = 0.0;
  double largest = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Value years = terms::over(static_cast<double>(dates[i] - dates[0]), 365.0);
    const Value z = dd::mul(years, log_growth);
    const Value term = dd::mul(terms::exp(dd::negate(z)), values[i]);
    sum = dd::add(sum, term);
    size += std::fabs(term.hi);
    most = std::fmax(most, std::fabs(z.hi));
    largest = std::fmax(largest, std::fabs(values[i]));
  }
  const double count = static_cast<double>(n);
  const double bound = (16.0 + 64.0 * most + 8.0 * count) * 0x1p-106 * size + count * largest * 0x1p-1060;
  if ((log_growth.hi == 0.0 || std::fabs(log_growth.hi) >= 0x1p-900) && dd::rounds_to_hi(sum, bound))
    return finite_or_num(sum.hi);
  return finite_or_num(dd::nearest_of_balls([&](int limbs, bool *) {
    const w::Ball l = w::log1p(w::from_double(rate, limbs));
    w::Ball total = w::from_int(0, limbs);
    for (std::size_t i = 0; i < n; ++i) {
      const w::Ball years = w::div(w::from_int(dates[i] - dates[0], limbs), w::from_int(365, limbs));
      total = w::add(total, w::mul(w::exp(w::negate(w::mul(years, l))), w::from_double(values[i], limbs)));
    }
    return total;
  }));
}

Result xirr(const double *values, const long long *dates, std::size_t n, double guess) {
  Arguments in;
  guess = in.number(guess);
  in.require(n >= 2 && n <= 1000000);
  if (!all_finite(values, n, in) || !dates_valid(dates, n, in)) return fail(in.error());
  double r = 0.0;
  const Solved s = finance::xirr(values, dates, n, guess, &r);
  return solved(s, r);
}

namespace {

// ---- CUMIPMT and CUMPRINC ---------------------------------------------------
//
// With fv = 0 the balance after k payments is pv (t_n - t_k) / u_n (t_j =
// (1 + r)^j, u_j = t_j - 1), at either end of the period alike; the
// principal paid over periods start .. end is its change, and the interest
// the payments less that. In v_j = (1 + r)^-j and w_j = 1 - v_j, which
// neither overflow nor cancel for any n, with c = 1 + r type, a = start - 1,
// e = end and m = e - a periods:
//   cumprinc = -pv v_(n-e) w_m / (c w_n)
//   cumipmt  = -pv (D_m + w_(n-e) w_m) / (c w_n),  D_m = r m - w_m >= 0,
// the sum of the interest terms pv r (t_n - t_k) / (c u_n) over k = a ..
// e - 1 divided through by t_n, written so that its two parts never cancel
// (r m - v_(n-e) w_m = D_m + w_(n-e) w_m, both positive). With type 1 from
// period 1, the first payment is all principal and pays no interest:
//   cumprinc = -pv (r + v_(n-e) w_(e-1)) / (c w_n)
// and cumipmt takes a = 1, m = e - 1.

// The periods summed, and the form.
struct Span {
  double a;         // periods before the first summed (of interest: after the first payment at once)
  double m;         // periods summed (of interest)
  bool first_paid;  // type 1 from period 1 (cumprinc's second form)
};

// v_j and w_j from L = ln(1 + r), y = -j L. L within 2^-101.9 (log1p), y =
// j L within 2^-101.7 (j a double-double: n - e is exact as one); w =
// -expm1(y) within 2^-101.3 + 2^-101.7 < 2^-100.4 (y <= 0: its error
// reaches w multiplied by |y| e^y / (1 - e^y) <= 1); v = 1 - w where |y| <=
// 1/2 (w / v <= 0.65 there) within 2^-100.7, else e^y within 2^-104.1 +
// |y| 2^-101.7: v within 2^-100 + |y| 2^-101.7.
struct Decay {
  Value v;
  Value w;
  double size;  // |y|
};

Decay decay(Value log_base, Value j) {
  const Value y = dd::negate(dd::mul(log_base, j));
  Decay d;
  d.size = std::fabs(y.hi);
  d.w = dd::negate(terms::expm1(y));
  d.v = d.size <= 0.5 ? dd::add(dd::negate(d.w), 1.0) : terms::exp(y);
  return d;
}

bool moderate(double x) { return x >= 0x1p-200 && x <= 0x1p200; }

// The double-double route, within the bound stated with each form, for
// rate and pv in [2^-200, 2^200] and n ln(1 + rate) <= 128 (every value
// between 2^-900 and 2^900); false where its result does not round to one
// double.
bool cumulative_fast(bool interest, double rate, double nper, double pv, const Span &p, int when, double *out) {
  if (!moderate(rate) || !moderate(pv)) return false;
  const Value log_base = terms::log1p(terms::of(rate));
  if (!(std::fabs(log_base.hi * nper) <= 128.0)) return false;
  const double end = p.a + p.m;
  const Decay n = decay(log_base, terms::of(nper));
  const Decay rest = decay(log_base, dd::two_sum(nper, -end));  // n - e, exact
  const Value c = dd::two_sum(1.0, when == 1 ? rate : 0.0);
  const Value below = dd::mul(c, n.w);
  Value r;
  double bound = 0.0;
  if (!interest) {
    // v_(n-e) w_m (or r + v_(n-e) w_(e-1), a sum of positive parts): v, the
    // two w and the products and quotient (31 u^2, u = 2^-53) within 2^-100
    // (3 + |y| / 3) relative; twice that for room.
    const Decay m = decay(log_base, terms::of(p.first_paid ? end - 1.0 : p.m));
    Value top = dd::mul(rest.v, m.w);
    if (p.first_paid) top = dd::add(top, rate);
    r = dd::negate(dd::div(dd::mul(top, pv), below));
    bound = (rest.size + 4.0) * 0x1p-99 * std::fabs(r.hi);
  } else {
    // D_m = r m - w_m within 2^-100.4 w_m + 3 u^2 D_m absolute (r m exact),
    // the sum N within 2^-100.4 w_m + 2^-99.3 N, the product by pv and the
    // quotient by c w_n 2^-100.4 + 24 u^2 more: within 2^-100.4 w_m / N +
    // 2.8 2^-100 relative; twice that for room.
    const Decay m = decay(log_base, terms::of(p.m));
    const Value d = dd::add(terms::times(rate, p.m), dd::negate(m.w));
    const Value top = dd::add(d, dd::mul(rest.w, m.w));
    r = dd::negate(dd::div(dd::mul(top, pv), below));
    bound = (m.w.hi / top.hi + 4.0) * 0x1p-99 * std::fabs(r.hi);
  }
  *out = r.hi;
  return dd::rounds_to_hi(r, bound);
}

// The same sums in wide balls: for a whole n up to 2^20 in t_j and u_j
// (exact where the bits suffice), otherwise in v_j and w_j as above.
w::Ball cumulative_ball(bool interest, double rate, double nper, double pv, const Span &p, int when, int limbs) {
  const w::Ball r = w::from_double(rate, limbs);
  const w::Ball c = when == 1 ? w::add(w::from_int(1, limbs), r) : w::from_int(1, limbs);
  const w::Ball amount = w::from_double(pv, limbs);
  const double end = p.a + p.m;
  w::Ball top;
  w::Ball below;
  if (nper == std::trunc(nper) && nper <= 1048576.0) {
    // cumprinc -pv t_a u_m / (c u_n) or -pv (r t_n + c u_(e-1)) / (c u_n);
    // cumipmt -pv (r m t_n - t_a u_m) / (c u_n).
    const Grown n = grown(rate, nper, limbs);
    below = w::mul(c, n.u);
    if (!interest && p.first_paid) {
      top = w::add(w::mul(r, n.t), w::mul(c, grown(rate, end - 1.0, limbs).u));
    } else {
      const w::Ball paid = w::mul(grown(rate, p.a, limbs).t, grown(rate, p.m, limbs).u);
      top = interest ? w::sub(w::mul(w::mul(r, w::from_double(p.m, limbs)), n.t), paid) : paid;
    }
  } else {
    const w::Ball log_base = w::log1p(r);
    const auto y = [&](const w::Ball &j) { return w::negate(w::mul(j, log_base)); };
    const auto of = [&](double j) { return w::from_double(j, limbs); };
    const w::Ball rest = y(w::sub(of(nper), of(end)));
    below = w::mul(c, w::negate(w::expm1(y(of(nper)))));
    if (!interest) {
      top = w::mul(w::exp(rest), w::negate(w::expm1(y(of(p.first_paid ? end - 1.0 : p.m)))));
      if (p.first_paid) top = w::add(top, r);
    } else {
      const w::Ball wm = w::negate(w::expm1(y(of(p.m))));
      top = w::add(w::sub(w::mul(r, of(p.m)), wm), w::mul(w::negate(w::expm1(rest)), wm));
    }
  }
  return w::negate(w::div(w::mul(top, amount), below));
}

Result cumulative(bool interest, double rate, double nper, double pv, double start_period, double end_period,
                  double type) {
  Arguments in;
  rate = in.number(rate);
  nper = in.number(nper);
  pv = in.number(pv);
  start_period = in.whole(start_period);
  end_period = in.whole(end_period);
  type = in.number(type);
  in.require(rate > 0.0 && nper > 0.0 && pv > 0.0 && start_period >= 1.0 && end_period >= start_period &&
             end_period <= nper && (type == 0.0 || type == 1.0) && end_period - start_period < kMostPeriods);
  if (in.failed()) return fail(in.error());
  const int when = static_cast<int>(type);
  const bool first = when == 1 && start_period == 1.0;
  Span p{start_period - 1.0, end_period - start_period + 1.0, false};
  if (first && interest) p = {1.0, end_period - 1.0, false};
  if (first && !interest) p.first_paid = true;
  if (p.m == 0.0) return ok(0.0);  // type 1, period 1 alone: no interest yet
  double r = 0.0;
  if (cumulative_fast(interest, rate, nper, pv, p, when, &r)) return finite_or_num(r);
  // Every sum here is negative: a ball around zero is one that underflows.
  for (int limbs = 4;; limbs *= 2) {
    const w::Ball b = cumulative_ball(interest, rate, nper, pv, p, when, limbs);
    const w::Rounded rounded = w::round_to_double(b, -1);
    if (rounded.decided) return finite_or_num(rounded.value);
    if (limbs >= w::kMaxLimbs) return finite_or_num(b.valid ? w::midpoint_to_double(b) : 0.0);
  }
}

}  // namespace

Result cumipmt(double rate, double nper, double pv, double start_period, double end_period, double type) {
  return cumulative(true, rate, nper, pv, start_period, end_period, type);
}

Result cumprinc(double rate, double nper, double pv, double start_period, double end_period, double type) {
  return cumulative(false, rate, nper, pv, start_period, end_period, type);
}

Result ispmt(double rate, double per, double nper, double pv) {
  Arguments in;
  rate = in.number(rate);
  per = in.number(per);
  nper = in.number(nper);
  pv = in.number(pv);
  if (in.failed()) return fail(in.error());
  if (nper == 0.0) return fail(Error::kDivZero);
  // pv rate (per - nper) / nper: the exact difference over a double (3.5
  // u^2, u = 2^-53) times the exact product (7 u^2), rounded where twice
  // that decides; else the one quotient in exact balls.
  const Value part = dd::div(dd::two_sum(per, -nper), nper);
  return finite_or_num(terms::nearest(dd::mul(part, terms::times(pv, rate)), 21.0 * 0x1p-106, [&](int limbs) {
    const w::Ball top = w::mul(w::mul(w::from_double(pv, limbs), w::from_double(rate, limbs)),
                               w::sub(w::from_double(per, limbs), w::from_double(nper, limbs)));
    return w::div(top, w::from_double(nper, limbs));
  }));
}

namespace {

// Whether a double-double term lies where precise/elementary.hpp's bounds
// are relative (its low parts normal): else the balls decide.
bool in_range(Value v) { return std::fabs(v.hi) >= 0x1p-900 && std::fabs(v.hi) <= 0x1p990; }

}  // namespace

Result pduration(double rate, double pv, double fv) {
  Arguments in;
  rate = in.number(rate);
  pv = in.number(pv);
  fv = in.number(fv);
  in.require(rate > 0.0 && pv > 0.0 && fv > 0.0);
  if (in.failed()) return fail(in.error());
  // ln(fv / pv) / ln(1 + rate). q = fv / pv - 1 within 3.5 u^2 relative
  // (an exact difference over a double; u = 2^-53), its log1p within
  // 2^-101.9 (17.1 u^2) + 3.5 u^2 K, K = terms::log1p_condition(q); log1p(rate)
  // within 17.1 u^2, the quotient 15 u^2 more: (50 + 3.5 K) u^2 relative,
  // which (13 + K) 2^-103 covers twice. Else ln(fv / pv) / ln(1 + rate) in
  // balls.
  const Value q = dd::div(dd::two_sum(fv, -pv), pv);
  const Value top = terms::log1p(q);
  const Value bottom = terms::log1p(terms::of(rate));
  const Value years = dd::div(top, bottom);
  const double rel = in_range(q) && in_range(bottom) ? (13.0 + terms::log1p_condition(q.hi)) * 0x1p-103 : INFINITY;
  return finite_or_num(terms::nearest(years, rel, [&](int limbs) {
    const w::Ball ratio =
        w::div(w::sub(w::from_double(fv, limbs), w::from_double(pv, limbs)), w::from_double(pv, limbs));
    return w::div(w::log1p(ratio), w::log1p(w::from_double(rate, limbs)));
  }));
}

Result rri(double nper, double pv, double fv) {
  Arguments in;
  nper = in.number(nper);
  pv = in.number(pv);
  fv = in.number(fv);
  in.require(nper > 0.0 && pv != 0.0);
  if (in.failed()) return fail(in.error());
  const Value change = dd::div(dd::two_sum(fv, -pv), pv);  // fv / pv - 1
  if (change.hi < -1.0) return num_error();
  if (change.hi == -1.0 && change.lo == 0.0) return ok(-1.0);
  // e^(z) - 1, z = log1p(change) / nper. change within 3.5 u^2 relative
  // (u = 2^-53), its log1p within 17.1 u^2 + 3.5 u^2 K (K =
  // log1p_condition), 1 / nper within 3.5 u^2 and the product 7 u^2 more:
  // z within (27.6 + 3.5 K) u^2; expm1 within 26 u^2 of its own and carries
  // z's error times at most 1 + |z|: (54 + 3.5 K)(1 + |z|) u^2 relative,
  // which (8 + K)(2 + |z|) 2^-103 covers twice. Else in balls.
  const Value z = dd::mul(terms::log1p(change), terms::over(1.0, nper));
  const Value r = terms::expm1(z);
  const double rel = in_range(change) && in_range(z)
                         ? (8.0 + terms::log1p_condition(change.hi)) * (2.0 + std::fabs(z.hi)) * 0x1p-103
                         : INFINITY;
  return finite_or_num(terms::nearest(r, rel, [&](int limbs) {
    const w::Ball ratio =
        w::div(w::sub(w::from_double(fv, limbs), w::from_double(pv, limbs)), w::from_double(pv, limbs));
    // 1 / nper whole (nper 1, 1/2, 1/4, ...): (fv / pv)^k - 1, rational,
    // so that an exact tie rounds to even.
    const double k = 1.0 / nper;
    if (k == std::floor(k) && k <= 32.0 && k * nper == 1.0) {
      const w::Ball p = w::from_double(pv, limbs);
      const w::Ball bottom = terms::whole_power(p, k, limbs);
      return w::div(w::sub(terms::whole_power(w::from_double(fv, limbs), k, limbs), bottom), bottom);
    }
    return w::expm1(w::div(w::log1p(ratio), w::from_double(nper, limbs)));
  }));
}

Result fvschedule(double principal, const double *schedule, std::size_t n) {
  Arguments in;
  principal = in.number(principal);
  if (!all_finite(schedule, n, in)) return fail(in.error());
  // Exact factors 1 + schedule[i], each product within 7 u^2 (u = 2^-53)
  // while the partial products stay normal with normal low parts: within
  // 7 n u^2 (1 + 7 u^2)^n relative, which (16 n + 16) u^2 covers twice.
  // Else the product of the exact factors in balls (exact while it fits:
  // an exact tie rounds to even).
  Value v = terms::of(principal);
  bool normal = in_range(v) || principal == 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    v = dd::mul(v, dd::two_sum(1.0, schedule[i]));
    normal = normal && (in_range(v) || v.hi == 0.0);
  }
  if (v.hi == 0.0) return finite_or_num(v.hi);  // a factor of zero (or principal 0): exactly
  const double rel = normal ? (16.0 * static_cast<double>(n) + 16.0) * 0x1p-106 : INFINITY;
  return finite_or_num(terms::nearest(v, rel, [&](int limbs) {
    w::Ball p = w::from_double(principal, limbs);
    for (std::size_t i = 0; i < n; ++i) {
      p = w::mul(p, w::add(w::from_int(1, limbs), w::from_double(schedule[i], limbs)));
    }
    return p;
  }));
}

Result effect(double nominal_rate, double npery) {
  Arguments in;
  nominal_rate = in.number(nominal_rate);
  npery = in.whole(npery);
  in.require(nominal_rate > 0.0 && npery >= 1.0);
  if (in.failed()) return fail(in.error());
  // e^z - 1, z = npery log1p(x), x = nominal_rate / npery within 3.5 u^2
  // (u = 2^-53); log1p carries it at most once (x > 0) and adds 17.1 u^2,
  // the product 2 u^2: z within 22.6 u^2; expm1 within 26 u^2 of its own
  // and carries z's error times at most 1 + |z|: (49 + 23 |z|) u^2
  // relative, which (2 + |z|) 2^-100 covers twice. Else in balls.
  const Value x = terms::over(nominal_rate, npery);
  const Value z = dd::mul(terms::log1p(x), npery);
  const Value r = terms::expm1(z);
  const double rel = in_range(x) && in_range(z) ? (2.0 + std::fabs(z.hi)) * 0x1p-100 : INFINITY;
  // npery is whole: ((npery + nominal_rate)^npery - npery^npery) /
  // npery^npery, rational, exact in balls while its powers fit (an exact
  // tie rounds to even); beyond 32 periods through the exponential.
  return finite_or_num(terms::nearest(r, rel, [&](int limbs) {
    const w::Ball n = w::from_double(npery, limbs);
    if (npery > 32.0) return w::expm1(w::mul(n, w::log1p(w::div(w::from_double(nominal_rate, limbs), n))));
    const w::Ball top = terms::whole_power(w::add(n, w::from_double(nominal_rate, limbs)), npery, limbs);
    const w::Ball bottom = terms::whole_power(n, npery, limbs);
    return w::div(w::sub(top, bottom), bottom);
  }));
}

Result nominal(double effect_rate, double npery) {
  Arguments in;
  effect_rate = in.number(effect_rate);
  npery = in.whole(npery);
  in.require(effect_rate > 0.0 && npery >= 1.0);
  if (in.failed()) return fail(in.error());
  // npery (e^z - 1), z = log1p(effect_rate) / npery: log1p within 17.1 u^2
  // (u = 2^-53), the quotient 3.5 u^2 more; expm1 within 26 u^2 and carries
  // z's error times at most 1 + |z|, the product 2 u^2: (49 + 21 |z|) u^2
  // relative, which (2 + |z|) 2^-100 covers twice. Else in balls.
  const Value z = dd::div(terms::log1p(terms::of(effect_rate)), npery);
  const Value r = dd::mul(terms::expm1(z), npery);
  const double rel = in_range(z) ? (2.0 + std::fabs(z.hi)) * 0x1p-100 : INFINITY;
  return finite_or_num(terms::nearest(r, rel, [&](int limbs) {
    const w::Ball n = w::from_double(npery, limbs);
    return w::mul(n, w::expm1(w::div(w::log1p(w::from_double(effect_rate, limbs)), n)));
  }));
}

namespace {

Result dollar(bool to_decimal, double x, double fraction) {
  Arguments in;
  x = in.number(x);
  fraction = in.whole(fraction);
  in.require(fraction >= 0.0);
  if (in.failed()) return fail(in.error());
  if (fraction < 1.0) return fail(Error::kDivZero);
  double scale = 1.0;
  while (scale < fraction) scale *= 10.0;
  const double whole = std::trunc(x);
  const double part = x - whole;  // exact
  const double over = to_decimal ? fraction : scale;
  const Value converted = dd::div(terms::times(part, to_decimal ? scale : fraction), over);
  // An exact product over a double (3.5 u^2) and a sum of parts of one sign
  // (2 u^2): rounded where twice that decides; else (part times + whole
  // over) / over in exact balls.
  return finite_or_num(terms::nearest(dd::add(converted, whole), 11.0 * 0x1p-106, [&](int limbs) {
    const w::Ball top =
        w::add(w::mul(w::from_double(part, limbs), w::from_double(to_decimal ? scale : fraction, limbs)),
               w::mul(w::from_double(whole, limbs), w::from_double(over, limbs)));
    return w::div(top, w::from_double(over, limbs));
  }));
}

}  // namespace

Result dollarde(double fractional_dollar, double fraction) { return dollar(true, fractional_dollar, fraction); }
Result dollarfr(double decimal_dollar, double fraction) { return dollar(false, decimal_dollar, fraction); }

}  // namespace zelkora::finance::sheet
