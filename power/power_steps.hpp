// The double-double steps of power(): the logarithm and the exponential of
// a product, with their helpers, included by power/power_kernel.hpp (once
// per kernel) and by finance/closed_form_kernel.hpp, which inlines them
// into its formulas. The includer defines:
//
//   ZELKORA_POWER_USE_FMA   1: products by the fused multiply-add
//   ZELKORA_POWER_TARGET    an attribute for every function here (x86-64:
//                           target("fma"), so that the fused operations are
//                           instructions, and only those written: every
//                           target is -ffp-contract=off)
//
// Everything has internal linkage: the copies never mix.

#include "double_double.hpp"
#include "power_detail.hpp"

namespace zelkora::power_detail {
namespace {

// Double-double arithmetic (precise/double_double.hpp), its exact products
// by the fused multiply-add in the fused kernel.
using Pair = dd::Value;
constexpr bool kFused = ZELKORA_POWER_USE_FMA != 0;

using dd::fast_two_sum;
using dd::two_sum;

// a b = p + e exactly, barring underflow of e; every product here is of
// operands far below 2^995, and the two kernels give the same (p, e).
[[gnu::always_inline]] inline ZELKORA_POWER_TARGET Pair two_prod(double a, double b) {
  return dd::two_prod_in_range<kFused>(a, b);
}

#if ZELKORA_POWER_USE_FMA
// a b + c, rounded once.
ZELKORA_POWER_TARGET double fused(double a, double b, double c) { return __builtin_fma(a, b, c); }

// a b + c and c - a b where a b is a double: rounded once either way, so one
// instruction here and two in the other kernel give the same bits (where
// a b underflows, within 2^-1074 of each other, far below every bound).
ZELKORA_POWER_TARGET double exact_product_plus(double a, double b, double c) { return __builtin_fma(a, b, c); }
ZELKORA_POWER_TARGET double minus_exact_product(double c, double a, double b) { return __builtin_fma(-a, b, c); }

// a b + c and c - a b among the low parts: rounded once here, twice in the
// other kernel.
// The bounds count a rounding of at most 2^-53 |a b| for the product and
// 2^-53 (|a b| + |c|) for the sum; one rounding of a b + c, at most
// 2^-53 |a b + c|, is within them.
ZELKORA_POWER_TARGET double low_product_plus(double a, double b, double c) { return __builtin_fma(a, b, c); }
ZELKORA_POWER_TARGET double minus_low_product(double c, double a, double b) { return __builtin_fma(-a, b, c); }
#else
// a b + c and c - a b where a b is a double (as above).
ZELKORA_POWER_TARGET double exact_product_plus(double a, double b, double c) { return (a * b) + c; }
ZELKORA_POWER_TARGET double minus_exact_product(double c, double a, double b) { return c - (a * b); }

// a b + c and c - a b among the low parts, each rounded (as above).
ZELKORA_POWER_TARGET double low_product_plus(double a, double b, double c) { return (a * b) + c; }
ZELKORA_POWER_TARGET double minus_low_product(double c, double a, double b) { return c - (a * b); }
#endif

// (hi + lo)^2 = s.hi + s.lo to within 2^-104 of it, for |lo| <= 2^-52 |hi|:
// hi^2 exactly (Dekker's product) and the cross term 2 hi lo in double; lo^2
// is below the bound.
ZELKORA_POWER_TARGET Pair square(double hi, double lo) {
  const Pair h2 = two_prod(hi, hi);
  return {h2.hi, low_product_plus(2.0 * hi, lo, h2.lo)};
}

// ln x = hi + lo in double-double, in two precisions: the fast one
// (relative error < 2^-67.3) and the precise one (< 2^-82.9), which has
// the terms of the series that the fast one evaluates in double as
// double-double products. The power and natural_log share it.
template <bool kPrecise>
[[gnu::always_inline]] inline ZELKORA_POWER_TARGET Pair double_double_log(const Operand &x) {
  // ln x = e ln 2 - ln c + ln(1 + z), z = m c - 1 exactly: c has 12 bits,
  // m_hi 26 and m - m_hi 27, so both products are exact, and m_hi c - 1 is
  // exact (Sterbenz: m_hi c is within 2^-7 of 1). |z| <= 2^-8, reached at
  // m = 255/256 (proof log_table_z: 2^-8.0).
  const tables::LogEntry &entry = tables::kLog[static_cast<std::size_t>(x.index)];
  const Pair z = two_sum(exact_product_plus(x.m_hi, entry.c, -1.0), (x.m - x.m_hi) * entry.c);
  const double zh = z.hi;
  const double zl = z.lo;
  const Pair z2 = square(zh, zl);
  Pair p{};
  double p_lo = 0.0;
  if constexpr (!kPrecise) {
    // ln(1 + z) = z - z^2/2 + z^3 P(z), P(z) = 1/3 - z/4 + ... - z^7/10 in
    // double coefficients, P by Estrin's scheme. The series cut after z^10,
    // with those coefficients, is off by less than 2^-71.5 of ln(1 + z)
    // (proof fast_log_truncation: 2^-71.5): 1/3's rounding decides, exact
    // coefficients give 2^-83.4. z^3 P(z) < 2^-17.58 |z| is evaluated in
    // double with a relative error < 2^-50.6 (proof fast_log_evaluation:
    // 2^-50.6), 3 * 2^-53 more for zl neglected: < 8.3 * 2^-53, so
    // < 2^-67.53 |z|. The low parts add < 2^-103 |z|; |ln(1 + z)| > 0.996 |z|.
    // So: relative error of ln(1 + z) < 2^-67.52 + 2^-71.5 < 2^-67.4.
    // The fused kernel evaluates each a + b c of P by one fused multiply-add,
    // with the same bound (proof fast_log_evaluation_fma: 2^-50.6).
    const double zz = z2.hi;
#if ZELKORA_POWER_USE_FMA
    const double poly = fused(zz * zz, fused(zz, fused(-zh, 1.0 / 10, 1.0 / 9), fused(-zh, 1.0 / 8, 1.0 / 7)),
                              fused(zz, fused(-zh, 1.0 / 6, 1.0 / 5), fused(-zh, 1.0 / 4, 1.0 / 3)));
#else
    const double poly = (((1.0 / 3) - (zh * (1.0 / 4))) + (zz * ((1.0 / 5) - (zh * (1.0 / 6))))) +
                        ((zz * zz) * (((1.0 / 7) - (zh * (1.0 / 8))) + (zz * ((1.0 / 9) - (zh * (1.0 / 10))))));
#endif
    const double cubic = (z2.hi * zh) * poly;
    p = fast_two_sum(zh, -0.5 * z2.hi);
    p_lo = p.lo;
    p = fast_two_sum(p.hi, cubic);
    p_lo += p.lo;
    p_lo += minus_exact_product(zl, 0.5, z2.lo);
  } else {
    // ln(1 + z) = z - z^2/2 + z^3/3 - z^4/4 + z^5 P(z), P(z) = 1/5 - z/6 + ...
    // - z^6/11 in double coefficients, P by Horner's scheme; cut after z^11,
    // off by less than 2^-88.1 of ln(1 + z) (proof precise_log_truncation:
    // 2^-88.1). The terms to z^4 are double-double products (relative error
    // < 2^-100); z^5 P(z) is below 2^-34.3 |z| and evaluated in double with a
    // relative error < 2^-50.5 (proof precise_log_evaluation: 2^-50.5), 5 *
    // 2^-53 more for zl neglected: < 10.7 * 2^-53, so < 2^-83.9 |z|; the low
    // parts add < 2^-102 |z|. So: relative error of ln(1 + z) < 2^-83.8.
    const Pair z3 = two_prod(z2.hi, zh);
    const double z3_lo = z3.lo + ((z2.hi * zl) + (z2.lo * zh));
    const Pair z3t = two_prod(z3.hi, tables::kThirdHi);  // z^3 / 3
    const double z3t_lo = z3t.lo + ((z3.hi * tables::kThirdLo) + (z3_lo * tables::kThirdHi));
    const Pair z4 = square(z2.hi, z2.lo);
    const double poly =
        (1.0 / 5) -
        (zh * ((1.0 / 6) -
               (zh * ((1.0 / 7) - (zh * ((1.0 / 8) - (zh * ((1.0 / 9) - (zh * ((1.0 / 10) - (zh * (1.0 / 11))))))))))));
    const double tail = (z4.hi * zh) * poly;
    p = fast_two_sum(zh, -0.5 * z2.hi);
    p_lo = p.lo;
    p = fast_two_sum(p.hi, z3t.hi);
    p_lo += p.lo;
    p = fast_two_sum(p.hi, -0.25 * z4.hi);
    p_lo += p.lo;
    p = fast_two_sum(p.hi, tail);
    p_lo += p.lo;
    p_lo += ((zl - (0.5 * z2.lo)) + z3t_lo) - (0.25 * z4.lo);
  }

  // ln x: e kLn2Hi is exact (42-bit kLn2Hi, |e| <= 1075), ln 2 - kLn2Hi -
  // kLn2Lo < 2^-97 (proof ln2_pair: 2^-102.0), -ln c is in the table to
  // 2^-106 of itself (proof log_table: 2^-107.1), and the
  // roundings of the low parts are below 2^-100 |ln x|. Where e = 0 and c = 1
  // (x near 1) ln x = ln(1 + z); where e = 0 otherwise, |ln x| >= 2^-8 and
  // |ln(1 + z)| < 0.8 |ln x|; where e != 0, |ln x| > 0.34 and |ln(1 + z)| <
  // 2^-8. So the relative error of ln x is below that of ln(1 + z) plus
  // 2^-95: < 2^-67.4 (fast), < 2^-83.7 (precise).
  // (s1.hi is 0 or at least 2^-7.4 > |ln(1 + z)|, so Fast2Sum is exact;
  // ln x = ln_hi + ln_lo with |ln_lo| < 2^-51 |ln_hi|.)
  const double ef = static_cast<double>(x.e);
  const Pair s1 = two_sum(ef * tables::kLn2Hi, entry.neg_ln_hi);
  const Pair s2 = fast_two_sum(s1.hi, p.hi);
  const double ln_hi = s2.hi;
  const double ln_lo = (s1.lo + s2.lo) + (low_product_plus(ef, tables::kLn2Lo, entry.neg_ln_lo) + p_lo);
  return {ln_hi, ln_lo};
}

// x^y = (hi + lo) 2^scale before its rounding, within relative |hi| (so
// within bound = relative hi, in units of 2^scale); range is +1 where x^y
// overflows, -1 where it rounds to 0, and then nothing else is set.
struct Unrounded {
  double hi;
  double lo;
  double relative;
  double bound;
  int scale;
  int range;
};

// The double-double path's value, in two precisions: the fast one (relative
// error of the result < |t| 2^-67.35 + 2^-77.85, t = y ln x) and the precise
// one (< |t| 2^-82.8 + 2^-87.8), which has the terms of the series that the
// fast one evaluates in double as double-double products.
//
// exp_of_product is the second half, from ln x = ln.hi + ln.lo (|ln.lo| <
// 2^-51 |ln.hi|, |ln.hi| > 2^-54), for formulas that look at ln x before
// they go on (finance/closed_form_kernel.hpp).
template <bool kPrecise>
[[gnu::always_inline]] inline ZELKORA_POWER_TARGET Unrounded exp_of_product(Pair ln, double y) {
  const double ln_hi = ln.hi;
  const double ln_lo = ln.lo;

  // t = y ln x, relative error that of ln x plus 2^-103: < 2^-67.4 (fast),
  // < 2^-82.8 (precise).
  // x^y overflows when t >= ln((2 - 2^-53) 2^1023) = 709.7827..., and is
  // 0 when t <= ln 2^-1075 = -745.1332...; t rough is within 2^-50 |t| of t.
  const double t_rough = y * ln_hi;
  if (t_rough > 709.79) return {0.0, 0.0, 0.0, 0.0, 0, 1};
  if (t_rough < -745.14) return {0.0, 0.0, 0.0, 0.0, 0, -1};
  const Pair tp = two_prod(y, ln_hi);  // |y| < 2^64 here, as |ln x| > 2^-54
  const double th = tp.hi;
  const double tl = low_product_plus(y, ln_lo, tp.lo);

  // t = k ln2/128 + r, |r| < 0.00271: th - k A and k B are exact (35-bit A
  // and B, |k| < 2^18; Sterbenz for the difference), and A + B + C is off
  // by less than 2^-135.4 (proof ln2_by_128_triple: 2^-135.4), so k C by
  // less than 2^-117.
  // k = round(128 th / ln 2), by adding and subtracting 1.5 * 2^52.
  const double shifted = (th * tables::k128ByLn2) + 0x1.8p+52;
  const double kf = shifted - 0x1.8p+52;
  const int k = static_cast<int>(static_cast<std::int32_t>(to_bits(shifted) & 0xFFFFFFFFu));
  const Pair r2 = two_sum(minus_exact_product(th, kf, tables::kLn2By128A), -(kf * tables::kLn2By128B));
  // r = rh + rl. The precise path renormalises (|rl| <= 2^-53 |rh|); the
  // fast one keeps rh = r2.hi, known before tl, and |rl| < 2^-50.4 |t|:
  // its terms in rl are those of r, r^2 and r^3, the rest (rl^2/2 and
  // r^3 rl/6) below |t| 2^-78.4 + 2^-82.8.
  const double rl0 = r2.lo + minus_low_product(tl, kf, tables::kLn2By128C);
  const Pair r = kPrecise ? two_sum(r2.hi, rl0) : Pair{r2.hi, rl0};
  const double rh = r.hi;
  const double rl = r.lo;
  const Pair r2p = square(rh, rl);
  Pair ex{};
  double ex_lo = 0.0;
  if constexpr (!kPrecise) {
    // exp r = 1 + r + r^2/2 + r^3 Q(r), Q(r) = 1/6 + r/24 + ... + r^4/5040 in
    // double coefficients, Q by Estrin's scheme; |r| < 0.00271. Cut after
    // r^7, with those coefficients: < 2^-81.6 (proof fast_exp_truncation:
    // 2^-81.6), where exact ones give 2^-83.5. r^3 Q(r) < 2^-28.08, evaluated in
    // double with a relative error < 2^-50.6 (proof fast_exp_evaluation:
    // 2^-50.6), rl's share in r^3 aside (added below), < 8.1 * 2^-53 in
    // all: < 2^-78.06. So the error of exp r is < 2^-77.93.
    // The fused kernel evaluates each a + b c of Q by one fused multiply-add,
    // with the same bound (proof fast_exp_evaluation_fma: 2^-50.6).
    const double rr = r2p.hi;
#if ZELKORA_POWER_USE_FMA
    const double qpoly =
        fused(rr * rr, 1.0 / 5040, fused(rr, fused(rh, 1.0 / 720, 1.0 / 120), fused(rh, 1.0 / 24, 1.0 / 6)));
#else
    const double qpoly =
        (((1.0 / 6) + (rh * (1.0 / 24))) + (rr * ((1.0 / 120) + (rh * (1.0 / 720))))) + ((rr * rr) * (1.0 / 5040));
#endif
    const double cubic = (r2p.hi * rh) * qpoly;
    ex = fast_two_sum(1.0, rh);
    ex_lo = ex.lo;
    ex = fast_two_sum(ex.hi, 0.5 * r2p.hi);
    ex_lo += ex.lo;
    ex = fast_two_sum(ex.hi, cubic);
    ex_lo += ex.lo;
    ex_lo += low_product_plus(0.5 * rr, rl, exact_product_plus(0.5, r2p.lo, rl));  // 0.5 rr rl: r^3/6's term in rl
  } else {
    // exp r = 1 + r + r^2/2 + r^3/6 + r^4 Q(r), Q(r) = 1/24 + r/120 + ... +
    // r^4/40320 in double coefficients, Q by Horner's scheme; cut after r^8:
    // < 2^-92.4 (proof precise_exp_truncation: 2^-92.4). The terms to r^3
    // are double-double (< 2^-100), 1/3 = kThirdHi + kThirdLo to 2^-109.5
    // (proof third_pair: 2^-109.5); r^4 Q(r) < 2^-38.5, evaluated with a
    // relative error < 2^-50.7 (proof precise_exp_evaluation: 2^-50.7), < 10
    // * 2^-53 with rl's share: < 2^-88.18. So the error of exp r is < 2^-88.
    const Pair r3 = two_prod(r2p.hi, rh);
    const double r3_lo = r3.lo + ((r2p.hi * rl) + (r2p.lo * rh));
    const Pair r3t = two_prod(r3.hi, tables::kThirdHi);  // r^3 / 3
    const double r3t_lo = r3t.lo + ((r3.hi * tables::kThirdLo) + (r3_lo * tables::kThirdHi));
    const double qpoly =
        (1.0 / 24) + (rh * ((1.0 / 120) + (rh * ((1.0 / 720) + (rh * ((1.0 / 5040) + (rh * (1.0 / 40320))))))));
    const double etail = (r2p.hi * r2p.hi) * qpoly;
    ex = fast_two_sum(1.0, rh);
    ex_lo = ex.lo;
    ex = fast_two_sum(ex.hi, 0.5 * r2p.hi);
    ex_lo += ex.lo;
    ex = fast_two_sum(ex.hi, 0.5 * r3t.hi);
    ex_lo += ex.lo;
    ex = fast_two_sum(ex.hi, etail);
    ex_lo += ex.lo;
    ex_lo += (rl + (0.5 * r2p.lo)) + (0.5 * r3t_lo);
  }

  // x^y = 2^(k/128) exp r, 2^(j/128) in the table to 2^-106 (proof
  // exp2_table: 2^-107.1), the product to
  // 2^-103: with exp(t + d) = exp t (1 + d + ...), the relative error of the
  // result is < |t| 2^-67.35 + 2^-77.85 (fast: ln x to 2^-67.4, r's terms
  // in rl to |t| 2^-78.4 + 2^-82.8, exp r to 2^-77.93), < |t| 2^-82.8 +
  // 2^-87.8 (precise). The test allows 1.25 times that or more.
  const int j = k & 127;
  const int scale = k >> 7;  // k = 128 scale + j
  const tables::Exp2Entry &two_j = tables::kExp2[static_cast<std::size_t>(j)];
  const Pair prod = two_prod(two_j.hi, ex.hi);
  const double res_hi = prod.hi;
  const double res_lo = prod.lo + low_product_plus(two_j.hi, ex_lo, two_j.lo * ex.hi);  // < 2^-51 res_hi
  const double abs_t = th < 0.0 ? -th : th;
  const double relative_bound = kPrecise ? (abs_t * 0x1p-82) + 0x1p-87 : (abs_t * 0x1p-67) + 0x1.8p-78;
  return {res_hi, res_lo, relative_bound, res_hi * relative_bound, scale, 0};
}

template <bool kPrecise>
[[gnu::always_inline]] inline ZELKORA_POWER_TARGET Unrounded unrounded_power(const Operand &x, double y) {
  return exp_of_product<kPrecise>(double_double_log<kPrecise>(x), y);
}

}  // namespace
}  // namespace zelkora::power_detail
