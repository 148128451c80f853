// The closed forms' first fast path (finance/closed_form_steps.hpp): fv,
// pv, pmt, nper, ipmt and ppmt, included once by
// finance/closed_form_plain.cpp and once by finance/closed_form_fma.cpp,
// each giving a ClosedForms:
//
//   ZELKORA_POWER_USE_FMA   1: exact products by the fused multiply-add
//   ZELKORA_POWER_TARGET    an attribute for every function here (x86-64:
//                           target("fma"); every target is -ffp-contract=off)
//   ZELKORA_CLOSED_FORMS    the name of the ClosedForms to define
//
// One function a form, with the power's own double-double steps
// (power/power_steps.hpp) inlined into it: (1 + rate)^n as b^n from the
// power's logarithm and exponential of b = 1 + rate rounded, the rounding's
// factor e^(n log1p(l / b)) applied to another operand, off the path that
// waits for b^n; then the formula, its last steps kept short, and one
// rounding test at the end. Everything but the ClosedForms has internal
// linkage: the two copies never mix.
//
// Error bounds are relative unless said otherwise, u = 2^-53, u^2 =
// 2^-106, for values below 2^700 (the domain below sees to it) and away
// from underflow (where a low part underflows, its error of 2^-1074 is far
// below the terms of the amounts in each bound, 2^-99 |B| or 2^-98 |x|, and
// a result below 2^-700 is left to the other paths): with a pair
// normalised (|lo| <= u |hi|), x + b within 2 u^2 of the exact sum, x + y
// within 3 u^2 + 13 u^3, x b within 2 u^2, x y within 7 u^2, x / y within
// 15 u^2, x / b within 3.5 u^2 (Joldes, Muller and Popescu 2017, as
// precise/double_double.hpp states them; a fused a b + c among the low
// parts rounds once, within the bound of the two roundings counted there).
// finance/proofs/annuity_bounds.sollya (annuity_first_*) checks the sums
// below, and finance/proofs/check.sh that the code's constants are those.
#include "closed_form_steps.hpp"
#include "power_steps.hpp"

namespace zelkora::finance::annuity {
namespace {

namespace pd = zelkora::power_detail;
using Pair = dd::Value;

// The larger steps: inlined into each form, except in WebAssembly, whose
// module must stay within its budget (72 KiB gzipped): there one copy each,
// called (as the power's shared_unrounded_power is).
#if defined(__wasm__)
#define ZELKORA_CLOSED_FORM_STEP [[gnu::noinline]]
#else
#define ZELKORA_CLOSED_FORM_STEP [[gnu::always_inline]] inline
#endif

ZELKORA_POWER_TARGET double magnitude(double x) { return x < 0.0 ? -x : x; }

// x y, within 7 u^2 (normalised).
[[gnu::always_inline]] inline ZELKORA_POWER_TARGET Pair times(Pair x, Pair y) {
  const Pair c = pd::two_prod(x.hi, y.hi);
  return dd::fast_two_sum(c.hi, c.lo + pd::low_product_plus(x.lo, y.hi, x.hi * y.lo));
}

// x / b, within 3.5 u^2 (normalised): the remainder x.hi - q b is exact.
[[gnu::always_inline]] inline ZELKORA_POWER_TARGET Pair over(Pair x, double b) {
  const double q = x.hi / b;
  const Pair p = pd::two_prod(q, b);
  return dd::fast_two_sum(q, (((x.hi - p.hi) - p.lo) + x.lo) / b);
}

// x b, within 2 u^2 (normalised).
[[gnu::always_inline]] inline ZELKORA_POWER_TARGET Pair times(Pair x, double b) {
  const Pair c = pd::two_prod(x.hi, b);
  return dd::fast_two_sum(c.hi, pd::low_product_plus(x.lo, b, c.lo));
}

// x / y, within 15 u^2 (normalised).
[[gnu::always_inline]] inline ZELKORA_POWER_TARGET Pair over(Pair x, Pair y) {
  const double q = x.hi / y.hi;
  const Pair r = dd::add(x, times(y, -q));
  return dd::fast_two_sum(q, r.hi / y.hi);
}

// The double nearest hi + lo, within bound of it, into *out, where every
// value within bound rounds to one double: up and down are hi + (lo +-
// bound) with the inner sum rounded, off by at most u (|lo| + bound); each
// bound here adds that to its own (2^-99 of the terms it counts, and
// 1 + 2^-40), so that the exact value lies within [down, up] after
// rounding (rounding is monotone), and up == down is its rounding. Fails
// for |hi| below 2^-700 (zero and NaN among them): there the other paths
// decide.
[[gnu::always_inline]] inline ZELKORA_POWER_TARGET bool settle(double hi, double lo, double bound, double *out) {
  if (!(magnitude(hi) >= 0x1p-700)) {
    return false;
  }
  const double up = hi + (lo + bound);
  const double down = hi + (lo - bound);
  if (up != down) {
    return false;
  }
  *out = up;
  return true;
}

// ln b, the power's fast logarithm (within 2^-67.4, |lo| < 2^-51 |hi|).
ZELKORA_CLOSED_FORM_STEP ZELKORA_POWER_TARGET Pair log_of(double b) {
  return pd::double_double_log<false>(pd::decompose(pd::to_bits(b)));
}

// w = (1 + rate)^n as the power's pair for b^n (b = 1 + rate rounded, 1 +
// rate = b + l exactly): |b^n - t.hi - t.lo| <= rel_power |t.hi| (the
// power's own bound, |y| 2^-67 + 1.5 2^-78 with y = n ln b), |t.lo| below
// 2^-50 (|y| + 1) |t.hi| (the power leaves the reduced argument's low part
// unnormalised, below 2^-50.4 |y|, and it goes to t.lo); and (1 + rate)^n =
// b^n e^z', z' = n log1p(l / b), where e^z' is (1 + zeta)(1 + gamma),
// zeta = z + z^2 / 2 with z = n (l / b) rounded, and |gamma| below half of
// |z| 2^-50 + |z|^3 (annuity_power_growth). The factor 1 + zeta goes to
// another operand, off the path that waits for t. rel counts, besides
// rel_power: gamma and the roundings of the products by zeta (ec = |z|
// 2^-49 + |z|^3 + 2^-100) and those of terms in t.lo (2^-98 |y|;
// annuity_first_growth).
// ok false outside 2^-30 <= |y| <= 708 (so that ln b != 0 and 1 - w >
// 2^-31), |z| <= 2^-40 and a result in [2^-90, 2^91] (so that every value
// below stays under 2^700 for amounts and rates in [2^-200, 2^200]).
struct Growth {
  Pair t;
  double zeta;
  double rel;
  bool ok;
};

ZELKORA_CLOSED_FORM_STEP ZELKORA_POWER_TARGET Growth growth(Pair base, double n) {
  Growth g{{0.0, 0.0}, 0.0, 0.0, false};
  const Pair ln = log_of(base.hi);
  const double y = magnitude(n * ln.hi);
  const double z = n * (base.lo / base.hi);
  const double az = magnitude(z);
  if (!(y >= 0x1p-30 && y <= 708.0 && az <= 0x1p-40)) {
    return g;
  }
  const pd::Unrounded v = pd::exp_of_product<false>(ln, n);
  if (v.scale < -90 || v.scale > 90) {
    return g;
  }
  const double f = pd::power_of_two(v.scale);
  g.t = {v.hi * f, v.lo * f};
  g.zeta = z + (0.5 * z * z);
  g.rel = v.relative + ((az * 0x1p-49) + (az * az * az) + 0x1p-100) + (y * 0x1p-98);
  g.ok = true;
  return g;
}

// a (1 + zeta), renormalised: within 2^-53 |zeta| + 2^-105 of it (counted
// in g.rel).
[[gnu::always_inline]] inline ZELKORA_POWER_TARGET Pair grown(Pair a, double zeta) {
  return dd::fast_two_sum(a.hi, pd::low_product_plus(a.hi, zeta, a.lo));
}

// B = pmt c / rate, c = 1 + rate when = base or 1: pmt c exact as a pair
// but for pmt l rounded and added (2^-106 + 2^-105 of it), the quotient
// 3.5 u^2: B within beta = 2^-103.2.
ZELKORA_CLOSED_FORM_STEP ZELKORA_POWER_TARGET Pair payment_worth(double pmt, int when, Pair base, double rate) {
  Pair p{pmt, 0.0};
  if (when == 1) {
    const Pair e = pd::two_prod(pmt, base.hi);
    p = dd::fast_two_sum(e.hi, pd::low_product_plus(pmt, base.lo, e.lo));
  }
  return over(p, rate);
}

// s - a w for s and a normalised, |w.lo| <= 2^-50 (|y| + 1) |w.hi|, as
// hi + lo (not renormalised: the last step of each form, kept short),
// within 2^-99.5 (|s| + |a w|) + 2^-100.4 |y| |a w| of it (a.lo w.lo left
// out, five roundings of sums of low terms), |lo| <= 2^-52 |s| + (2^-51.4 +
// 2^-50 (|y| + 1)) |a w|; m the magnitude of a.hi w.hi rounded (|a w| <=
// m (1 + 2^-50)). The terms in |y| are rel's 2^-98 |y|.
struct Difference {
  double hi;
  double lo;
  double m;
};

[[gnu::always_inline]] inline ZELKORA_POWER_TARGET Difference less_product(Pair s, Pair a, Pair w) {
  const Pair p = pd::two_prod(a.hi, w.hi);
  const Pair h = dd::two_sum(s.hi, -p.hi);
  const double cross = pd::low_product_plus(a.hi, w.lo, a.lo * w.hi);
  return {h.hi, h.lo + (s.lo - (p.lo + cross)), magnitude(p.hi)};
}

// fv and pv: s B - (y + s B) w, for fv (s = 1, y = pv, w = t) and pv
// (s = -1, y = fv, w = 1 / t, the power of -nper), the one shared step,
// with A = y + s B (2 u^2) times 1 + zeta. Off by at most
//   rel |A w| (1 + 2^-50)                       w's error, e^z''s, t.lo's
//   + beta |B| (1 + |w|)                        B's, directly and through A
//   + (2^-99.5 + 2 u^2) (|B| + |A w|)           less_product and A
// and settle() asks u (|lo| + bound) more (u |lo| in the terms above and
// in rel's; u bound in the factor 1 + 2^-40): the bound below covers it
// with 2^-99 (|B| (1 + |w|) + m) (annuity_first_fv_pv).
ZELKORA_CLOSED_FORM_STEP ZELKORA_POWER_TARGET bool less_times(Pair s_b, double y, const Growth &g, double *out) {
  const Difference d = less_product(s_b, grown(dd::add(s_b, y), g.zeta), g.t);
  const double bound =
      ((g.rel * d.m) + (0x1p-99 * ((magnitude(s_b.hi) * (1.0 + magnitude(g.t.hi))) + d.m))) * (1.0 + 0x1p-40);
  return settle(d.hi, d.lo, bound, out);
}

ZELKORA_POWER_TARGET bool first_fv(double rate, double nper, double pmt, double pv, int when, double *out) {
  const Pair base = dd::two_sum(1.0, rate);
  const Growth g = growth(base, nper);
  if (!g.ok) {
    return false;
  }
  return less_times(payment_worth(pmt, when, base, rate), pv, g, out);
}

ZELKORA_POWER_TARGET bool first_pv(double rate, double nper, double pmt, double fv, int when, double *out) {
  const Pair base = dd::two_sum(1.0, rate);
  const Growth g = growth(base, -nper);
  if (!g.ok) {
    return false;
  }
  return less_times(dd::negate(payment_worth(pmt, when, base, rate)), fv, g, out);
}

// pmt = s (x + z w) rate / (c (1 - w)) with w = (1 + rate)^(-sign(y) nper)
// at most 1, so that 1 - w loses least: w = 1 / t, s = -1, x = pv, z = fv
// where y = nper ln(1 + rate) > 0; w = t, s = 1, x = fv, z = pv otherwise.
// N = x rate + (z rate)(1 + zeta) w by less_product (x rate and z rate
// exact pairs), within
//   e_N = rel m (1 + 2^-50) + 2^-99.5 (|x rate| + m).
// D = c (1 - w): 1 - w from 1 - t.hi (exact), less t.lo + t.hi zeta (two
// roundings, each u of 2^-39.9 |w| at most, in rel), renormalised (exact:
// 1 - t.hi > 2^-31 exceeds the rest), within rel |w| + 2^-106 |1 - w|;
// times c 7 u^2: D within d_rel = rel |w| / |1 - w| + 2^-102.8.
// Q = N / D from 1 / D.hi rounded: q = N.hi / D.hi (two roundings), the
// remainder N - q D (exact but for 2^-103.5 |N.hi| + 2^-52 |N.lo|), times
// 1 / D.hi: Q within 2^-102 |N| / |D| + 2^-50.3 |N.lo| / |D|, and
// |N.lo| <= 2^-49.2 (|x rate| + m) + 2^-50 |y| m (the last in rel's
// 2^-98 |y|). So Q is off by at most
//   |Q| (d_rel + 2^-102) + (e_N + 2^-99.5 (|x rate| + m)) / |D|
// to first order; the bound below states it with 2^-99 and 2^-98, 1 / |D|
// from 1 / D.hi, |w| / |1 - w| as |w| |c| / |D|, and 1 + 2^-40 for the
// roundings of the bound, the magnitudes' leading doubles and the
// second-order terms where the bound is below 2^-40 |Q| (above, the test
// fails anyway); with settle()'s u (|lo| + bound) in those (annuity_first_pmt).
ZELKORA_POWER_TARGET bool first_pmt(double rate, double nper, double pv, double fv, int when, double *out) {
  const Pair base = dd::two_sum(1.0, rate);
  // y's sign: ln b has rate's (b = 1 fails growth()).
  const bool grows = (nper > 0.0) == (rate > 0.0);
  const Growth g = growth(base, grows ? -nper : nper);
  if (!g.ok) {
    return false;
  }
  const Pair xr = pd::two_prod(grows ? pv : fv, rate);
  const Pair zr = pd::two_prod(grows ? fv : pv, rate);
  const Difference n = less_product(xr, dd::negate(grown(zr, g.zeta)), g.t);
  const Pair one_less_hi = dd::fast_two_sum(1.0, -g.t.hi);
  const double one_less_lo = one_less_hi.lo - pd::low_product_plus(g.t.hi, g.zeta, g.t.lo);
  const Pair one_less = dd::fast_two_sum(one_less_hi.hi, one_less_lo);
  const Pair d = when == 1 ? times(one_less, base) : one_less;
  const double inverse = 1.0 / d.hi;
  const double q = n.hi * inverse;
  const Pair p = pd::two_prod(q, d.hi);
  const double remainder = ((n.hi - p.hi) - p.lo) + pd::low_product_plus(-q, d.lo, n.lo);
  const double q_lo = remainder * inverse;
  const double ai = magnitude(inverse);
  const double d_rel = g.rel * magnitude(g.t.hi) * (when == 1 ? base.hi : 1.0) * ai;
  const double n_err = (g.rel * n.m) + (0x1p-98 * (magnitude(xr.hi) + n.m));
  const double bound = ((magnitude(q) * (d_rel + 0x1p-99)) + (n_err * ai)) * (1.0 + 0x1p-40);
  return grows ? settle(-q, -q_lo, bound, out) : settle(q, q_lo, bound, out);
}

// ln(1 + v) for v = v.hi + v.lo, v.hi >= -1/2, |ln(1 + v)| > 2^-30.1,
// from the power's logarithm of b = 1 + v.hi rounded: 1 + v = b + l with
// l = (1 + v.hi - b) + v.lo (the sum rounded: u^2 |b|), |l / b| <= 2^-52,
// ln(1 + v) = ln b + log1p(l / b) with log1p(l / b) taken as l / b rounded
// (off by 2^-104 + 2^-105 + u^2). ln b within 2^-67.4 of it (|lo| < 2^-51 |hi|),
// the low parts' sum rounded (u of 2^-50.6 |ln b| + 2^-52), renormalised
// (Fast2Sum, exact: the low parts are far below |ln b| > 2^-30.2): within
// 2^-67.4 |ln(1 + v)| + 2^-103, so 2^-67.35 relative.
ZELKORA_CLOSED_FORM_STEP ZELKORA_POWER_TARGET Pair log_one_plus(Pair v) {
  const Pair b = dd::two_sum(1.0, v.hi);
  const double l = b.lo + v.lo;
  const Pair ln = log_of(b.hi);
  return dd::fast_two_sum(ln.hi, ln.lo + (l / b.hi));
}

// nper = log1p(q) / log1p(rate), q = -(fv + pv) rate / D, D = pmt c + pv
// rate (annuity_forms.cpp's nper_slow has the identities). D from pmt c
// (2^-104.4, as B's) and pv rate (exact) by one sum (3 u^2): within
// cond 2^-104 relative, cond = (|pmt c| + |pv rate|) / |D| <= 2^40 here;
// (fv + pv) rate exact but for 2 u^2; the quotient 15 u^2: q within
// cond 2^-103. log1p(q) then within 2^-67.35 + 2 cond 2^-103 (q's error
// magnified by |q / ((1 + q) log1p(q))| <= 2 for q >= -1/2), log1p(rate)
// within 2^-67.35, for |q| and |rate| >= 2^-30; their quotient 15 u^2.
// So nper within 2^-66.35 + cond 2^-102 + 2^-101.9, which the bound below
// states as 2^-66 + cond 2^-101 (with settle()'s u (|lo| + bound) and
// 1 + 2^-40; annuity_first_nper). ok only for q in [2^-30, 2^900] or
// [-1/2, -2^-30], |rate| >= 2^-30 and cond <= 2^40.
ZELKORA_POWER_TARGET bool first_nper(double rate, double pmt, double pv, double fv, int when, double *out) {
  if (!(magnitude(rate) >= 0x1p-30)) {
    return false;
  }
  const Pair base = dd::two_sum(1.0, rate);
  Pair pc{pmt, 0.0};
  if (when == 1) {
    const Pair e = pd::two_prod(pmt, base.hi);
    pc = dd::fast_two_sum(e.hi, pd::low_product_plus(pmt, base.lo, e.lo));
  }
  const Pair pr = pd::two_prod(pv, rate);
  const Pair d = dd::add(pc, pr);
  const double size = magnitude(pc.hi) + magnitude(pr.hi);
  if (!(magnitude(d.hi) >= 0x1p-40 * size)) {
    return false;
  }
  const Pair sum = dd::two_sum(fv, pv);
  const Pair sr = times(sum, rate);
  const Pair q = dd::negate(over(sr, d));
  const double aq = magnitude(q.hi);
  if (!(aq >= 0x1p-30 && q.hi >= -0.5 && q.hi <= 0x1p900)) {
    return false;
  }
  const double cond = size / magnitude(d.hi);
  const Pair top = log_one_plus(q);
  const Pair bottom = log_one_plus({rate, 0.0});
  const Pair r = over(top, bottom);
  const double bound = magnitude(r.hi) * (0x1p-66 + (cond * 0x1p-101)) * (1.0 + 0x1p-40);
  return settle(r.hi, r.lo, bound, out);
}

// ipmt's and ppmt's first path not in WebAssembly (the module's budget):
// there they take annuity_forms.cpp's other paths.
#if !defined(__wasm__)
// ipmt and ppmt with k = per - 1 and m = nper - k (exact), rate > 0: t_k =
// (1 + rate)^k and u_j = t_j - 1 from growth() (each w with |lo| <= 2^-50
// (|y| + 1) |hi| and the factor 1 + zeta): t_k = w (1 + zeta) renormalised
// (grown(), within rel of it); u = w.hi - 1 (2Sum, exact) plus w.lo + w.hi
// zeta (two roundings, in rel), renormalised (Fast2Sum, exact: |w.hi - 1| >
// 2^-31 exceeds the rest), within rel |w| + 2^-106 |u|: relative eu = rel
// |w| / |u| + 2^-105.9; u_n = u_k + u_m + u_k u_m, terms of one sign
// (rate > 0), two sums and a product: within eu_k + eu_m + 2^-102 (their
// product, second order, within each bound's factor 1 + 2^-40).
// (annuity_first_schedule checks the constants.)
struct Balance {
  Pair t_k;
  Pair u_k;
  Pair u_m;
  Pair u_n;
  double rel_k;  // t_k's
  double eu_k, eu_m, eu_n;
  bool ok;
};

[[gnu::always_inline]] inline ZELKORA_POWER_TARGET Pair less_one(const Growth &g) {
  const Pair s = dd::two_sum(g.t.hi, -1.0);
  return dd::fast_two_sum(s.hi, s.lo + pd::low_product_plus(g.t.hi, g.zeta, g.t.lo));
}

ZELKORA_CLOSED_FORM_STEP ZELKORA_POWER_TARGET Balance balance_parts(double rate, double per, double nper) {
  Balance b{};
  b.ok = false;
  const double k = per - 1.0;
  const Pair m = dd::two_sum(nper, -k);
  if (!(rate > 0.0 && per <= 0x1p52 && m.lo == 0.0)) {
    return b;
  }
  const Pair base = dd::two_sum(1.0, rate);
  const Growth gm = growth(base, m.hi);
  if (!gm.ok) {
    return b;
  }
  b.u_m = less_one(gm);
  b.eu_m = (gm.rel * magnitude(gm.t.hi)) / magnitude(b.u_m.hi) + 0x1p-105;
  if (k == 0.0) {
    // The first period: t_0 = 1 and u_0 = 0 exactly (u_n = u_m).
    b.t_k = {1.0, 0.0};
    b.u_k = {0.0, 0.0};
    b.rel_k = 0.0;
    b.eu_k = 0.0;
  } else {
    const Growth gk = growth(base, k);
    if (!gk.ok) {
      return b;
    }
    b.t_k = grown(gk.t, gk.zeta);
    b.u_k = less_one(gk);
    b.rel_k = gk.rel;
    b.eu_k = (gk.rel * magnitude(gk.t.hi)) / magnitude(b.u_k.hi) + 0x1p-105;
  }
  b.u_n = dd::add(dd::add(b.u_k, b.u_m), times(b.u_k, b.u_m));
  b.eu_n = b.eu_k + b.eu_m + 0x1p-102;
  b.ok = true;
  return b;
}

// ppmt = -rate (fv + pv) t_k / (c u_n): (fv + pv) rate 2 u^2, times t_k
// 7 u^2, c u_n 7 u^2, the quotient 15 u^2: within rel_k + eu_n + 2^-100.6,
// stated with 2^-99 (settle()'s u (|lo| + bound) in it) and 1 + 2^-40 for
// the bound's roundings and second-order terms (annuity_first_schedule).
ZELKORA_POWER_TARGET bool first_ppmt(double rate, double per, double nper, double pv, double fv, int when,
                                     double *out) {
  const Balance b = balance_parts(rate, per, nper);
  if (!b.ok) {
    return false;
  }
  const Pair d = when == 1 ? times(b.u_n, dd::two_sum(1.0, rate)) : b.u_n;
  const Pair q = over(times(times(dd::two_sum(fv, pv), rate), b.t_k), d);
  const double bound = magnitude(q.hi) * (b.rel_k + b.eu_n + 0x1p-99) * (1.0 + 0x1p-40);
  return settle(-q.hi, -q.lo, bound, out);
}

// ipmt = rate (fv u_k - pv t_k u_m) / (c u_n): fv u_k within eu_k + 2 u^2,
// pv t_k u_m within rel_k + eu_m + 9 u^2, the difference 3 u^2 of itself;
// times rate 2 u^2, over c u_n (7 u^2, 15 u^2, and u_n's eu_n). Within
//   |rate / (c u_n)| (|fv u_k| (eu_k + 2^-100) + |pv t_k u_m| (rel_k + eu_m
//   + 2^-100)) + |Q| (eu_n + 2^-100.7)
// to first order, which the bound states with 2^-99 for 2^-100.7 and
// settle()'s u (|lo| + bound), 1 + 2^-40 (annuity_first_schedule).
ZELKORA_POWER_TARGET bool first_ipmt(double rate, double per, double nper, double pv, double fv, int when,
                                     double *out) {
  const Balance b = balance_parts(rate, per, nper);
  if (!b.ok) {
    return false;
  }
  const Pair d = when == 1 ? times(b.u_n, dd::two_sum(1.0, rate)) : b.u_n;
  const Pair a = times(b.u_k, fv);
  const Pair c = times(times(b.t_k, b.u_m), pv);
  const Pair q = over(times(dd::add(a, dd::negate(c)), rate), d);
  const double scale = rate / magnitude(d.hi);
  const double bound =
      ((scale * ((magnitude(a.hi) * (b.eu_k + 0x1p-100)) + (magnitude(c.hi) * (b.rel_k + b.eu_m + 0x1p-100)))) +
       (magnitude(q.hi) * (b.eu_n + 0x1p-99))) *
      (1.0 + 0x1p-40);
  return settle(q.hi, q.lo, bound, out);
}

#endif

}  // namespace

#undef ZELKORA_CLOSED_FORM_STEP

#if defined(__wasm__)
const ClosedForms ZELKORA_CLOSED_FORMS = {&first_fv, &first_pv, &first_pmt, &first_nper, nullptr, nullptr};
#else
const ClosedForms ZELKORA_CLOSED_FORMS = {&first_fv, &first_pv, &first_pmt, &first_nper, &first_ipmt, &first_ppmt};
#endif

}  // namespace zelkora::finance::annuity
