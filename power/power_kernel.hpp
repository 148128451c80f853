// The double-double steps of power() and natural_log(), and power()'s
// special values, included once by power/power_plain.cpp and once by
// power/power_fma.cpp, each giving a Kernel of power_detail.hpp:
//
//   ZELKORA_POWER_USE_FMA   1: products by the fused multiply-add
//   ZELKORA_POWER_TARGET    an attribute for every function here (x86-64:
//                           target("fma"), so that the fused operations are
//                           instructions, and only those written: every
//                           target is -ffp-contract=off)
//   ZELKORA_POWER_KERNEL    the name of the Kernel to define
//
// Everything but that Kernel has internal linkage: the two copies never mix.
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

enum class Outcome { kDecided, kUndecided };

// Whether v.hi + v.lo, known to a relative error below `relative`, rounds to
// one double whatever the error; if so, sets *result to it. (|v.lo| <
// 2^-51 |v.hi|: the sums below are off by less than 2^-104 |v.hi|, which
// the callers' bounds allow for.)
ZELKORA_POWER_TARGET bool rounds_alike(Pair v, double relative, double *result) {
  const double bound = (v.hi < 0.0 ? -v.hi : v.hi) * relative;
  const double up = v.hi + (v.lo + bound);
  const double down = v.hi + (v.lo - bound);
  if (up != down) return false;
  *result = up;
  return true;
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

// (hi + lo) 2^scale within bound 2^scale, for scale <= -1022 (below 2^-1021,
// as hi < 1.995), rounded to the grid of multiples of 2^-1074 that the
// subnormals and the least binade of normal doubles share.
//
// In units of 2^-1074, v = (hi + lo) 2^(scale + 1074), scale + 1074 >= -2
// (t > -745.14): uh, ul and ub are scaled by a power of two, exactly (or to
// 2^-1075 where ul underflows, far below ub >= 2^-90). Whole numbers n0, n1
// nearest to uh, ul leave exact remainders a, b in [-1/2, 1/2] (Sterbenz),
// and a + b = s.hi + s.lo exactly (2Sum). up and down are rounded once past
// s.lo +- ub (off by < 2^-106), which the bound's margin covers; so the
// double nearest to v - n0 - n1 lies in [down, up] (rounding is monotone).
// Where up and down round to the same whole number m and neither is half an
// odd number, no half-integer lies in [down, up]; then that double and
// v - n0 - n1 are on the same side of every half-integer (a half-integer
// here is a double, and no double is nearer to a value than its nearest),
// so v rounds to n0 + n1 + m, and (n0 + n1 + m) 2^-1074 is exact.
ZELKORA_POWER_TARGET Outcome round_to_subnormal_grid(double hi, double lo, double bound, int scale, bool negative,
                                                     double *result) {
  constexpr double k52 = 0x1p+52;
  constexpr double kRound = 0x1.8p+52;  // (v + kRound) - kRound: v to a whole number, for |v| < 2^51
  const double f = power_of_two(scale + 1074);
  const double uh = hi * f;  // in [0.24, 2^53)
  const double ul = lo * f;  // far below 2^51
  const double ub = bound * f;
  const double n0 = uh < k52 ? (uh + k52) - k52 : uh;
  const double n1 = (ul + kRound) - kRound;
  const Pair s = two_sum(uh - n0, ul - n1);
  const double up = s.hi + (s.lo + ub);
  const double down = s.hi + (s.lo - ub);
  const double m_up = (up + kRound) - kRound;
  const double m_down = (down + kRound) - kRound;
  const double gap_up = up - m_up;  // exact
  const double gap_down = down - m_down;
  if (m_up != m_down || gap_up == 0.5 || gap_up == -0.5 || gap_down == 0.5 || gap_down == -0.5) {
    return Outcome::kUndecided;
  }
  *result = with_sign(((n0 + n1) + m_up) * 0x1p-1074, negative);
  return Outcome::kDecided;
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
template <bool kPrecise>
[[gnu::always_inline]] inline ZELKORA_POWER_TARGET Unrounded unrounded_power(const Operand &x, double y) {
  const Pair ln = double_double_log<kPrecise>(x);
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

// unrounded_power as one function per precision that power() and
// power_with_tail() share, in WebAssembly (whose module must stay within
// 64 KiB gzipped); elsewhere inlined into each, which is faster.
#if defined(__wasm__)
template <bool kPrecise>
[[gnu::noinline]] ZELKORA_POWER_TARGET Unrounded shared_unrounded_power(const Operand &x, double y) {
  return unrounded_power<kPrecise>(x, y);
}
#else
template <bool kPrecise>
[[gnu::always_inline]] inline ZELKORA_POWER_TARGET Unrounded shared_unrounded_power(const Operand &x, double y) {
  return unrounded_power<kPrecise>(x, y);
}
#endif

// The double-double path, the fast precision first and where its rounding
// test fails the precise one. Sets *result when it can round; fails also
// where the result may be subnormal.
template <bool kPrecise>
ZELKORA_POWER_TARGET Outcome double_double_power(const Operand &x, double y, bool negative, double *result) {
  const Unrounded v = shared_unrounded_power<kPrecise>(x, y);
  if (v.range > 0) {
    *result = with_sign(std::numeric_limits<double>::infinity(), negative);
    return Outcome::kDecided;
  }
  if (v.range < 0) {
    *result = with_sign(0.0, negative);
    return Outcome::kDecided;
  }
  const double res_hi = v.hi;
  const double res_lo = v.lo;
  const double bound = v.bound;
  const int scale = v.scale;
  if (scale < -1021) return round_to_subnormal_grid(res_hi, res_lo, bound, scale, negative, result);
  const double up = res_hi + (res_lo + bound);
  const double down = res_hi + (res_lo - bound);
  if (up != down) return Outcome::kUndecided;  // (res_hi > 0.99: normal when scale >= -1021)
  if (scale <= 1023) {
    *result = with_sign(up * power_of_two(scale), negative);
  } else {
    *result = with_sign((up * 0x1p+1023) * power_of_two(scale - 1023), negative);
  }
  return Outcome::kDecided;
}

// The precise double-double path, then the steps in integer arithmetic;
// *path (when asked) says which decided. (It takes |x|'s bits, not the fast
// path's Operand, so that the fast path need not keep that in memory.)
[[gnu::noinline]] ZELKORA_POWER_TARGET double slow_power(std::uint64_t xb, double y, bool negative, PowerPath *path) {
  const Operand x = decompose(xb);
  double result = 0.0;
  if (path != nullptr) *path = PowerPath::kPrecise;
  if (double_double_power<true>(x, y, negative, &result) == Outcome::kDecided) return result;
  return exact_or_accurate_power(x, y, negative, path);
}

// x^y for |x| > 0 finite, x != 1, y finite and not 0; the sign of the result
// is negative when asked.
ZELKORA_POWER_TARGET double positive_power(std::uint64_t xb, double y, bool negative, PowerPath *path) {
  const Operand x = decompose(xb);
  double result = 0.0;
  if (double_double_power<false>(x, y, negative, &result) == Outcome::kDecided) return result;
  return slow_power(xb, y, negative, path);
}

enum class Parity { kNotInteger, kOdd, kEven };

// For y finite and not 0.
ZELKORA_POWER_TARGET Parity parity_of(std::uint64_t yb) {
  const int exponent = static_cast<int>((yb >> 52) & 0x7FF) - 1023;
  if (exponent < 0) return Parity::kNotInteger;
  if (exponent >= 53) return Parity::kEven;
  const int fraction_bits = 52 - exponent;
  const std::uint64_t significand = (yb & kMantissaMask) | kHiddenBit;
  if ((significand & ((std::uint64_t{1} << fraction_bits) - 1)) != 0) return Parity::kNotInteger;
  return ((significand >> fraction_bits) & 1u) != 0 ? Parity::kOdd : Parity::kEven;
}

// power(), with *path (when asked) set to the path that decides the result
// unless the fast path does.
ZELKORA_POWER_TARGET double power_by_path(double base, double exponent, PowerPath *path) noexcept {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::uint64_t xb = to_bits(base);
  const std::uint64_t yb = to_bits(exponent);
  const std::uint64_t xa = xb & ~kSignBit;
  const std::uint64_t ya = yb & ~kSignBit;
  // The common case first: x > 0 finite and not 1, y finite and not 0.
  if (xb - 1 < kInfBits - 1 && ya - 1 < kInfBits - 1 && xb != kOneBits) {
    return positive_power(xb, exponent, false, path);
  }
  if (ya == 0 || xb == kOneBits) return 1.0;  // x^0 = 1 and 1^y = 1, even for a NaN
  if (xa > kInfBits || ya > kInfBits) return std::numeric_limits<double>::quiet_NaN();
  const bool x_negative = xb != xa;
  const bool y_negative = yb != ya;
  if (ya == kInfBits) {
    if (xa == kOneBits) return 1.0;  // (-1)^+-inf
    return (xa < kOneBits) == y_negative ? kInf : 0.0;
  }
  const Parity parity = parity_of(ya);
  const bool odd = parity == Parity::kOdd;
  if (xa == 0) {  // +-0
    if (y_negative) return odd ? with_sign(kInf, x_negative) : kInf;
    return odd ? base : 0.0;
  }
  if (xa == kInfBits) {  // +-inf
    const double magnitude = y_negative ? 0.0 : kInf;
    return x_negative && odd ? -magnitude : magnitude;
  }
  if (x_negative && parity == Parity::kNotInteger) return std::numeric_limits<double>::quiet_NaN();
  if (xa == kOneBits) return x_negative && odd ? -1.0 : 1.0;
  return positive_power(xa, exponent, x_negative && odd, path);
}

// ln x, correctly rounded, in the power's steps: the fast double-double
// logarithm (relative error < 2^-67.3), its precise form (< 2^-82.9), then
// the 256-bit one (absolute error < 2^-245, that is < 2^-191 of |ln x| >=
// 2^-54), each with a rounding test. ln x is a double only at x = 1 (ln x is
// transcendental elsewhere), and the hardest doubles to round need about 118
// bits of ln x, far below the last step's error: its test always decides.
ZELKORA_POWER_TARGET double natural_log_steps(double x) noexcept {
  const std::uint64_t xb = to_bits(x);
  if (xb == kOneBits) return 0.0;
  if ((xb & ~kSignBit) == 0) return -std::numeric_limits<double>::infinity();  // +-0
  if (xb > kInfBits) return std::numeric_limits<double>::quiet_NaN();          // NaN, or x < 0
  if (xb == kInfBits) return x;
  const Operand o = decompose(xb);
  double result = 0.0;
  if (rounds_alike(double_double_log<false>(o), 0x1p-66, &result)) return result;
  if (rounds_alike(double_double_log<true>(o), 0x1p-81, &result)) return result;
  return accurate_natural_log(o);
}

// power_with_tail(): the double-double value unrounded, for x > 0 finite and
// not 1, y finite and not 0, and a scale within +-900 (x^y in [2^-900,
// 2^900], so that lo, below 2^-51 hi, stays normal and the scaling is exact).
ZELKORA_POWER_TARGET PowerTail power_tail(double base, double exponent, bool precise) noexcept {
  const std::uint64_t xb = to_bits(base);
  const std::uint64_t ya = to_bits(exponent) & ~kSignBit;
  PowerTail out{0.0, 0.0, 0.0, false};
  if (!(xb - 1 < kInfBits - 1 && ya - 1 < kInfBits - 1 && xb != kOneBits)) return out;
  const Operand x = decompose(xb);
  const Unrounded v = precise ? shared_unrounded_power<true>(x, exponent) : shared_unrounded_power<false>(x, exponent);
  if (v.range != 0 || v.scale < -900 || v.scale > 900) return out;
  const double f = power_of_two(v.scale);
  return {v.hi * f, v.lo * f, v.relative, true};
}

}  // namespace

const Kernel ZELKORA_POWER_KERNEL = {&power_by_path, &natural_log_steps, &power_tail};

}  // namespace zelkora::power_detail
