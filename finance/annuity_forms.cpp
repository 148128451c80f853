// numpy-financial's closed forms and the amortization schedule, each result
// the double nearest the exact value of its equation: see annuity_forms.hpp.
#include "annuity_forms.hpp"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "closed_form_steps.hpp"
#include "double_double.hpp"
#include "elementary.hpp"
#include "power.hpp"
#include "rounding.hpp"
#include "wide_float.hpp"

namespace zelkora::finance::annuity {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kTwo53 = 9007199254740992.0;

using dd::Value;
namespace w = zelkora::wide;
using w::Ball;

bool valid_when(int when) { return when == 0 || when == 1; }

bool whole(double x) { return std::floor(x) == x; }

void note(Path *path, Path taken) {
  if (path != nullptr) {
    *path = taken;
  }
}

// ==== The fast path: double-double ======================================
//
// Error bounds are relative, u = 2^-53, u^2 = 2^-106, for values whose
// parts stay within [2^-960, 2^1000] (the fast path's domain below sees to
// it). dd::add within 3 u^2, dd::mul within 7 u^2 (2 u^2 by a double),
// dd::div within 15 u^2 (3.5 u^2 by a double).

// e^x, e^x - 1 and log(1 + x) are precise/elementary.hpp's, with their
// proven bounds: exp within 2^-104.1, expm1 within 2^-101.3 and log1p within
// 2^-101.9 relative (for arguments and results away from underflow, which
// the fast path's domain below keeps them).
// Each wrapped once (they are always inlined), so that the six formulas
// share one copy.
[[gnu::noinline]] Value expm1(Value x) { return dd::expm1(x); }
[[gnu::noinline]] Value exp(Value x) { return dd::exp(x); }
[[gnu::noinline]] Value log1p(Value x) { return dd::log1p(x); }

// t = (1 + r)^n and u = t - 1 from L = log(1 + r) (within 2^-101.9), for
// |n L| <= 64: y = n L (n a pair: nper - (per - 1) is exact as one) within
// 2^-101.9 + 2^-104.4 < 2^-101.7 relative; u = expm1(y) within
// 2^-101.3 + (|y| + 1) 2^-101.7 (y's error magnified by y e^y / (e^y - 1)
// <= |y| + 1); t = 1 + u where y >= -1/2 (within u's bound: |u / t| <= 1
// there), else exp(y), within 2^-104.1 + |y| 2^-101.7. So u and t are both
// within (|y| + 2) 2^-100.5 relative; relative_bound() below states
// (|y| + 2) 2^-99, twice that. These compositions, and those of each
// formula below, are checked by finance/proofs/annuity_bounds.sollya
// (run in CI by finance/proofs/check.sh, which also checks that the
// constants here are the ones it proves).
struct Growth {
  Value t;
  Value u;
  double size;  // |y|
  double rel;   // twice the relative error bound of t and of u
};

double relative_bound(double size) { return (size + 2.0) * 0x1p-99; }

[[gnu::noinline]] Growth growth(Value log_base, Value n) {
  const Value y = dd::mul(log_base, n);
  Growth g;
  g.size = std::fabs(y.hi);
  g.u = expm1(y);
  g.t = y.hi >= -0.5 ? dd::add(g.u, 1.0) : exp(y);
  g.rel = relative_bound(g.size);
  return g;
}

// t = (1 + r)^n and u = t - 1 from the power's own unrounded double-double
// value (power_with_tail, power/power.hpp), without precise/elementary.hpp:
// 1 + r = b + l exactly (b = 1 + r rounded), so
//   t = b^n (1 + l / b)^n = P e^z',  z' = n log1p(l / b),
// P = power_with_tail(b, n) within eP (the power's proven bound, returned
// with it), and e^z' as 1 + z + z^2 / 2 with z = n (l / b) in double, for
// |z| <= 2^-30: l / b and z rounded (2^-53 |z| each), z' - n (l / b) below
// |z| 2^-54 (|l / b| <= 2^-53), z + z^2 / 2 rounded (2^-53 |z| (1 + 2^-30))
// and the series cut after z^2 (|z|^3 / 6 (1 + 2^-29)): the factor within
// ec = |z| 2^-50 + |z|^3 (room of more than a factor 2 over |z| 2^-50.8 +
// |z|^3 / 6). The product (7 u^2 = 2^-103.2) adds: t within
// et = (eP + ec)(1 + 2^-40) + 2^-103. u = t - 1 (one sum, 3 u^2) within
// eu = et |t / u| (1 + 2^-40) + 2^-104, |t / u| from the parts' leading
// doubles (off by 2^-51 at most, within the 2^-40). g.rel is twice the
// larger, as relative_bound() is for the other route (checked by
// finance/proofs/annuity_bounds.sollya: annuity_power_growth). The fast
// power first (eP below 2^-67 |y| + 2^-77.4, so that even where u cancels,
// |t / u| about 1 / |y|, u stays within 2^-67 + 2^-77.4 / |y|), the precise
// one (2^-82 |y| + 2^-87) where its result does not round. false where the power gives no
// pair, |z| > 2^-30, or t is outside [2^-93, 2^93] (the fast path's domain,
// as |y| <= 64 gives the other route).
bool power_growth(double rate, double n, bool precise, Growth *g) {
  const Value base = dd::two_sum(1.0, rate);
  const PowerTail p = power_with_tail(base.hi, n, precise);
  if (!p.valid) {
    return false;
  }
  const double z = n * (base.lo / base.hi);
  const double az = std::fabs(z);
  if (!(az <= 0x1p-30)) {
    return false;
  }
  const Value factor = dd::fast_two_sum(1.0, z + (0.5 * z * z));
  g->t = dd::mul({p.hi, p.lo}, factor);
  const double at = std::fabs(g->t.hi);
  if (!(at >= 0x1p-93 && at <= 0x1p93)) {
    return false;
  }
  g->u = dd::add(g->t, -1.0);
  if (g->u.hi == 0.0) {
    return false;
  }
  const double ec = (az * 0x1p-50) + (az * az * az);
  const double et = ((p.relative + ec) * (1.0 + 0x1p-40)) + 0x1p-103;
  const double eu = (et * (at / std::fabs(g->u.hi)) * (1.0 + 0x1p-40)) + 0x1p-104;
  g->size = 0.0;
  g->rel = 2.0 * (et > eu ? et : eu);
  return true;
}

// fv's, pv's and pmt's first fast path (closed_form_kernel.hpp): the fused
// kernel where the power's is (the processor has the fused multiply-add),
// chosen at the first call; threads that race to choose choose the same.
#if ZELKORA_POWER_FMA_KERNEL && defined(__x86_64__)
std::atomic<const ClosedForms *> chosen_forms{nullptr};

const ClosedForms &closed_forms() {
  const ClosedForms *f = chosen_forms.load(std::memory_order_relaxed);
  if (f == nullptr) {
    f = &power_detail::kernel() == &power_detail::kFmaKernel ? &kFmaClosedForms : &kPlainClosedForms;
    chosen_forms.store(f, std::memory_order_relaxed);
  }
  return *f;
}
#elif ZELKORA_POWER_FMA_KERNEL
const ClosedForms &closed_forms() { return kFmaClosedForms; }
#else
const ClosedForms &closed_forms() { return kPlainClosedForms; }
#endif

// The first fast path's domain, tested on the bits before anything else:
// when 0 or 1, rate > -1 and not 0, every argument 0 or of a magnitude in
// [2^-200, 2^200] (moderate() below; NaNs and infinities fail).
constexpr std::uint64_t kLowBits = 0x3370000000000000u;   // 2^-200
constexpr std::uint64_t kHighBits = 0x4C70000000000000u;  // 2^200

std::uint64_t magnitude_bits(double x) {
  std::uint64_t b = 0;
  std::memcpy(&b, &x, sizeof b);
  return b & 0x7FFFFFFFFFFFFFFFu;
}

bool in_range_bits(std::uint64_t a) { return a - kLowBits <= kHighBits - kLowBits; }

bool first_domain(double rate, double a, double b, double c, int when) {
  const std::uint64_t ma = magnitude_bits(a);
  const std::uint64_t mb = magnitude_bits(b);
  const std::uint64_t mc = magnitude_bits(c);
  return static_cast<unsigned>(when) <= 1U && rate > -1.0 && in_range_bits(magnitude_bits(rate)) &&
         (ma == 0 || in_range_bits(ma)) && (mb == 0 || in_range_bits(mb)) && (mc == 0 || in_range_bits(mc));
}

// Amounts, rates and periods of the fast path's domain: 0 or of a
// magnitude in [2^-200, 2^200], where with |y| <= 64 (t within e^+-64 <
// 2^93) every intermediate value stays within [2^-960, 2^1000].
bool moderate(double x) {
  const double a = std::fabs(x);
  return a == 0.0 || (a >= 0x1p-200 && a <= 0x1p200);
}

constexpr double kFastSize = 64.0;

// Which fast paths to try after the first one (closed_form_kernel.hpp).
// The route through precise/elementary.hpp's log1p, expm1 and exp (nper,
// ipmt, ppmt, the balance, and fv, pv, pmt where the power's pair does not
// serve) not in WebAssembly, whose module those functions' code and tables
// (about 11 KB gzipped) would grow past its budget, nor there fv's, pv's and
// pmt's route through the power's pair (the first path decides all but one
// call in 2,000 of the loans of bench/): there a call the first path leaves
// takes the wide path (the same results, slower).
#if defined(__wasm__)
constexpr bool kFirstSchedule = false;  // ipmt's and ppmt's first path
constexpr bool kElementary = false;
constexpr bool kFastFv = false;
constexpr bool kFastPv = false;
constexpr bool kFastPmt = false;
#else
constexpr bool kFirstSchedule = true;
constexpr bool kElementary = true;
constexpr bool kFastFv = true;
constexpr bool kFastPv = true;
constexpr bool kFastPmt = true;
#endif

// ==== The slow path: wide balls =========================================
//
// The same values in ball arithmetic (precise/wide_float.hpp) at 128, 256,
// ... 2,048 bits, until the ball rounds to one double; no error analysis is
// needed, the balls carry their own. Whole numbers of periods up to 2^20
// are powered exactly (u_2a = u_a (u_a + 2), u_a+b = u_a + u_b + u_a u_b,
// from u_1 = rate, exact whenever the bits suffice), so exact ties and exact
// zeros (2 pv + pmt = 0 at rate 1 for one period, say) are decided too.

constexpr int kFirstLimbs = 4;
constexpr double kWholeLimit = 1048576.0;  // 2^20

Ball one(int limbs) { return w::from_int(1, limbs); }

// The growth over n periods as balls: t = (1 + r)^n, u = t - 1; infinite
// where t is beyond 2^(2^50) in magnitude (then t's sign is sign_t), valid
// false where not defined (a fractional n of a negative base, 1 / 0).
struct Powers {
  Ball t;
  Ball u;
  bool infinite;
  int sign_t;
  bool defined;
};

Powers powers(double rate, const Ball &n, double n_double, int limbs) {
  Powers p{w::from_int(0, limbs), w::from_int(0, limbs), false, 1, true};
  const double base = 1.0 + rate;  // only its sign and whether it is 0 count
  const bool is_whole = !std::isnan(n_double) && whole(n_double);
  if (is_whole && std::fabs(n_double) <= kWholeLimit) {
    // t and u each by squaring: t_a+b = t_a t_b, u_a+b = u_a + u_b + u_a u_b
    // (so neither comes from the other by a subtraction that cancels).
    const Ball r = w::from_double(rate, limbs);
    Ball u = w::from_int(0, limbs);
    Ball t = one(limbs);
    Ball square_u = r;
    Ball square_t = w::add(one(limbs), r);
    auto k = static_cast<std::uint32_t>(std::fabs(n_double));
    while (k != 0) {
      if ((k & 1U) != 0) {
        u = w::add(w::add(u, square_u), w::mul(u, square_u));
        t = w::mul(t, square_t);
      }
      k >>= 1U;
      if (k != 0) {
        square_u = w::mul(square_u, w::add(square_u, w::from_int(2, limbs)));
        square_t = w::mul(square_t, square_t);
      }
    }
    if (n_double < 0.0) {
      if (w::is_exact_zero(t)) {
        p.defined = false;
        return p;
      }
      const Ball inverse = w::div(one(limbs), t);
      u = w::negate(w::mul(u, inverse));
      t = inverse;
    }
    p.t = t;
    p.u = u;
    p.sign_t = t.mid.negative ? -1 : 1;
    return p;
  }
  if (base == 0.0 && rate == -1.0) {
    if (n_double < 0.0) {
      p.defined = false;
    } else {
      p.u = w::negate(one(limbs));  // 0^n = 0, n > 2^20
    }
    return p;
  }
  Ball log_base;
  if (rate > -1.0) {
    log_base = w::log1p(w::from_double(rate, limbs));
  } else {
    if (!is_whole) {
      p.defined = false;
      return p;
    }
    // |1 + r| = -2 - r + 1; (-1)^n: every double from 2^53 on is even.
    log_base = w::log1p(w::sub(w::from_int(-2, limbs), w::from_double(rate, limbs)));
    if (std::fabs(n_double) < kTwo53 && std::fmod(n_double, 2.0) != 0.0) {
      p.sign_t = -1;
    }
  }
  const Ball y = w::mul(n, log_base);
  const Ball e = w::exp(y);
  if (!e.valid) {
    p.infinite = w::sign(y) == 1;
    p.t = e;
    p.u = e;
    return p;
  }
  if (p.sign_t < 0) {
    p.t = w::negate(e);
    p.u = w::sub(p.t, one(limbs));
  } else {
    p.t = e;
    p.u = w::expm1(y);
  }
  return p;
}

// A result of the slow path: the ball, and the sign of a result that
// underflows where the ball itself cannot tell (see round_to_double).
struct Slow {
  Ball value;
  int zero_sign;
  bool nan;       // the exact value is not defined
  double direct;  // a result known without the ball (an infinity), or NaN
  bool split;     // value = main + a rest of sign direction, main exact: a tie of main told by it
  Ball main;
  int direction;
};

Slow ball_result(const Ball &b, int zero_sign = 0) { return {b, zero_sign, false, kNaN, false, b, 0}; }

// A result within an infinitesimal (t beyond 2^(2^50) or below 2^-2^50) of
// main, the infinitesimal of sign direction: a tie of main is told by it.
Slow near_result(const Ball &value, const Ball &main, int direction, int zero_sign = 0) {
  Slow s = ball_result(value, zero_sign);
  s.split = true;
  s.main = main;
  s.direction = direction;
  return s;
}
Slow nan_result(int limbs) {
  const Ball zero = w::from_int(0, limbs);
  return {zero, 0, true, kNaN, false, zero, 0};
}
Slow direct_result(double v, int limbs) {
  Slow s = nan_result(limbs);
  s.nan = false;
  s.direct = v;
  return s;
}
Slow undecided(int limbs) {
  Slow s = nan_result(limbs);
  s.nan = false;
  s.value.valid = false;
  return s;
}

// t beyond 2^2100 or within 2^-2100 of 0 (around 0 included): there a
// result is within 2^-2000 or so of a simpler one, farther than the widest
// ball reaches, and a tie of that one is told by the sign of the rest.
bool t_huge(const Powers &p) { return p.infinite || (!p.t.mid.zero && p.t.mid.exponent > 2100); }
bool t_tiny(const Powers &p) { return !p.infinite && (w::sign(p.t) == 2 || p.t.mid.exponent < -2100); }

// pmt (1 + rate when) / rate, the payments' worth at the rate: -fv's and
// pv's term B in fv = B - (pv + B) t.
Ball payment_by_c(double pmt, int when, const Ball &r, int limbs) {
  const Ball c = when == 1 ? w::add(one(limbs), r) : one(limbs);
  return w::mul(w::from_double(pmt, limbs), c);  // pmt (1 + r when), exact where the bits suffice
}

Ball payment_worth(double pmt, int when, const Ball &r, int limbs) {
  return w::div(payment_by_c(pmt, when, r, limbs), r);
}

// pv r + pmt (1 + r when), exact where the bits suffice: zero exactly where
// the payments just pay the interest on pv (pv + B = 0).
Ball interest_balance(double rate, double pmt, double amount, int when, int limbs) {
  const Ball r = w::from_double(rate, limbs);
  const Ball p = w::from_double(pmt, limbs);
  const Ball c = when == 1 ? w::add(p, w::mul(p, r)) : p;
  return w::add(w::mul(w::from_double(amount, limbs), r), c);
}

int sign_of(double x) { return x > 0.0 ? 1 : (x < 0.0 ? -1 : 0); }

// fv = -(pv t + B u); past t = 2^(2^50), B - (pv + B) t is B where
// pv + B = 0 exactly and an infinity otherwise.
Slow fv_slow(double rate, double nper, double pmt, double pv, int when, int limbs) {
  const Ball r = w::from_double(rate, limbs);
  const Powers p = powers(rate, w::from_double(nper, limbs), nper, limbs);
  if (!p.defined) {
    return nan_result(limbs);
  }
  const Ball b = payment_worth(pmt, when, r, limbs);
  if (p.infinite) {
    const Ball a = interest_balance(rate, pmt, pv, when, limbs);  // (pv + B) r
    const int s = w::sign(a);
    if (s == 0) {
      return ball_result(b);
    }
    if (s == 2) {
      return undecided(limbs);
    }
    return direct_result(-s * sign_of(rate) * p.sign_t > 0 ? kInf : -kInf, limbs);
  }
  // Where t is far from 1, B - (pv + B) t: pv t and B u may cancel far
  // beyond the bits of the ball (t = 1.5^7000, pv + B = 0: fv = B), while
  // (pv + B) r is exact and the two terms here cancel only as fv does.
  const Ball a = interest_balance(rate, pmt, pv, when, limbs);
  if (w::is_exact_zero(a)) {
    return ball_result(b);
  }
  const bool far = !p.t.mid.zero && (p.t.mid.exponent >= 2 || p.t.mid.exponent <= -1);
  // Each with one division, by the rate, last: where the exact value is a
  // double or a tie (whole periods powered exactly), the quotient is exact.
  const Ball pc = payment_by_c(pmt, when, r, limbs);
  const Ball value = far ? w::div(w::sub(pc, w::mul(a, p.t)), r)
                         : w::negate(w::add(w::mul(w::from_double(pv, limbs), p.t), w::mul(pc, w::div(p.u, r))));
  // Only a t around zero (below 2^-2^50) leaves the sign to be told apart:
  // then fv is B's, or -pv t's where B is 0.
  const int zero_sign = pmt == 0.0 ? -sign_of(pv) * p.sign_t : 0;
  if (t_tiny(p)) {
    // fv = B - (pv + B) t: B and the rest, of the sign of -(a / r) t.
    return near_result(value, b, -w::sign(a) * sign_of(rate) * p.sign_t, zero_sign);
  }
  return ball_result(value, zero_sign);
}

// pv = -(fv + B u) / t; where t is beyond 2^(2^50), -B - (fv - B) / t; where
// t is below 2^-2^50 (a ball around 0), -B where fv = B exactly and an
// infinity otherwise.
Slow pv_slow(double rate, double nper, double pmt, double fv, int when, int limbs) {
  const Ball r = w::from_double(rate, limbs);
  const Powers p = powers(rate, w::from_double(nper, limbs), nper, limbs);
  if (!p.defined) {
    return nan_result(limbs);
  }
  const Ball b = payment_worth(pmt, when, r, limbs);
  const Ball f = w::from_double(fv, limbs);
  if (p.infinite) {
    Ball tiny = w::from_int(0, limbs);
    tiny.rad = {0.5, -(static_cast<std::int64_t>(1) << 50) + 1};
    // B is 0 only with pmt 0: then -fv / t, of the sign of -fv t. Else -B
    // and an infinitesimal, -(fv - B) / t, (fv - B) r = fv r - pmt c.
    const int s = w::sign(w::negate(interest_balance(rate, pmt, -fv, when, limbs)));
    const Ball value = w::sub(w::negate(b), w::mul(w::sub(f, b), tiny));
    return near_result(value, w::negate(b), s == 2 ? 0 : -s * sign_of(rate) * p.sign_t,
                       pmt == 0.0 ? -sign_of(fv) * p.sign_t : 0);
  }
  // (fv - B) r = fv r - pmt (1 + r when): pv = -B where it is 0, whatever t.
  const Ball a = w::negate(interest_balance(rate, pmt, -fv, when, limbs));
  if (w::is_exact_zero(a)) {
    return ball_result(w::negate(b));
  }
  if (w::sign(p.t) == 2) {
    const int s = w::sign(a);
    if (s == 2) {
      return undecided(limbs);
    }
    return direct_result(-s * sign_of(rate) * p.sign_t > 0 ? kInf : -kInf, limbs);
  }
  // Where t is far from 1, -B - (fv - B) / t (see fv_slow); past 2^2100,
  // -B and the rest, of the sign of -(a / r) / t.
  if (p.t.mid.exponent >= 2 || p.t.mid.exponent <= -1) {
    // -(pmt c t + (fv - B) r) / (r t), one division
    const Ball pc = payment_by_c(pmt, when, r, limbs);
    const Ball value = w::negate(w::div(w::add(w::mul(pc, p.t), a), w::mul(r, p.t)));
    if (t_huge(p)) {
      return near_result(value, w::negate(b), -w::sign(a) * sign_of(rate) * p.sign_t);
    }
    return ball_result(value);
  }
  const Ball pc = payment_by_c(pmt, when, r, limbs);
  return ball_result(w::negate(w::div(w::add(f, w::mul(pc, w::div(p.u, r))), p.t)));
}

// pmt = -(fv + pv t) r / ((1 + r when) u); past t = 2^(2^50),
// -(pv + fv / t) r / ((1 + r when)(1 - 1 / t)).
Slow pmt_slow(double rate, double nper, double pv, double fv, int when, int limbs) {
  const Ball r = w::from_double(rate, limbs);
  const Powers p = powers(rate, w::from_double(nper, limbs), nper, limbs);
  if (!p.defined) {
    return nan_result(limbs);
  }
  const Ball c = when == 1 ? w::add(one(limbs), r) : one(limbs);
  const Ball a = w::from_double(pv, limbs);
  const Ball f = w::from_double(fv, limbs);
  if (p.infinite) {
    Ball tiny = w::from_int(0, limbs);
    tiny.rad = {0.5, -(static_cast<std::int64_t>(1) << 50) + 1};
    const Ball numerator = w::mul(w::add(a, w::mul(f, tiny)), r);
    const Ball value = w::negate(w::div(numerator, w::mul(c, w::sub(one(limbs), tiny))));
    // pv = 0: -fv r / (c u), u of t's sign.
    const int zero_sign = -sign_of(fv) * sign_of(rate) * w::sign(c) * p.sign_t;
    // -pv rate / c and an infinitesimal, -(rate / c)(pv + fv) v / (1 - v), v = 1 / t.
    const Ball main = w::negate(w::div(w::mul(a, r), c));
    return near_result(value, main, -sign_of(rate) * w::sign(c) * sign_of(pv + fv) * p.sign_t,
                       pv == 0.0 ? zero_sign : 0);
  }
  if (w::is_exact_zero(p.u)) {
    // nper = 0: a division by zero, as IEEE arithmetic has it.
    const double numerator = -w::round_to_double(w::add(f, w::mul(a, p.t)), 0).value;
    return direct_result(numerator / 0.0, limbs);
  }
  const Ball numerator = w::mul(w::add(f, w::mul(a, p.t)), r);
  const Ball value = w::negate(w::div(numerator, w::mul(c, p.u)));
  if (t_huge(p)) {
    const Ball main = w::negate(w::div(w::mul(a, r), c));
    return near_result(value, main, -sign_of(rate) * w::sign(c) * sign_of(pv + fv) * p.sign_t);
  }
  if (t_tiny(p)) {
    // t below 2^-2^50: fv rate / c and an infinitesimal, -(rate / c)(pv + fv) t / (t - 1).
    const Ball main = w::div(w::mul(f, r), c);
    return near_result(value, main, sign_of(rate) * w::sign(c) * sign_of(pv + fv) * p.sign_t);
  }
  return ball_result(value);
}

// nper = log((B - fv) / (B + pv)) / log(1 + r) = log1p(q) / log1p(r) with
// q = -(fv + pv) r / D, D = (B + pv) r = pmt (1 + r when) + pv r and
// N = (B - fv) r = D - (fv + pv) r: both exact where the bits suffice, so
// that the cases D = 0 (the payments only pay the interest: never, an
// infinity or NaN) and N = 0 (a logarithm of 0) are told exactly.
Slow nper_slow(double rate, double pmt, double pv, double fv, int when, int limbs) {
  const Ball r = w::from_double(rate, limbs);
  const Ball d = interest_balance(rate, pmt, pv, when, limbs);
  const Ball n = interest_balance(rate, pmt, -fv, when, limbs);
  const int sd = w::sign(d);
  const int sn = w::sign(n);
  if (sd == 2 || sn == 2) {
    return undecided(limbs);
  }
  if (rate == -1.0 && (sd == 0 || sn == 0)) {
    return nan_result(limbs);  // +-inf / -inf
  }
  if (sd == 0) {
    // (B - fv) / 0: +inf / log(1 + r) where (B - fv) is positive.
    return sn * sign_of(rate) > 0 ? direct_result(sign_of(rate) > 0 ? kInf : -kInf, limbs) : nan_result(limbs);
  }
  if (sn == 0) {
    return direct_result(sign_of(rate) > 0 ? -kInf : kInf, limbs);  // log(0) / log(1 + r)
  }
  if (sn != sd) {
    return nan_result(limbs);  // a negative ratio: no number of periods
  }
  if (rate == -1.0) {
    return direct_result(0.0, limbs);  // log(x) / log(0): a finite logarithm over -inf
  }
  const Ball sum = w::add(w::from_double(fv, limbs), w::from_double(pv, limbs));
  const Ball q = w::negate(w::div(w::mul(sum, r), d));
  // Where q < -1/2 the ratio x = N / D = 1 + q is small, and its logarithm
  // comes from x itself: x = y 2^e, y in [1/2, 1), log x = log1p(y - 1) + e log 2.
  Ball top;
  if (w::sign(w::add(q, w::scale(one(limbs), -1))) == -1) {
    const Ball x = w::div(n, d);
    if (!x.valid || x.mid.zero) {
      return undecided(limbs);
    }
    const std::int64_t e = x.mid.exponent;
    const Ball y = w::sub(w::scale(x, -e), one(limbs));
    top = w::add(w::log1p(y), w::mul(w::from_int(e, limbs), w::log1p(one(limbs))));
  } else {
    top = w::log1p(q);
  }
  return ball_result(w::div(top, w::log1p(r)));
}

// The ratios ipmt and ppmt need, with k = per - 1, m = nper - k and
// u_j = t_j - 1: t_k / u_n, u_k / u_n and t_k u_m / u_n (t_n = t_k t_m,
// u_n = u_k + u_m + u_k u_m). For a growing balance (rate > 0) past whole
// counts up to 2^20, they come from v_j = (1 + r)^-j and e_j = v_j - 1,
// which never leave the range whatever nper is (likewise for rate < -2):
//   t_k / u_n = -v_m / e_n, u_k / u_n = v_m e_k / e_n, t_k u_m / u_n = e_m / e_n.
struct Ratios {
  Ball growth;   // rate t_k / u_n (the product first: rate / u_n is 1 for one period, exactly)
  Ball accrued;  // u_k / u_n
  Ball remains;  // t_k u_m / u_n
  bool defined;
  bool decided;
};

Ratios ratios(double rate, double per, double nper, int limbs) {
  Ratios q{w::from_int(0, limbs), w::from_int(0, limbs), w::from_int(0, limbs), true, true};
  const Ball k = w::sub(w::from_double(per, limbs), one(limbs));
  const Ball m = w::sub(w::from_double(nper, limbs), k);
  const bool small_whole = whole(per) && whole(nper) && nper <= kWholeLimit;
  // (and for rate < -2, |1 + r| > 1: the same identities hold whatever the
  // signs, (-1)^j's parity going with v_j)
  const bool inverse = (rate > 0.0 || rate < -2.0) && !small_whole;
  const Ball kk = inverse ? w::negate(k) : k;
  const Ball mm = inverse ? w::negate(m) : m;
  const double k_double = inverse ? -(per - 1.0) : per - 1.0;
  const double m_double = nper - (per - 1.0);  // for its parity only, past 2^20
  const Powers pk = powers(rate, kk, k_double, limbs);
  const Powers pm = powers(rate, mm, inverse ? -m_double : m_double, limbs);
  if (!pk.defined || !pm.defined) {
    q.defined = false;
    return q;
  }
  if (pk.infinite || pm.infinite) {
    q.decided = false;  // not reached: each route's powers decay (1 / (1 + r) for rate > 0 or < -2)
    return q;
  }
  const Ball un = w::add(w::add(pk.u, pm.u), w::mul(pk.u, pm.u));
  if (inverse) {
    q.growth = w::negate(w::div(w::mul(pm.t, w::from_double(rate, limbs)), un));
    q.accrued = w::div(w::mul(pm.t, pk.u), un);
    q.remains = w::div(pm.u, un);
  } else {
    q.growth = w::div(w::mul(pk.t, w::from_double(rate, limbs)), un);
    q.accrued = w::div(pk.u, un);
    q.remains = w::div(w::mul(pk.t, pm.u), un);
  }
  return q;
}

// ipmt = rate (fv u_k / u_n - pv t_k u_m / u_n) / (1 + rate when)
Slow ipmt_slow(double rate, double per, double nper, double pv, double fv, int when, int limbs) {
  const Ratios q = ratios(rate, per, nper, limbs);
  if (!q.defined) {
    return nan_result(limbs);
  }
  if (!q.decided) {
    return nan_result(limbs);  // not reached (see ratios())
  }
  // t_k u_m / u_n = 1 - u_k / u_n, so ipmt = rate (-pv + (fv + pv) u_k / u_n) / c
  // = rate (fv - (fv + pv) t_k u_m / u_n) / c: an exact product and a rest
  // that is often far smaller (u_k / u_n tiny early in a long loan, t_k u_m /
  // u_n late in one that decays), so that a tie of the product is told by
  // the rest's sign. The smaller ratio goes to the rest.
  const Ball r = w::from_double(rate, limbs);
  const Ball sum = w::add(w::from_double(fv, limbs), w::from_double(pv, limbs));
  const bool early = q.accrued.mid.zero || (!q.remains.mid.zero && q.accrued.mid.exponent < q.remains.mid.exponent);
  Ball main = early ? w::negate(w::mul(w::from_double(pv, limbs), r)) : w::mul(w::from_double(fv, limbs), r);
  Ball tail = early ? w::mul(w::mul(sum, q.accrued), r) : w::negate(w::mul(w::mul(sum, q.remains), r));
  if (when == 1) {
    const Ball c = w::add(one(limbs), r);
    main = w::div(main, c);
    tail = w::div(tail, c);
  }
  // With main 0 (pv or fv 0), an ipmt that underflows has the rest's sign:
  // u_k / u_n and t_k u_m / u_n are positive for rate > -1.
  const int rest_sign = (early ? 1 : -1) * sign_of(rate) * sign_of(fv + pv);
  return near_result(w::add(main, tail), main, w::sign(tail), w::is_exact_zero(main) && rate > -1.0 ? rest_sign : 0);
}

// ppmt = -rate (t_k / u_n) (fv + pv) / (1 + rate when)
Slow ppmt_slow(double rate, double per, double nper, double pv, double fv, int when, int limbs) {
  const Ratios q = ratios(rate, per, nper, limbs);
  if (!q.defined) {
    return nan_result(limbs);
  }
  if (!q.decided) {
    return nan_result(limbs);  // not reached (see ratios())
  }
  const Ball r = w::from_double(rate, limbs);
  const Ball sum = w::add(w::from_double(fv, limbs), w::from_double(pv, limbs));
  const Ball value = w::negate(w::mul(q.growth, sum));
  // t_k / u_n has the rate's sign (rate > -1), so a ppmt that underflows
  // (t_k / u_n below 2^-2^50) has -(fv + pv)'s. Below -2 (|1 + r| > 1, so
  // |t_n| > 1 and u_n has t_n's sign) t_k / u_n has (-1)^(k + n) = (-1)^m's,
  // and c = 1 + rate is negative where when is 1.
  int zero_sign = rate > -1.0 ? -sign_of(fv + pv) : 0;
  if (rate < -2.0) {
    const double m = nper - (per - 1.0);
    const bool odd = std::fabs(m) < kTwo53 && std::fmod(m, 2.0) != 0.0;
    zero_sign = sign_of(fv + pv) * (odd ? -1 : 1) * (when == 1 ? -1 : 1);
  }
  return ball_result(when == 1 ? w::div(value, w::add(one(limbs), r)) : value, zero_sign);
}

// The balance still owed after j of nper payments that repay pv to 0:
// pv t_j u_(n-j) / u_n.
Slow balance_slow(double rate, double j, double nper, double pv, int limbs) {
  const Ratios q = ratios(rate, j + 1.0, nper, limbs);
  if (!q.defined) {
    return nan_result(limbs);
  }
  if (!q.decided) {
    return nan_result(limbs);  // not reached (see ratios())
  }
  return ball_result(w::mul(w::from_double(pv, limbs), q.remains));
}

// rate == 0: sums and a quotient of the doubles, in balls.
Slow rate_zero_sum(double a, double b, double c, double d, int limbs) {
  // -(a + b c) or -(a + b c) / d for d != 0
  const Ball s = w::add(w::from_double(a, limbs), w::mul(w::from_double(b, limbs), w::from_double(c, limbs)));
  if (std::isnan(d)) {
    return ball_result(w::negate(s));
  }
  return ball_result(w::negate(w::div(s, w::from_double(d, limbs))));
}

// Which equation the slow path evaluates, and its arguments in order.
enum class Form { kFv, kPv, kPmt, kNper, kIpmt, kPpmt, kBalance, kZeroSum, kZeroBalance };

struct Args {
  Form form;
  double rate, a, b, c, d;
  int when;
};

[[gnu::noinline]] Slow evaluate(const Args &x, int limbs) {
  switch (x.form) {
    case Form::kFv:
      return fv_slow(x.rate, x.a, x.b, x.c, x.when, limbs);
    case Form::kPv:
      return pv_slow(x.rate, x.a, x.b, x.c, x.when, limbs);
    case Form::kPmt:
      return pmt_slow(x.rate, x.a, x.b, x.c, x.when, limbs);
    case Form::kNper:
      return nper_slow(x.rate, x.a, x.b, x.c, x.when, limbs);
    case Form::kIpmt:
      return ipmt_slow(x.rate, x.a, x.b, x.c, x.d, x.when, limbs);
    case Form::kPpmt:
      return ppmt_slow(x.rate, x.a, x.b, x.c, x.d, x.when, limbs);
    case Form::kBalance:
      return balance_slow(x.rate, x.a, x.b, x.c, limbs);
    case Form::kZeroSum:
      return rate_zero_sum(x.a, x.b, x.c, x.d, limbs);
    case Form::kZeroBalance: {
      // pv (nper - j) / nper
      const Ball left = w::sub(w::from_double(x.b, limbs), w::from_double(x.a, limbs));
      return ball_result(w::div(w::mul(w::from_double(x.c, limbs), left), w::from_double(x.b, limbs)));
    }
  }
  return nan_result(limbs);
}

// Ziv's loop: evaluate at 4, 8, ... 64 limbs until the ball decides.
// (One function for all the forms, not one per form: the WebAssembly
// module's size.)
[[gnu::noinline]] double decide(const Args &x, Path *path) {
  note(path, Path::kWide);
  Slow last = undecided(kFirstLimbs);
  for (int limbs = kFirstLimbs; limbs <= w::kMaxLimbs; limbs *= 2) {
    last = evaluate(x, limbs);
    if (last.nan) {
      return kNaN;
    }
    if (!std::isnan(last.direct)) {
      return last.direct;
    }
    const w::Rounded r = w::round_to_double(last.value, last.zero_sign);
    if (r.decided) {
      return r.value;
    }
    if (last.split) {
      const w::Rounded tie = w::round_tie_to_double(last.main, last.direction);
      if (tie.decided) {
        return tie.value;
      }
    }
  }
  // Still undecided at 2,048 bits: within 2^-1990 or so of a tie (or of
  // zero); the midpoint's own rounding.
  note(path, Path::kUndecided);
  return last.value.valid ? w::midpoint_to_double(last.value) : kNaN;
}

// numpy-financial's expressions in plain double arithmetic, one rounded
// operation at a time, for infinite arguments (IEEE's infinities and NaNs).
double plain_factor(double rate, double t, int when) { return ((1.0 + (rate * when)) * (t - 1.0)) / rate; }

double plain_power(double rate, double nper) { return power(1.0 + rate, nper); }

// fv's, pv's and pmt's plain expressions (kind 0, 1, 2), for infinite
// arguments: x is pmt, pmt, pv and y pv, fv, fv.
[[gnu::noinline]] double plain_closed_form(int kind, double rate, double nper, double x, double y, int when) {
  if (rate == 0.0) {
    return kind == 2 ? -(y + x) / nper : -(y + (x * nper));
  }
  const double t = plain_power(rate, nper);
  if (kind == 0) {
    return -((y * t) + (x * plain_factor(rate, t, when)));
  }
  if (kind == 1) {
    return -(y + (x * plain_factor(rate, t, when))) / t;
  }
  return -(y + (x * t)) / plain_factor(rate, t, when);
}

bool all_finite(double a, double b, double c, double d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

bool any_nan(double a, double b, double c, double d) {
  return std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d);
}

// fv, pv and pmt from t and u (either route), each within 2 (g.rel +
// 2^-98) times its terms' sum (annuity_fv_pv_pmt), returned through *out
// where that rounds to one double.
[[gnu::noinline]] bool fv_fast(const Growth &g, double rate, double pmt, double pv, int when, double *out) {
  const Value c = dd::two_sum(1.0, when == 1 ? rate : 0.0);
  const Value b = dd::div(dd::mul(c, pmt), rate);  // B, within 10 u^2
  const Value first = dd::mul(g.t, pv);
  const Value second = dd::mul(b, g.u);
  const Value r = dd::negate(dd::add(first, second));
  // |error| <= (eps_u + 2^-99) (|pv t| + |B u|), twice for room.
  const double bound = 2.0 * (g.rel + 0x1p-98) * (std::fabs(first.hi) + std::fabs(second.hi));
  *out = r.hi;
  return dd::rounds_to_hi(r, bound);
}

[[gnu::noinline]] bool pv_fast(const Growth &g, double rate, double pmt, double fv, int when, double *out) {
  const Value c = dd::two_sum(1.0, when == 1 ? rate : 0.0);
  const Value b = dd::div(dd::mul(c, pmt), rate);
  const Value second = dd::mul(b, g.u);
  const Value r = dd::negate(dd::div(dd::add(second, fv), g.t));
  const double bound = 2.0 * (g.rel + 0x1p-98) * ((std::fabs(fv) + std::fabs(second.hi)) / std::fabs(g.t.hi));
  *out = r.hi;
  return dd::rounds_to_hi(r, bound);
}

[[gnu::noinline]] bool pmt_fast(const Growth &g, double rate, double pv, double fv, int when, double *out) {
  const Value c = dd::two_sum(1.0, when == 1 ? rate : 0.0);
  const Value first = dd::mul(g.t, pv);
  const Value numerator = dd::mul(dd::add(first, fv), -rate);
  const Value r = dd::div(numerator, dd::mul(c, g.u));
  const double bound =
      2.0 * (g.rel + 0x1p-98) * ((std::fabs(first.hi) + std::fabs(fv)) * std::fabs(rate) / std::fabs(c.hi * g.u.hi));
  *out = r.hi;
  return dd::rounds_to_hi(r, bound);
}

}  // namespace

// ==== fv, pv, pmt ========================================================

// The second route of fv, pv and pmt, where the first path could not decide:
// (1 + rate)^nper from the power's pair, fast then precise, then (where the
// build has them) through precise/elementary.hpp's log1p and exp; fast is
// the form's last step over a growth, true where it decides *result.
namespace {
template <typename Fast>
bool second_route(double rate, double nper, Fast fast, double *result) {
  Growth g;
  for (const bool precise : {false, true}) {
    if (power_growth(rate, nper, precise, &g) && fast(g, result)) {
      return true;
    }
  }
  if (kElementary) {
    const Value log_base = log1p({rate, 0.0});
    if (std::fabs(log_base.hi * nper) <= kFastSize && fast(growth(log_base, {nper, 0.0}), result)) {
      return true;
    }
  }
  return false;
}
}  // namespace

double fv(double rate, double nper, double pmt, double pv, int when, Path *path) {
  note(path, Path::kFast);
  double first = 0.0;
  if (first_domain(rate, nper, pmt, pv, when) && closed_forms().fv(rate, nper, pmt, pv, when, &first)) {
    return first;
  }
  if (!valid_when(when) || any_nan(rate, nper, pmt, pv)) {
    return kNaN;
  }
  if (!all_finite(rate, nper, pmt, pv)) {
    return plain_closed_form(0, rate, nper, pmt, pv, when);
  }
  if (rate == 0.0) {
    return decide({Form::kZeroSum, 0.0, pv, pmt, nper, kNaN, 0}, path);
  }
  if (kFastFv && moderate(rate) && moderate(nper) && moderate(pmt) && moderate(pv) && rate > -1.0) {
    double r = 0.0;
    if (second_route(
            rate, nper, [&](const Growth &g, double *out) { return fv_fast(g, rate, pmt, pv, when, out); }, &r)) {
      return r;
    }
  }
  return decide({Form::kFv, rate, nper, pmt, pv, 0.0, when}, path);
}

double pv(double rate, double nper, double pmt, double fv, int when, Path *path) {
  note(path, Path::kFast);
  double first = 0.0;
  if (first_domain(rate, nper, pmt, fv, when) && closed_forms().pv(rate, nper, pmt, fv, when, &first)) {
    return first;
  }
  if (!valid_when(when) || any_nan(rate, nper, pmt, fv)) {
    return kNaN;
  }
  if (!all_finite(rate, nper, pmt, fv)) {
    return plain_closed_form(1, rate, nper, pmt, fv, when);
  }
  if (rate == 0.0) {
    return decide({Form::kZeroSum, 0.0, fv, pmt, nper, kNaN, 0}, path);
  }
  if (kFastPv && moderate(rate) && moderate(nper) && moderate(pmt) && moderate(fv) && rate > -1.0) {
    double r = 0.0;
    if (second_route(
            rate, nper, [&](const Growth &g, double *out) { return pv_fast(g, rate, pmt, fv, when, out); }, &r)) {
      return r;
    }
  }
  return decide({Form::kPv, rate, nper, pmt, fv, 0.0, when}, path);
}

double pmt(double rate, double nper, double pv, double fv, int when, Path *path) {
  note(path, Path::kFast);
  double first = 0.0;
  if (first_domain(rate, nper, pv, fv, when) && closed_forms().pmt(rate, nper, pv, fv, when, &first)) {
    return first;
  }
  if (!valid_when(when) || any_nan(rate, nper, pv, fv)) {
    return kNaN;
  }
  if (!all_finite(rate, nper, pv, fv)) {
    return plain_closed_form(2, rate, nper, pv, fv, when);
  }
  if (rate == 0.0) {
    if (nper == 0.0) {
      return -(fv + pv) / nper;  // a division by zero, as IEEE arithmetic has it
    }
    return decide({Form::kZeroSum, 0.0, fv, pv, 1.0, nper, 0}, path);
  }
  if (kFastPmt && moderate(rate) && moderate(nper) && nper != 0.0 && moderate(pv) && moderate(fv) && rate > -1.0) {
    double r = 0.0;
    if (second_route(
            rate, nper, [&](const Growth &g, double *out) { return pmt_fast(g, rate, pv, fv, when, out); }, &r)) {
      return r;
    }
  }
  return decide({Form::kPmt, rate, nper, pv, fv, 0.0, when}, path);
}

// ==== nper ===============================================================

double nper(double rate, double pmt, double pv, double fv, int when, Path *path) {
  note(path, Path::kFast);
  double first = 0.0;
  if (first_domain(rate, pmt, pv, fv, when) && closed_forms().nper(rate, pmt, pv, fv, when, &first)) {
    return first;
  }
  if (!valid_when(when) || any_nan(rate, pmt, pv, fv)) {
    return kNaN;
  }
  if (!all_finite(rate, pmt, pv, fv) || (rate == 0.0 && pmt == 0.0)) {
    if (rate == 0.0) {
      return -(fv + pv) / pmt;
    }
    const double z = (pmt * (1.0 + (rate * when))) / rate;
    return natural_log((z - fv) / (z + pv)) / natural_log(1.0 + rate);
  }
  if (rate == 0.0) {
    return decide({Form::kZeroSum, 0.0, fv, pv, 1.0, pmt, 0}, path);
  }
  if (rate < -1.0) {
    return kNaN;  // log(1 + rate) is not defined
  }
  if (kElementary && rate > -1.0 && moderate(rate) && moderate(pmt) && moderate(pv) && moderate(fv)) {
    // D = pmt (1 + r when) + pv r, N = D - (fv + pv) r; q = N / D - 1.
    const Value c = dd::two_sum(1.0, when == 1 ? rate : 0.0);
    const Value pc = dd::mul(c, pmt);
    const Value pr = dd::two_prod(pv, rate);
    const Value d = dd::add(pc, pr);
    const Value sum = dd::two_sum(fv, pv);
    const Value sr = dd::mul(sum, rate);
    const double size_d = std::fabs(pc.hi) + std::fabs(pr.hi);
    // |D| at least 2^-40 of its terms (a D that cancels further goes the
    // slow way), so D within 2^-63 relative... and q's below.
    if (std::fabs(d.hi) >= 0x1p-40 * size_d && d.hi != 0.0) {
      const Value q = dd::negate(dd::div(sr, d));
      // D within 2 u^2 (|pmt c| + |pv r|) + 3 u^2 |D|: relative 2^-104 cond,
      // cond = (|pmt c| + |pv r|) / |D| <= 2^40; q within cond 2^-103.
      const double cond = size_d / std::fabs(d.hi);
      if (q.hi < -1.0 - 0x1p-20) {
        return kNaN;  // 1 + q < 0 beyond q's error (2^-63 of it): no number of periods
      }
      if (q.hi > -0.5 && std::fabs(q.hi) >= 0x1p-900 && std::fabs(q.hi) <= 0x1p600) {
        // log1p(q) within 2^-101.9 + cond 2^-102 (q's error magnified by
        // |q / ((1 + q) log1p(q))| <= 2 for q > -1/2); log1p(r) within
        // 2^-101.9; the quotient 15 u^2: within 2^-100 + cond 2^-102, and
        // the bound twice that.
        const Value top = log1p(q);
        const Value bottom = log1p({rate, 0.0});
        const Value r = dd::div(top, bottom);
        const double bound = 2.0 * (0x1p-100 + (cond * 0x1p-102)) * std::fabs(r.hi);
        if (dd::rounds_to_hi(r, bound)) {
          return r.hi;
        }
      } else if (q.hi <= -0.5 && q.hi > -1.0) {
        // The ratio x = N / D itself, N = D - (fv + pv) r, below 1/2 (and
        // N's terms cancelling by 2^40 at most): x within (cond + cond_N)
        // 2^-103 + 15 u^2, log x within 2^-101.9 of it plus x's error (an
        // absolute one, against |log x| >= 0.69), so nper as above with
        // cond + cond_N in place of cond.
        const Value n = dd::add(d, dd::negate(sr));
        const double size_n = std::fabs(pc.hi) + std::fabs(pr.hi) + std::fabs(sr.hi);
        if (n.hi != 0.0 && std::fabs(n.hi) >= 0x1p-40 * size_n) {
          const double both = cond + (size_n / std::fabs(n.hi));
          const Value top = dd::log(dd::div(n, d));
          const Value r = dd::div(top, log1p({rate, 0.0}));
          const double bound = 2.0 * (0x1p-100 + (both * 0x1p-102)) * std::fabs(r.hi);
          if (dd::rounds_to_hi(r, bound)) {
            return r.hi;
          }
        }
      }
    }
  }
  return decide({Form::kNper, rate, pmt, pv, fv, 0.0, when}, path);
}

// ==== ipmt, ppmt and the schedule's balance ==============================

namespace {

// The fast path's t_k / u_n, u_k / u_n and t_k u_m / u_n (k = per - 1,
// m = nper - k, the pair nper - k exact), each within 10 eps_u + 2^-100 of
// it: u_k and u_m within eps_u = relative_bound(|y_n|) (|y_k|, |y_m| <= |y_n|),
// u_n = u_k + u_m + u_k u_m (terms of one sign) within eps_u + 2^-103, and a
// product and a quotient of those.
struct Parts {
  Value growth;
  Value accrued;
  Value remains;
  double bound;  // the relative bound of each, doubled for room
  bool ok;
};

Parts fast_parts(double rate, double per, double nper) {
  Parts p{};
  p.ok = false;
  if (!(moderate(rate) && moderate(nper) && rate > -1.0 && per <= 0x1p52)) {
    return p;
  }
  const Value log_base = log1p({rate, 0.0});
  const double size = std::fabs(log_base.hi * nper);
  if (!(size <= kFastSize)) {
    return p;
  }
  const double k = per - 1.0;  // exact: 1 <= per <= 2^52
  const Growth gk = growth(log_base, {k, 0.0});
  const Growth gm = growth(log_base, dd::two_sum(nper, -k));
  const Value un = dd::add(dd::add(gk.u, gm.u), dd::mul(gk.u, gm.u));
  p.growth = dd::div(gk.t, un);
  p.accrued = dd::div(gk.u, un);
  p.remains = dd::div(dd::mul(gk.t, gm.u), un);
  p.bound = 2.0 * ((10.0 * relative_bound(size)) + 0x1p-98);
  p.ok = true;
  return p;
}

}  // namespace

double ipmt(double rate, double per, double nper, double pv, double fv, int when, Path *path) {
  note(path, Path::kFast);
  if (!valid_when(when) || !(per >= 1.0 && per <= nper) || any_nan(rate, nper, pv, fv)) {
    return kNaN;
  }
  double first = 0.0;
  // (not the first period with payments at its beginning: it has no interest, below)
  if (kFirstSchedule && (per > 1.0 || when == 0) && first_domain(rate, nper, pv, fv, when) &&
      closed_forms().ipmt(rate, per, nper, pv, fv, when, &first)) {
    return first;
  }
  if (per == 1.0 && when == 1) {
    return 0.0;  // paid at once: nothing has accrued
  }
  if (rate == 0.0) {
    return 0.0;
  }
  if (!all_finite(rate, nper, pv, fv)) {
    const double i = plain_closed_form(0, rate, per - 1.0, pmt(rate, nper, pv, fv, when), pv, when) * rate;
    return when == 1 ? i / (1.0 + rate) : i;
  }
  if (kElementary && moderate(pv) && moderate(fv)) {
    const Parts p = fast_parts(rate, per, nper);
    if (p.ok) {
      const Value a = dd::mul(p.accrued, fv);
      const Value b = dd::mul(p.remains, pv);
      Value value = dd::mul(dd::add(a, dd::negate(b)), rate);
      double scale = std::fabs(rate);
      if (when == 1) {
        const Value c = dd::two_sum(1.0, rate);
        value = dd::div(value, c);
        scale /= std::fabs(c.hi);
      }
      if (dd::rounds_to_hi(value, p.bound * scale * (std::fabs(a.hi) + std::fabs(b.hi)))) {
        return value.hi;
      }
    }
  }
  return decide({Form::kIpmt, rate, per, nper, pv, fv, when}, path);
}

double ppmt(double rate, double per, double nper, double pv, double fv, int when, Path *path) {
  note(path, Path::kFast);
  if (!valid_when(when) || !(per >= 1.0 && per <= nper) || any_nan(rate, nper, pv, fv)) {
    return kNaN;
  }
  double first = 0.0;
  // (not the first period with payments at its beginning: it has no interest, below)
  if (kFirstSchedule && (per > 1.0 || when == 0) && first_domain(rate, nper, pv, fv, when) &&
      closed_forms().ppmt(rate, per, nper, pv, fv, when, &first)) {
    return first;
  }
  if (rate == 0.0 || (per == 1.0 && when == 1)) {
    return pmt(rate, nper, pv, fv, when, path);  // no interest in this period
  }
  if (!all_finite(rate, nper, pv, fv)) {
    return pmt(rate, nper, pv, fv, when) - ipmt(rate, per, nper, pv, fv, when);
  }
  if (kElementary && moderate(pv) && moderate(fv)) {
    const Parts p = fast_parts(rate, per, nper);
    if (p.ok) {
      Value value = dd::negate(dd::mul(dd::mul(p.growth, dd::two_sum(fv, pv)), rate));
      if (when == 1) {
        value = dd::div(value, dd::two_sum(1.0, rate));
      }
      if (dd::rounds_to_hi(value, p.bound * std::fabs(value.hi))) {
        return value.hi;
      }
    }
  }
  return decide({Form::kPpmt, rate, per, nper, pv, fv, when}, path);
}

namespace {

// What is still owed after j of nper payments that take pv to 0:
// pv t_j u_(n-j) / u_n (rate != 0), pv (n - j) / n (rate == 0).
double balance(double rate, double j, double nper, double pv) {
  if (j == nper) {
    return 0.0;
  }
  if (rate == 0.0) {
    return decide({Form::kZeroBalance, 0.0, j, nper, pv, 0.0, 0}, nullptr);
  }
  if (kElementary && moderate(pv)) {
    const Parts p = fast_parts(rate, j + 1.0, nper);
    if (p.ok) {
      const Value value = dd::mul(p.remains, pv);
      if (dd::rounds_to_hi(value, p.bound * std::fabs(value.hi))) {
        return value.hi;
      }
    }
  }
  return decide({Form::kBalance, rate, j, nper, pv, 0.0, 0}, nullptr);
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

double round_to_cents(double value) {
  std::int64_t cents = 0;
  if (!to_cents({value, 0.0}, &cents)) {
    return value;
  }
  return from_cents(cents);
}

bool amortization_schedule(double rate, std::size_t nper, double pv, int when, bool cents, double *payment,
                           double *interest, double *principal, double *balance_after) {
  if (cents) {
    return cents_schedule(rate, nper, pv, when, payment, interest, principal, balance_after);
  }
  // Each piece the exact value, rounded once: ipmt, ppmt and the balance
  // for period k + 1 (no running sum, whose roundings would add up).
  const double n = static_cast<double>(nper);
  const double each = pmt(rate, n, pv, 0.0, when);
  for (std::size_t k = 0; k < nper; ++k) {
    const double per = static_cast<double>(k + 1);
    put(payment, k, each);
    if (interest != nullptr) {
      interest[k] = ipmt(rate, per, n, pv, 0.0, when);
    }
    if (principal != nullptr) {
      principal[k] = ppmt(rate, per, n, pv, 0.0, when);
    }
    if (balance_after != nullptr) {
      balance_after[k] = balance(rate, per, n, pv);
    }
  }
  return true;
}

}  // namespace zelkora::finance::annuity
