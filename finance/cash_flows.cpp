// The cash-flow functions and the solvers that always answer.
//
// How a solver works
// ------------------
// Every function f whose root is sought (npv, numpy-financial's rate
// equation, xnpv) is a sum of terms v * (1 + r) ^ -e with e >= 0. It is
// evaluated at a double r in one of two equivalent forms, each with every
// power of a number in (0, 1], so that nothing overflows (the flows are first
// scaled by a power of two, exactly, to a largest magnitude in [1, 2)):
//   r >= 0: f itself, in t = 1 / (1 + r), as sum v * t ^ e;
//   r < 0:  f * (1 + r) ^ E (E the largest exponent), in t = 1 + r, as
//           sum v * t ^ (E - e).
// Both have f's sign, and they agree at r = 0 (t = 1).
//
// A sign is trusted only with its error bound: in double (Horner's scheme,
// |error| <= gamma * sum |v| t^e, gamma = (4 m + 8) 2^-53 for m terms,
// Higham's bound with the rounding of t included), else in double-double
// (gamma = (24 m + 32) 2^-106 for a polynomial, 2^-88 per term more for
// dated flows, whose powers come from a double-double exp and log). A value
// within its double-double bound of zero counts as zero: that double is a
// root as far as 106 bits can tell (only a root conditioned beyond about
// 2^100 gets there), and it is returned as such.
//
// 0. Fast path (rate and xirr). Newton's steps in double on a near-linear
//    form of f, from cheap evaluations that claim no bound (rate: the
//    payment residual f r / ((1 + r)^N - 1); dated flows: the logarithm of
//    the positive terms' sum over the negative terms', in s = ln(1 + r)),
//    end on a double, which is returned only when f's double-double signs
//    at the midpoints on either side of it (or of a neighbour, a few steps
//    on) are opposite, with their bounds (dated flows: from one pass at the
//    iterate giving f and its first three moments in the days, so that f
//    within 2^-30 of it costs a few operations a point). With at most one
//    root (as in 1) that double is the answer; with several it is a root,
//    whose distance from the guess bounds how far 1's isolation looks.
//    Anything not proven goes through 1 to 3 alone.
// 1. Bracket. Where Descartes' rule of signs says there is at most one root
//    in (-1, inf) (the flows, in time order, change sign once: one root of a
//    polynomial in 1 / (1 + r), or of an exponential sum by Laguerre's
//    extension), the sign at r = 0 is compared with the signs at
//    r = 1, 3, 15, 255, ..., 2^1023 and at 1 + r = 1/2, 1/4, 1/16, ..., 2^-53
//    (at most 18 evaluations). Otherwise the roots are isolated: [2^-1000, 1]
//    in t = 1 / (1 + r) and [2^-53, 1] in t = 1 + r are cut into pieces, and
//    on a piece [lo, hi] with middle c, half-width h and M >= |f''| on it
//    (from the flows' magnitudes, at the end of the piece where each term's
//    second derivative is largest),
//      |f(c)| > |f'(c)| h + M h^2 / 2  (with the error bounds): no root;
//      |f'(c)| > M h                    : f is monotonic there: one root if
//                                         the signs at its ends differ;
//    (flows at whole periods, on a piece within a factor of 4: the rest of
//    the Taylor expansion at c in place of M h^2 / 2 and M h, from all of
//    it up to 65 periods, else from its first 32 terms and Taylor's
//    remainder on the flows' magnitudes, see Polynomial::expansion);
//    where f or f' h is within 2^16 of its bound (double-double, not the
//    piece's width, keeps the test from deciding: close or multiple roots),
//    the same two tests on the whole expansion at the piece's exact middle
//    in 384-bit balls (polynomials of up to 40 coefficients,
//    Polynomial::wide_taylor); otherwise the piece is halved (split
//    geometrically while hi > 4 lo). A piece of at most 16 rates is settled
//    by the sign at each of them. A piece too narrow to halve in t (near
//    r = 0, where t's doubles are 2^-53 apart and the rates' finer) is
//    settled a rate at a time up to 4,096 rates, else halved in the rates
//    with the wide tests on (1 + r)^(m - 1) f as a polynomial in r. The
//    32,768th piece of a half, one that would overflow the 1,100-deep stack,
//    and a narrow piece with no wide tests are only probed at their two
//    ends and middle: a sign change there gives a root, a probe whose
//    sign double-double cannot tell gives a root where f touches zero (a
//    double root, listed once), and otherwise the piece is taken to hold
//    none. Roots beyond the doubles (1 + r < 2^-53 or r > 2^1000) are not
//    reported.
// 2. Narrow. On a bracket [a, b] with f(a) and f(b) of opposite signs: a
//    Newton step from the last point when it lands strictly inside the
//    bracket, else a bisection (the arithmetic middle when a and b are within
//    a factor of two of each other, else the middle of their bit patterns).
//    A Newton step is taken only in the first kMaxNewtonSteps (200) steps,
//    and only if the bracket has halved (in doubles) within the last two
//    steps or the step is at most half the one before (Newton converging
//    from one side leaves the far end where it is). A bisection cuts the
//    number of doubles in the bracket by a third at least, so after step 200
//    the bracket is two adjacent doubles within log(2^64) / log(1.5) < 110
//    more: at most 320 steps (kMaxRefineSteps), one evaluation of f each.
//    Signs come from double evaluation until its bound cannot tell, then
//    from double-double. A Newton step that no longer moves the point tries
//    its neighbour toward the other end.
// 3. Answer. Of the two adjacent doubles, the one where |f| (double-double)
//    is smaller, i.e. the one nearer the exact root where f is near linear.
//    The exact f changes sign between the answer and one of its neighbours.
#include "cash_flows.hpp"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>

#include "double_double.hpp"
#include "elementary.hpp"
#include "power.hpp"
#include "power_detail.hpp"
#include "rounding.hpp"
#include "wide_float.hpp"

namespace zelkora::finance {
namespace {

namespace wide = zelkora::wide;
using wide::Ball;
constexpr int kFewLimbs = 12;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kU = 0x1p-53;
constexpr double kU2 = 0x1p-106;
constexpr double kLog2E = 0x1.71547652b82fep0;  // log2(e), rounded
// What underflow can add to an evaluation's error, per operation: below
// 2^-969 a double-double's low part loses bits, each at most 2^-1074.
constexpr double kUnderflowFloor = 0x1p-1068;
constexpr int kMaxNewtonSteps = 200;
constexpr int kMaxRefineSteps = kMaxNewtonSteps + 120;
constexpr std::size_t kMaxPieces = 32768;
constexpr int kStackDepth = 1100;
// A piece of rates holding at most this many doubles is settled by the
// sign at each of them.
constexpr std::uint64_t kFewDoubles = 16;
constexpr std::uint64_t kMaxExhaustive = 4096;
// Halving pieces of rates by their bit patterns: at most 64 deep, two a level.
constexpr int kRateDepth = 130;

int sign_of(double x) { return (x > 0.0) - (x < 0.0); }

// ---- Doubles as ordered integers: the bisection over bit patterns ----------

std::int64_t ordered(double x) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  const auto magnitude = static_cast<std::int64_t>(bits & 0x7fffffffffffffffULL);
  return (bits >> 63) != 0 ? -magnitude : magnitude;
}

double from_ordered(std::int64_t i) {
  const std::uint64_t bits =
      i < 0 ? (static_cast<std::uint64_t>(-i) | 0x8000000000000000ULL) : static_cast<std::uint64_t>(i);
  double x = 0.0;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// How many steps of one double apart a <= b are (0 for -0 and +0).
std::uint64_t doubles_between(double a, double b) {
  return static_cast<std::uint64_t>(ordered(b)) - static_cast<std::uint64_t>(ordered(a));
}

double next_up(double x) { return from_ordered(ordered(x) + 1); }
double next_down(double x) { return from_ordered(ordered(x) - 1); }

// A point strictly inside (a, b), which holds at least one double.
double split_point(double a, double b) {
  if ((a > 0.0 && b <= 2.0 * a) || (b < 0.0 && a >= 2.0 * b)) {
    const double middle = a + 0.5 * (b - a);
    if (middle > a && middle < b) return middle;
  }
  const std::uint64_t n = doubles_between(a, b);
  return from_ordered(ordered(a) + static_cast<std::int64_t>(n >> 1));
}

// A power of two to scale the flows by, exactly, to a largest magnitude in
// [1, 2): then no sum of terms or bound overflows. (Dated flows more than
// 2^600 apart are evaluated at each point in a scale of their own: see
// Dated::precise_wide.)
double scale_for(double largest) {
  int e = 0;
  (void)std::frexp(largest, &e);
  // Subnormal flows come up to above 2^-74 only: 2^1022 is the largest
  // power of two.
  return std::ldexp(1.0, 1 - e < 1000 ? 1 - e : 1000);
}

// ---- Double-double operations, as called here -------------------------------
// The WebAssembly module must stay small: there each operation is one
// function rather than inlined at every use (the same operations, so the
// same bits); elsewhere inlined, for speed.
#if defined(__EMSCRIPTEN__)
#define ZELKORA_CF_DD [[gnu::noinline]]
#else
#define ZELKORA_CF_DD [[gnu::always_inline]] inline
#endif
namespace ddo {
ZELKORA_CF_DD dd::Value add(dd::Value x, dd::Value y) { return dd::add(x, y); }
ZELKORA_CF_DD dd::Value add(dd::Value x, double b) { return dd::add(x, b); }
template <bool kFused = false>
ZELKORA_CF_DD dd::Value mul(dd::Value x, dd::Value y) {
  return dd::mul<kFused>(x, y);
}
template <bool kFused = false>
ZELKORA_CF_DD dd::Value mul(dd::Value x, double b) {
  return dd::mul<kFused>(x, b);
}
template <bool kFused = false>
ZELKORA_CF_DD dd::Value div(dd::Value x, dd::Value y) {
  return dd::div<kFused>(x, y);
}
template <bool kFused = false>
ZELKORA_CF_DD dd::Value div(dd::Value x, double b) {
  return dd::div<kFused>(x, b);
}
ZELKORA_CF_DD dd::Value two_sum(double a, double b) { return dd::two_sum(a, b); }
template <bool kFused = false>
ZELKORA_CF_DD dd::Value two_prod(double a, double b) {
  return dd::two_prod<kFused>(a, b);
}
}  // namespace ddo

// ---- The fused multiply-add, where the processor has it --------------------
// The double-double evaluations of f (each model's precise()) come in two
// builds, with Dekker's products and with the fused multiply-add's
// (precise/double_double.hpp): a product's pair (p, e), e = a b - p, is the
// same from both wherever e does not underflow, for e is then a double and
// both find it exactly; where it does underflow both are within the 2^-1074
// a product that the bounds' underflow floor already allows. So the values
// agree to the bit away from underflow, the bounds hold for both, and the
// signs they certify, and so the roots returned, are the same either way.
// x86-64 chooses at run time (target("fma") functions, as power/ does);
// AArch64 and s390x have the instruction in their baseline; 32-bit ARM and
// x86 and WebAssembly build the plain one alone.
#if ZELKORA_POWER_FMA_KERNEL
#define ZELKORA_CF_FUSED 1
#if defined(__x86_64__)
#define ZELKORA_CF_FMA __attribute__((target("fma")))
#else
#define ZELKORA_CF_FMA
#endif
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
#else
#define ZELKORA_CF_FUSED 0
#endif

// ---- Double-double exp and log: precise/elementary.hpp's, wrapped once ----

[[gnu::noinline]] dd::Value exp_plain(dd::Value z) { return dd::exp(z); }
[[gnu::noinline]] dd::Value log1p_plain(dd::Value x) { return dd::log1p(x); }
#if ZELKORA_CF_FUSED
[[gnu::noinline]] ZELKORA_CF_FMA dd::Value exp_fused(dd::Value z) { return dd::exp<true>(z); }
[[gnu::noinline]] ZELKORA_CF_FMA dd::Value log1p_fused(dd::Value x) { return dd::log1p<true>(x); }
#endif
template <bool kFused = false>
ZELKORA_CF_DD dd::Value exp_precise(dd::Value z) {
#if ZELKORA_CF_FUSED
  if constexpr (kFused) return exp_fused(z);
#endif
  return exp_plain(z);
}
template <bool kFused = false>
ZELKORA_CF_DD dd::Value log1p_of(dd::Value x) {
#if ZELKORA_CF_FUSED
  if constexpr (kFused) return log1p_fused(x);
#endif
  return log1p_plain(x);
}

// e^z for kLanes arguments at once, precise/elementary.hpp's exp_lanes: the
// same values as exp_precise gives each, their chains side by side. (The
// WebAssembly module, kept small, takes them one call at a time.)
constexpr std::size_t kLanes = 4;
template <bool kFused = false>
ZELKORA_CF_DD void exp_precise_lanes(const dd::Value *z, dd::Value *out) {
#if defined(__EMSCRIPTEN__)
  for (std::size_t j = 0; j < kLanes; ++j) out[j] = exp_precise<kFused>(z[j]);
#else
  dd::exp_lanes<kFused, kLanes>(z, out);
#endif
}

// ---- Rough exp and log, for Newton's steps alone ---------------------------
// Within a few ulps, from the tables of precise/exp_log_tables.hpp (Tang's
// reductions, as elementary.hpp has them, in double): they only steer the
// fast path's iteration toward a root, whose double is then proven by
// double-double signs (quick_root), so no bound is claimed for them. Their
// own code, not the C library's, so the steps are the same everywhere.

// e^x; 0 below -745.2, +inf above 709.7.
double rough_exp(double x) {
  namespace tables = dd::tables;
  if (!(x > -745.2)) return x != x ? x : 0.0;
  if (x > 709.7) return std::numeric_limits<double>::infinity();
  const double kf = ((x * tables::k128ByLn2) + 0x1.8p+52) - 0x1.8p+52;
  const double r = (x - kf * tables::kLn2By128A) - kf * tables::kLn2By128B;  // |r| < 0.0028
  const double p = r + r * r * (0.5 + r * (1.0 / 6 + r * (1.0 / 24 + r * (1.0 / 120 + r * (1.0 / 720)))));
  const int k = static_cast<int>(kf);
  const tables::Exp2Entry &entry = tables::kExp2[static_cast<std::size_t>(k & 127)];
  return dd::elementary_detail::scaled(entry.hi + (entry.hi * p + entry.lo), k >> 7);
}

// e^x - 1, with its relative accuracy near 0 (the series below 1/32).
double rough_expm1(double x) {
  if (std::fabs(x) >= 0x1p-5) return rough_exp(x) - 1.0;
  double s = 1.0;
  for (int k = 10; k >= 2; --k) s = 1.0 + s * x / static_cast<double>(k);
  return x * s;
}

// ln(1 + r) for r > -1: of 1 + r rounded, plus what the rounding left out.
double rough_log1p(double r) {
  namespace tables = dd::tables;
  const dd::Value y = dd::two_sum(1.0, r);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &y.hi, sizeof bits);
  int e = static_cast<int>(bits >> 52) - 1023;
  if (e == -1023) return -std::numeric_limits<double>::infinity();  // 1 + r >= 2^-53 for a double r > -1
  const std::uint64_t fraction = bits & 0x000FFFFFFFFFFFFFu;
  std::uint64_t m_bits = fraction | 0x3FF0000000000000u;
  int index = static_cast<int>(256 + (fraction >> 44)) - tables::kLogFirst;
  if (fraction >= 0x6A09E667F3BCDu) {  // m >= sqrt 2: m / 2
    m_bits -= 0x0010000000000000u;
    e += 1;
    index = static_cast<int>(128 + (fraction >> 45)) - tables::kLogFirst;
  }
  double m = 0.0;
  std::memcpy(&m, &m_bits, sizeof m);
  const std::uint64_t m_hi_bits = m_bits & ~std::uint64_t{0x7FFFFFF};
  double m_hi = 0.0;
  std::memcpy(&m_hi, &m_hi_bits, sizeof m_hi);
  const tables::LogEntry &entry = tables::kLog[static_cast<std::size_t>(index)];
  // m c - 1 from two exact products (c has 12 bits), |z| <= 2^-8.
  const double z = ((m_hi * entry.c) - 1.0) + (m - m_hi) * entry.c;
  const double p =
      z - z * z * (0.5 - z * (1.0 / 3 - z * (0.25 - z * (0.2 - z * (1.0 / 6 - z * (1.0 / 7 - z * 0.125))))));
  const double ef = static_cast<double>(e);
  return (ef * tables::kLn2Hi + entry.neg_ln_hi) + ((ef * tables::kLn2Lo + entry.neg_ln_lo) + (p + y.lo / y.hi));
}

// A model's precise(r, r_lo), dispatching to its precise_by<true> (built
// for the fused multiply-add) where the processor has it, else to
// precise_by<false>.
#if ZELKORA_CF_FUSED
#define ZELKORA_CF_PRECISE                                                          \
  Precise precise(double r, double r_lo) const {                                    \
    return fused_available() ? precise_fused(r, r_lo) : precise_by<false>(r, r_lo); \
  }                                                                                 \
  ZELKORA_CF_FMA Precise precise_fused(double r, double r_lo) const { return precise_by<true>(r, r_lo); }
#else
#define ZELKORA_CF_PRECISE \
  Precise precise(double r, double r_lo) const { return precise_by<false>(r, r_lo); }
#endif

// ---- What a model of f offers the solver --------------------------------

// Which form of f (see the top of this file): t = 1 / (1 + r) for r >= 0,
// t = 1 + r for r < 0.
enum class Half { kRatesAboveZero, kRatesBelowZero };

// f and df/dr at a double r in double, with a bound on the error of f.
struct Estimate {
  double f;
  double df;
  double bound;
};

// f at a double r in double-double (rounded to a double), with its bound,
// of which `floor` is what underflow can add whatever f's terms are.
struct Precise {
  double f;
  double bound;
  double floor;
};

// On a piece [lo, hi] of t with middle c and half-width h: f(c),
// |f'(c)| h (f' in t), their error bounds, and m2 h^2 with m2 >= |f''| on
// the piece (products with h, which a power's derivatives near t = 0 would
// overflow without).
struct Taylor {
  double f;
  double df_h;
  double f_error;
  double df_h_error;
  double rest;        // >= |f(c + s) - f(c) - f'(c) s| for |s| <= h
  double rest_slope;  // >= |f'(c + s) - f'(c)| h for |s| <= h

  // |f| > |f'| h + the rest on the piece: no root there.
  bool rules_out() const { return std::fabs(f) - f_error > (df_h + df_h_error + rest) * kSlack; }
  // |f'| h > its change on the piece: f is monotonic there.
  bool monotonic() const { return df_h - df_h_error > rest_slope * kSlack; }
  static constexpr double kSlack = 1.0 + 0x1p-20;
};

// What the wide arithmetic says of a piece (see Polynomial::wide_taylor).
enum class WideTaylor { kUndecided, kNoRoot, kMonotonic };

// A certified sign: +1 or -1, or 0 when f is zero there as far as the
// model's widest evaluation can tell (then that double is the root).
struct Probe {
  int sign;
  double size;     // |f|
  bool precise;    // size from double-double
  double bound;    // on the error of size
  bool near_zero;  // double-double could not tell f from zero, by its relative bound
};

// The sign of a ball: +1 or -1 when all of it has that sign, 0 when it is
// an exact zero or holds zero (cannot tell).
int ball_sign(const Ball &b) {
  const int s = wide::sign(b);
  return s == 1 || s == -1 ? s : 0;
}

// The model's sign of f (or of f', slope) at (a + b) / 2, exactly, in
// wide balls of 384 bits, then 2,048 (precise/wide_float.hpp); 0 when
// neither tells (an exact zero there, or closer to one than that).
template <class Model>
int wide_sign(const Model &model, double a, double b, bool slope = false) {
  for (const int limbs : {kFewLimbs, wide::kMaxLimbs}) {
    const Ball r = wide::scale(wide::add(wide::from_double(a, limbs), wide::from_double(b, limbs)), -1);
    const int s = slope ? model.exact_slope_sign(r) : model.exact_sign(r);
    if (s != 0) return s;
  }
  return 0;
}

// f's sign at a double r: in double, else in double-double, else in the
// model's wide arithmetic.
template <class Model>
Probe probe(const Model &model, double r) {
  const Estimate e = model.estimate(r);
  if (std::fabs(e.f) > e.bound) return {sign_of(e.f), std::fabs(e.f), false, e.bound, false};
  const Precise p = model.precise(r, 0.0);
  if (std::fabs(p.f) > p.bound) return {sign_of(p.f), std::fabs(p.f), true, p.bound, false};
  // f is near zero, within about 2^-100 of its terms' size, only where the
  // bound is mostly the relative one: where the terms underflow (flows far
  // apart in size, at rates where their powers vanish) the bound is the
  // floor alone and tells nothing of f against its terms.
  return {wide_sign(model, r, r), std::fabs(p.f), true, p.bound, p.bound > 2.0 * p.floor};
}

// Whether x's last significand bit is 0 (ties go to it, as printf's do).
bool is_even(double x) { return (ordered(x) & 1) == 0; }

// Of two adjacent doubles a < b with f of opposite certified signs sign_a
// and -sign_a there, the one nearer the root: decided by f's sign at their
// midpoint, in double-double when its bound tells, else in wide arithmetic;
// a midpoint where f is zero as far as that can tell is a tie, to even.
template <class Model>
double nearest_of(const Model &model, double a, int sign_a, double b) {
  const double half = 0.5 * (b - a);
  int sign_m = 0;
  if (half != 0.0 && half * 2.0 == b - a) {
    const Precise p = model.precise(a, half);
    if (std::fabs(p.f) > p.bound) sign_m = sign_of(p.f);
  }
  if (sign_m == 0) {
    sign_m = wide_sign(model, a, b);
  }
  if (sign_m == 0) return is_even(a) ? a : b;
  return sign_m == sign_a ? b : a;
}

// f's sign at the midpoint of adjacent doubles a < b in double-double when
// its bound tells, else 0.
template <class Model>
int midpoint_sign(const Model &model, double a, double b) {
  const double half = 0.5 * (b - a);
  if (half == 0.0 || half * 2.0 != b - a) return 0;
  const Precise p = model.precise(a, half);
  return std::fabs(p.f) > p.bound ? sign_of(p.f) : 0;
}

// f's signs at the midpoints below and above a double c, as midpoint_sign
// has each: in one pass where the model evaluates two points of one half
// at once (precise_two: two independent chains, half the latency).
template <class Model>
[[gnu::always_inline]] inline void midpoint_signs(const Model &model, double c, int *below, int *above) {
  const double down = next_down(c);
  const double up = next_up(c);
  if constexpr (requires { model.precise_two(0.0, 0.0, 0.0, 0.0, nullptr); }) {
    const double half_down = 0.5 * (c - down);
    const double half_up = 0.5 * (up - c);
    if ((down >= 0.0) == (c >= 0.0) && half_down != 0.0 && half_down * 2.0 == c - down && half_up != 0.0 &&
        half_up * 2.0 == up - c) {
      Precise p[2];
      model.precise_two(down, half_down, c, half_up, p);
      *below = std::fabs(p[0].f) > p[0].bound ? sign_of(p[0].f) : 0;
      *above = std::fabs(p[1].f) > p[1].bound ? sign_of(p[1].f) : 0;
      return;
    }
  }
  *below = midpoint_sign(model, down, c);
  *above = *below != 0 ? midpoint_sign(model, c, up) : 0;
}

// A root and |f| there (double-double).
struct Root {
  double r;
  double size;
};

// The root in [a, b], given f's certified signs there (opposite, nonzero),
// as described at the top of this file; start is tried first if inside.
template <class Model>
Root refine(const Model &model, double a, Probe pa, double b, Probe pb, double start) {
  const int sign_a = pa.sign;
  bool precise = false;
  std::uint64_t mark = doubles_between(a, b);
  int since = 0;  // Newton steps since the bracket last halved
  double last_step = std::numeric_limits<double>::infinity();
  double r = (start > a && start < b) ? start : split_point(a, b);
  double df = 0.0;  // from the last double evaluation: in double-double f alone is evaluated
  bool tried_shortcut = false;
  for (int step = 0; step < kMaxRefineSteps && doubles_between(a, b) > 1; ++step) {
    double f = 0.0;
    Probe pr{};
    if (!precise) {
      const Estimate e = model.estimate(r);
      f = e.f;
      df = e.df;
      pr = {sign_of(e.f), std::fabs(e.f), false, e.bound, false};
      if (!(std::fabs(e.f) > e.bound)) {
        // Near enough for double-double: one more Newton step on the double
        // value, from here on with f in double-double.
        precise = true;
        const double newton = r - f / df;
        if (newton > a && newton < b && newton != r) {
          r = newton;
          continue;
        }
      }
    }
    if (precise) {
      const Precise p = model.precise(r, 0.0);
      f = p.f;
      pr = {sign_of(p.f), std::fabs(p.f), true, p.bound, false};
      if (!(std::fabs(p.f) > p.bound)) {
        // Double-double cannot tell: r is within far less than a double of
        // the root, most often nearest it, which f's signs at the midpoints
        // around r, opposite, prove (two double-double evaluations where
        // the wide ones can take a thousand times as long). Else the wide
        // sign decides, and a double where even that sees zero is the root.
        if (next_down(r) >= a && next_up(r) <= b && midpoint_sign(model, next_down(r), r) == sign_a &&
            midpoint_sign(model, r, next_up(r)) == -sign_a) {
          return {r, 0.0};
        }
        pr.sign = wide_sign(model, r, r);
        pr.near_zero = true;
        if (pr.sign == 0) return {r, 0.0};
      } else if (!tried_shortcut) {
        // Newton's step from an accurate f most often lands on the answer:
        // f's signs at the two midpoints around it, opposite, prove it
        // (two double-double evaluations, where closing the bracket on it
        // would take three).
        tried_shortcut = true;
        const double c = r - p.f / df;
        if (c > a && c < b && next_down(c) >= a && next_up(c) <= b) {
          int below = 0;
          int above = 0;
          midpoint_signs(model, c, &below, &above);
          if (below == sign_a && above == -sign_a) return {c, 0.0};
        }
      }
    }
    if (pr.sign == sign_a) {
      a = r;
      pa = pr;
    } else {
      b = r;
      pb = pr;
    }
    const std::uint64_t width = doubles_between(a, b);
    if (width <= 1) break;
    if (width <= mark / 2) {
      mark = width;
      since = 0;
    }
    const double newton = r - f / df;
    const double newton_step = std::fabs(newton - r);
    const bool newton_allowed = step < kMaxNewtonSteps && (since < 2 || newton_step <= 0.5 * last_step);
    if (newton_allowed && newton > a && newton < b) {
      r = newton;
      last_step = newton_step;
      ++since;
    } else if (newton_allowed && newton == r) {
      r = r == a ? next_up(r) : next_down(r);
      ++since;
    } else {
      r = split_point(a, b);
      mark = width;
      since = 0;
      last_step = std::numeric_limits<double>::infinity();
    }
  }
  // The loop ends with a and b adjacent (see the bound above), the root
  // strictly between them: the midpoint's sign says which is nearer.
  const double root = nearest_of(model, a, sign_a, b);
  return {root, root == a ? pa.size : pb.size};
}

// The rates at which the searches for a unique root look: 1 + r = 2^(2^k)
// above zero, 1 + r = 2^-(2^k) below (and the last doubles either way).
constexpr double kRatesAbove[] = {1.0,    3.0,     15.0,    255.0,   65535.0, 0x1p32 - 1.0,
                                  0x1p64, 0x1p128, 0x1p256, 0x1p512, 0x1p1000};
// The least double above -1.
constexpr double kLowest = -1.0 + 0x1p-53;
constexpr double kRatesBelow[] = {-0.5,           -0.75,          -1.0 + 0x1p-4, -1.0 + 0x1p-8,
                                  -1.0 + 0x1p-16, -1.0 + 0x1p-32, -1.0 + 0x1p-53};

// The root when there is at most one; sign_far is f's sign for large r, a
// hint of which side to search first.
template <class Model>
Solved unique_root(const Model &model, int sign_far, double start, double *result) {
  const Probe p0 = probe(model, 0.0);
  if (p0.sign == 0) {
    *result = 0.0;
    return Solved::kOk;
  }
  for (int side = 0; side < 2; ++side) {
    const bool above = (side == 0) == (p0.sign != sign_far);
    double last = 0.0;
    Probe p_last = p0;
    const double *rates = above ? kRatesAbove : kRatesBelow;
    const std::size_t count = above ? std::size(kRatesAbove) : std::size(kRatesBelow);
    for (std::size_t i = 0; i < count; ++i) {
      const double r = rates[i];
      const Probe p = probe(model, r);
      if (p.sign == 0) {
        *result = r;
        return Solved::kOk;
      }
      if (p.sign != p0.sign) {
        // Newton's steps start from the guess where it is inside, else
        // where the chord between the two signs crosses zero.
        const double lo = above ? last : r;
        const double hi = above ? r : last;
        double from = start;
        if (!(from > lo && from < hi)) {
          const Probe &p_lo = above ? p_last : p;
          const double w = p_lo.size / (p_lo.size + (above ? p : p_last).size);
          from = lo + (hi - lo) * w;
        }
        *result = above ? refine(model, last, p_last, r, p, from).r : refine(model, r, p, last, p_last, from).r;
        return Solved::kOk;
      }
      last = r;
      p_last = p;
    }
    // Below the last double above -1 (1 + r < 2^-53) the root's nearest
    // double is -1 or that one.
    const int sign_end = above ? 0 : model.sign_near_minus_one();
    if (sign_end != 0 && sign_end != p_last.sign) {
      *result = nearest_of(model, -1.0, sign_end, last);
      return Solved::kOk;
    }
  }
  return Solved::kNoRoot;
}

// The fast path where there is at most one root (unique_root's case): the
// model's own iteration in double, with cheap evaluations and no bound
// (approximate_root), ends near the root; the model's local evaluation
// there (local(c0): f's certified sign at points near c0, and a candidate
// double c, c0 or better) proves c the answer when f's signs at the
// midpoints on either side of c are opposite: the root lies between them,
// so c is the double nearest it, the one unique_root would end on. Where
// both signs are one, the root lies beyond one of them: c moves to where
// the chord through the two values crosses zero, then (f has sign_far above
// the root) a double at a time toward it, a few times. Otherwise false
// (a sign not told, a root not settled, or outside (kLowest, 2^1000), where
// unique_root's probes decide), and unique_root decides.
constexpr double kHighest = kRatesAbove[std::size(kRatesAbove) - 1];

// f at the midpoint of adjacent doubles a < b from a local evaluation, and
// its certified sign there (0 when it cannot tell); half the gap.
struct Midpoint {
  double f;
  int sign;
  double half;
};
template <class Local>
Midpoint local_midpoint(const Local &local, double a, double b) {
  const double half = 0.5 * (b - a);
  if (half == 0.0 || half * 2.0 != b - a) return {0.0, 0, half};
  const Precise p = local.at(a, half);
  return {p.f, std::fabs(p.f) > p.bound ? sign_of(p.f) : 0, half};
}

template <class Model>
bool quick_root(const Model &model, int sign_far, double start, double *result) {
  constexpr int kTries = 4;
  const double c0 = model.approximate_root(start, sign_far);
  if (!(c0 > kLowest && c0 < kHighest)) return false;
  const auto local = model.local(c0);
  double c = local.candidate();
  bool jumped = false;
  double last = kNaN;  // the double tried before, and its midpoints
  Midpoint last_below{};
  Midpoint last_above{};
  for (int tries = 0; tries < kTries; ++tries) {
    if (!(c > kLowest && c < kHighest)) return false;
    // A neighbour of the last double shares a midpoint with it.
    const Midpoint below = c == next_up(last) ? last_above : local_midpoint(local, next_down(c), c);
    if (below.sign == 0) return false;
    const Midpoint above = c == next_down(last) ? last_below : local_midpoint(local, c, next_up(c));
    if (above.sign == 0) return false;
    if (below.sign != above.sign) {
      *result = c;
      return true;
    }
    last = c;
    last_below = below;
    last_above = above;
    // The root lies beyond one midpoint. Once, the chord through the two
    // midpoints' values (f is all but linear over a double) points to it,
    // however many doubles away the iteration ended; then a double at a
    // time.
    const double chord = c - below.half - below.f * ((below.half + above.half) / (above.f - below.f));
    const double step = below.sign == sign_far ? next_down(c) : next_up(c);
    c = !jumped && std::isfinite(chord) && chord != c ? chord : step;
    jumped = true;
  }
  return false;
}

// A model's own precise() as a local evaluation, at the iteration's
// double or, where the model says the rough steps could not place the root
// within a double there (model->refined), one Newton step on from f in
// double-double.
template <class Model>
struct AtPrecise {
  const Model *model;
  double c;
  double candidate() const { return model->refined(c); }
  Precise at(double r, double r_lo) const { return model->precise(r, r_lo); }
};

// A function and its slope, roughly: what approximate_root steps on.
struct Slope {
  double f;
  double df;
};

// Where f touches zero without crossing it near x (f of sign `sign` at x,
// within double-double's bound of zero): the double nearest the point where
// |f| is least, found from the sign of f' at the midpoints between x and its
// neighbours (a step toward smaller |f| until f' changes sign between them;
// a midpoint where f' is zero is a tie, to even). NaN when |f| there is not
// within double-double's bound of zero after all, or f crosses zero on the
// way. Models without a wide f' keep x.
template <class Model>
double touching_root(const Model &model, double x, int sign) {
  constexpr int kMaxSteps = 256;
  auto slope_between = [&](double a, double b) { return sign * wide_sign(model, a, b, true); };
  for (int step = 0; step < kMaxSteps; ++step) {
    const double down = next_down(x);
    const double up = next_up(x);
    const int below = down > -1.0 ? slope_between(down, x) : -1;
    const int above = slope_between(x, up);
    if (below == 0 && above == 0) break;  // no wide slope: keep x
    if (below == 0) return is_even(x) ? x : down;
    if (above == 0) return is_even(x) ? x : up;
    if (below < 0 && above > 0) break;
    x = above < 0 ? up : down;
    const Probe p = probe(model, x);
    if (p.sign != sign) return p.sign == 0 ? x : kNaN;
    if (!p.near_zero) return kNaN;
  }
  return x;
}

// The roots in increasing order, through sink.keep(a, b) (is [a, b] worth
// searching?) and sink.take(r) (false: stop), as described at the top.
template <class Model, class Sink>
bool each_root(const Model &model, Sink &sink) {
  struct Piece {
    double lo;
    double hi;
  };
  // Roots are passed on in increasing order. A crossing (f changes sign,
  // or is zero at a double as far as the wide arithmetic tells) is one
  // root. A run of probes where double-double cannot tell f from zero, all
  // of one sign, with no crossing next to it, is where f touches zero (a
  // double root): it is one root, at the double nearest the point where f
  // is least in magnitude (touching_root).
  bool stopped = false;
  bool in_run = false;       // a run of near-zero probes is open
  bool run_crossed = false;  // ... next to a crossing
  int run_sign = 0;
  Root run_best{0.0, 0.0};
  bool after_crossing = false;  // no certain sign since the last crossing
  auto emit = [&](double r) {
    if (!stopped && !sink.take(r)) stopped = true;
    return !stopped;
  };
  auto close_run = [&](bool crossing_next) {
    if (in_run && !run_crossed && !crossing_next) {
      const double r = touching_root(model, run_best.r, run_sign);
      if (!std::isnan(r)) emit(r);
    }
    in_run = false;
  };
  auto visit = [&](double r, const Probe &p) {
    if (p.sign == 0) {
      close_run(true);
      after_crossing = true;
      return emit(r);
    }
    if (!p.near_zero) {
      close_run(false);
      after_crossing = false;
      return !stopped;
    }
    if (in_run && p.sign == run_sign) {
      if (p.size < run_best.size) run_best = {r, p.size};
      return !stopped;
    }
    close_run(false);
    in_run = true;
    run_crossed = after_crossing;
    run_sign = p.sign;
    run_best = {r, p.size};
    return !stopped;
  };
  // The roots of a bracket [a, b], ends included, in increasing order;
  // false to stop.
  auto bracket = [&](double a, const Probe &pa, double b, const Probe &pb) {
    if (!visit(a, pa)) return false;
    if (pa.sign * pb.sign < 0) {
      const Root root = refine(model, a, pa, b, pb, split_point(a, b));
      close_run(true);
      after_crossing = true;
      if (!emit(root.r)) return false;
    }
    return visit(b, pb);
  };
  // Every double of [a, b], in increasing order; false to stop.
  auto every_double = [&](double a, double b) {
    double r = a;
    Probe pr = probe(model, r);
    if (!(a < b) && !bracket(a, pr, a, pr)) return false;
    while (r < b) {
      const double next = next_up(r);
      const Probe pn = probe(model, next);
      if (!bracket(r, pr, next, pn)) return false;
      r = next;
      pr = pn;
    }
    return true;
  };
  // [a, b]'s ends and its middle alone; false to stop.
  auto ends_and_middle = [&](double a, double b) {
    const double m = split_point(a, b);
    const Probe pm = probe(model, m);
    return bracket(a, probe(model, a), m, pm) && bracket(m, pm, b, probe(model, b));
  };
  // A piece ruled out (no root) separates whatever comes before and after.
  auto rule_out = [&] {
    close_run(false);
    after_crossing = false;
  };
  constexpr Half kHalves[] = {Half::kRatesBelowZero, Half::kRatesAboveZero};
  for (const Half half : kHalves) {
    const bool above = half == Half::kRatesAboveZero;
    if (!above && sink.keep(-1.0, kLowest)) {
      // 1 + r below 2^-53: a root there rounds to -1 or to kLowest (an odd
      // number of them; an even number is not seen).
      const int sign_end = model.sign_near_minus_one();
      const Probe p = probe(model, kLowest);
      if (sign_end != 0 && p.sign != 0 && sign_end != p.sign && !emit(nearest_of(model, -1.0, sign_end, kLowest))) {
        return false;
      }
    }
    Piece stack[kStackDepth];
    int top = 0;
    stack[top++] = {above ? 0x1p-1000 : 0x1p-53, 1.0};
    std::size_t pieces = 0;
    while (top > 0) {
      const Piece piece = stack[--top];
      const double a = above ? 1.0 / piece.hi - 1.0 : piece.lo - 1.0;
      const double b = above ? 1.0 / piece.lo - 1.0 : piece.hi - 1.0;
      if (!sink.keep(a, b)) continue;
      ++pieces;
      // Exhaustive below kFewDoubles doubles; Taylor's bounds above. A
      // piece too narrow to halve in t (two doubles of t apart, where the
      // rates are finer: t = 1 / (1 + r) near 1 spans 2^-53, the rates up to
      // 2^-52 there) is taken exhaustively too, up to kMaxExhaustive rates.
      const double middle = 0.5 * (piece.lo + piece.hi);
      const bool whole = middle > piece.lo && middle < piece.hi;
      const bool few = !(a < b) || doubles_between(a, b) <= (whole ? kFewDoubles : kMaxExhaustive);
      if (!few && whole && pieces <= kMaxPieces && top + 2 <= kStackDepth) {
        const double c = 0.5 * (piece.lo + piece.hi);
        const double h = 0.5 * (piece.hi - piece.lo);
        // The full expansion where the model has one, near enough to be
        // worth its cost (a piece within a factor of 4).
        const bool full = model.expands() && piece.hi <= 4.0 * piece.lo;
        const Taylor t = full ? model.expansion(half, c, h) : model.taylor(half, piece.lo, c, piece.hi, h);
        if (t.rules_out()) {
          rule_out();
          continue;  // no root
        }
        if (t.monotonic()) {
          if (a < b && !bracket(a, probe(model, a), b, probe(model, b))) return false;
          continue;
        }
        // Where the error bounds, not the piece's width, keep the test from
        // deciding (f or f' h within 2^16 of its bound), the wide balls. A
        // piece they rule out lies where double-double cannot tell f from
        // zero: it leaves a run of such probes open (a crossing next to it
        // is the root that run belongs to, not a second one).
        if constexpr (requires { model.wide_taylor(half, 0.0, 0.0); }) {
          if (std::fabs(t.f) <= 0x1p16 * t.f_error || t.df_h <= 0x1p16 * t.df_h_error) {
            const WideTaylor w = model.wide_taylor(half, piece.lo, piece.hi);
            if (w == WideTaylor::kNoRoot) continue;
            if (w == WideTaylor::kMonotonic) {
              if (a < b && !bracket(a, probe(model, a), b, probe(model, b))) return false;
              continue;
            }
          }
        }
        // Geometric while the piece spans more than a factor of 4 (the
        // roots' square roots apart: lo hi may underflow).
        double split = piece.hi > 4.0 * piece.lo ? std::sqrt(piece.lo) * std::sqrt(piece.hi) : c;
        if (!(split > piece.lo && split < piece.hi)) split = c;
        // The piece with the lower rates is searched first.
        const Piece low{piece.lo, split};
        const Piece high{split, piece.hi};
        stack[top++] = above ? low : high;
        stack[top++] = above ? high : low;
        continue;
      }
      // A piece of few doubles: every one of them. A piece too narrow to
      // halve in t, where the model has wide tests in the rates: halved in
      // the rates, each half decided by them. (Too many pieces, too deep,
      // or too narrow to halve in t with more rates than kMaxExhaustive and
      // no such tests: its ends and its middle, a search that can miss an
      // even number of roots between them.)
      if (few) {
        if (!every_double(a, b)) return false;
        continue;
      }
      if constexpr (requires { model.wide_rates(0.0, 0.0); }) {
        if (!whole && model.has_wide_tests()) {
          Piece rates[kRateDepth];
          int rate_top = 0;
          rates[rate_top++] = {a, b};
          while (rate_top > 0) {
            const Piece q = rates[--rate_top];
            const double m = split_point(q.lo, q.hi);
            if (doubles_between(q.lo, q.hi) <= kFewDoubles || !(m > q.lo && m < q.hi)) {
              if (!every_double(q.lo, q.hi)) return false;
              continue;
            }
            const WideTaylor w = ++pieces <= kMaxPieces && rate_top + 2 <= kRateDepth ? model.wide_rates(q.lo, q.hi)
                                                                                      : WideTaylor::kUndecided;
            if (w == WideTaylor::kNoRoot) continue;
            if (w == WideTaylor::kMonotonic || pieces > kMaxPieces || rate_top + 2 > kRateDepth) {
              if (w == WideTaylor::kMonotonic ? !bracket(q.lo, probe(model, q.lo), q.hi, probe(model, q.hi))
                                              : !ends_and_middle(q.lo, q.hi)) {
                return false;
              }
              continue;
            }
            rates[rate_top++] = {m, q.hi};
            rates[rate_top++] = {q.lo, m};
          }
          continue;
        }
      }
      if (!ends_and_middle(a, b)) return false;
    }
  }
  close_run(false);
  return !stopped;
}

// Where the roots go: unless `all`, the one nearest target is kept (the
// lower of two as near); with `all`, every root, in increasing order, into
// roots[0 .. capacity - 1], a root met twice (at the common end of two
// pieces) listed once. One type for both, so that each_root is built once
// a model.
struct Sink {
  bool all = false;
  double target = 0.0;
  double *roots = nullptr;
  std::size_t capacity = 0;
  double best = kNaN;
  double distance = std::numeric_limits<double>::infinity();
  std::size_t count = 0;
  bool full = false;
  bool keep(double a, double b) const {
    if (all) return true;
    const double d = target < a ? a - target : (target > b ? target - b : 0.0);
    return d <= distance;
  }
  bool take(double r) {
    if (!all) {
      const double d = std::fabs(r - target);
      if (d < distance || (d == distance && r < best)) {
        best = r;
        distance = d;
      }
      return true;
    }
    if (count > 0 && r <= roots[count - 1]) return true;
    if (count == capacity) {
      full = true;
      return false;
    }
    roots[count++] = r;
    return true;
  }
};

// ---- Flows at times 0, 1, ..., m - 1: a polynomial in 1 / (1 + r) ---------

// The coefficient of x^k (x = 1 / (1 + r)): the flows, scaled.
struct Flows {
  const double *values;
  double scale;
  double operator()(std::size_t k) const { return values[k] * scale; }
  dd::Value precise(std::size_t k) const { return {values[k] * scale, 0.0}; }
  // Unscaled, for the wide arithmetic (scaling could lose a flow's bits
  // to underflow).
  dd::Value exact(std::size_t k) const { return {values[k], 0.0}; }
};

// numpy-financial's rate equation, fv + pv (1 + r)^N +
// pmt (1 + r when) ((1 + r)^N - 1) / r = 0, divided by (1 + r)^N: the flows
// pv (+ pmt when payments fall at the beginning), then pmt N - 1 times,
// then fv (+ pmt at the end), at times 0 .. N; the two ends exactly, as
// double-doubles. Coefficient k is the flow at time k + offset.
struct Annuity {
  dd::Value first;
  dd::Value last;
  double middle;
  std::size_t offset;
  std::size_t periods;
  double scale;
  dd::Value exact(std::size_t k) const {
    const std::size_t time = k + offset;
    return time == 0 ? first : (time == periods ? last : dd::Value{middle, 0.0});
  }
  dd::Value precise(std::size_t k) const {
    const dd::Value c = exact(k);
    return {c.hi * scale, c.lo * scale};
  }
  double operator()(std::size_t k) const {
    const dd::Value c = precise(k);
    return c.hi + c.lo;
  }
};

template <class Coefficients>
class Polynomial {
 public:
  Polynomial(Coefficients c, std::size_t m)
      : c_(c),
        m_(m),
        gamma_((4.0 * static_cast<double>(m) + 8.0) * kU),
        gamma_precise_((24.0 * static_cast<double>(m) + 32.0) * kU2 * (1.0 + 0x1p-20)),
        floor_((24.0 * static_cast<double>(m) + 32.0) * kUnderflowFloor) {}

  Estimate estimate(double r) const {
    const bool above = r >= 0.0;
    const double t = above ? 1.0 / (1.0 + r) : 1.0 + r;
    double p = 0.0;
    double dp = 0.0;
    double a = 0.0;
    each(above, [&](std::size_t k) {
      const double c = c_(k);
      dp = dp * t + p;
      p = p * t + c;
      a = a * t + std::fabs(c);
    });
    return {p, above ? -(dp * t * t) : dp, gamma_ * a + floor_};
  }

  // At r + r_lo (r_lo = 0, or half the gap to a neighbour): 1 + r + r_lo
  // is then within 2 u^2 of itself as a double-double, which moves each
  // term c t^k by at most 2 k u^2 of itself more (2 u^2 more with the
  // division for rates above zero).
#if !defined(__EMSCRIPTEN__)  // (the WebAssembly module keeps one evaluation, for its size)
#if ZELKORA_CF_FUSED
  void precise_two(double r0, double lo0, double r1, double lo1, Precise *out) const {
    if (fused_available()) {
      precise_two_fused(r0, lo0, r1, lo1, out);
    } else {
      precise_two_by<false>(r0, lo0, r1, lo1, out);
    }
  }
  ZELKORA_CF_FMA void precise_two_fused(double r0, double lo0, double r1, double lo1, Precise *out) const {
    precise_two_by<true>(r0, lo0, r1, lo1, out);
  }
#else
  void precise_two(double r0, double lo0, double r1, double lo1, Precise *out) const {
    precise_two_by<false>(r0, lo0, r1, lo1, out);
  }
#endif
  // precise(r0, lo0) and precise(r1, lo1), r0 and r1 in one half, in one
  // pass: each point's steps exactly as precise_by takes them (the same
  // values), the two chains side by side.
  template <bool kFused>
  [[gnu::always_inline]] void precise_two_by(double r0, double lo0, double r1, double lo1, Precise *out) const {
    const bool above = r0 >= 0.0;
    const double r[2] = {r0, r1};
    const double r_lo[2] = {lo0, lo1};
    dd::Value t[2];
    dd::Value p[2] = {{0.0, 0.0}, {0.0, 0.0}};
    double a[2] = {0.0, 0.0};
    for (int i = 0; i < 2; ++i) {
      const dd::Value s = ddo::add(ddo::two_sum(1.0, r[i]), r_lo[i]);
      t[i] = above ? ddo::div<kFused>(dd::Value{1.0, 0.0}, s) : s;
    }
    for (std::size_t j = 0; j < m_; ++j) {
      const std::size_t k = above ? m_ - 1 - j : j;
      const dd::Value c = c_.precise(k);
      for (int i = 0; i < 2; ++i) {
        if constexpr (std::is_same_v<Coefficients, Flows>) {
          p[i] = ddo::add(ddo::mul<kFused>(p[i], t[i]), c.hi);
        } else {
          p[i] = ddo::add(ddo::mul<kFused>(p[i], t[i]), c);
        }
        a[i] = a[i] * t[i].hi + std::fabs(c.hi);
      }
    }
    for (int i = 0; i < 2; ++i) {
      const double shift = r_lo[i] == 0.0 ? 0.0 : (4.0 * static_cast<double>(m_) + 4.0) * kU2;
      out[i] = {p[i].hi, (gamma_precise_ + shift) * a[i] + floor_, floor_};
    }
  }
#endif

  ZELKORA_CF_PRECISE
  template <bool kFused>
  [[gnu::always_inline]] Precise precise_by(double r, double r_lo) const {
    const bool above = r >= 0.0;
    const dd::Value s = ddo::add(ddo::two_sum(1.0, r), r_lo);
    const dd::Value t = above ? ddo::div<kFused>(dd::Value{1.0, 0.0}, s) : s;
    dd::Value p{0.0, 0.0};
    double a = 0.0;
    // Horner's order as each() has it, written out so that all of it is
    // built for the fused multiply-add in precise_fused.
    for (std::size_t j = 0; j < m_; ++j) {
      const std::size_t k = above ? m_ - 1 - j : j;
      const dd::Value c = c_.precise(k);
      // A flow is a double: the sum with a double, within 2 u^2 where the
      // sum of two double-doubles the bound allows for is within 3 u^2.
      if constexpr (std::is_same_v<Coefficients, Flows>) {
        p = ddo::add(ddo::mul<kFused>(p, t), c.hi);
      } else {
        p = ddo::add(ddo::mul<kFused>(p, t), c);
      }
      a = a * t.hi + std::fabs(c.hi);
    }
    const double shift = r_lo == 0.0 ? 0.0 : (4.0 * static_cast<double>(m_) + 4.0) * kU2;
    return {p.hi, (gamma_precise_ + shift) * a + floor_, floor_};
  }

  // The sign of f at r (> -1, a ball holding it exactly), in wide balls:
  // of (1 + r)^(m - 1) f = sum c_k y^(m - 1 - k), y = 1 + r, by Horner's
  // scheme; for the slope, of its derivative in y (f' has that sign where f
  // is zero). 0 where the ball holds zero.
  int exact_sign(const Ball &r) const { return ball_sign(wide_value(r, false)); }
  int exact_slope_sign(const Ball &r) const { return ball_sign(wide_value(r, true)); }
  Ball wide_value(const Ball &r, bool slope) const {
    const int limbs = r.mid.limbs;
    const Ball y = wide::add(wide::from_int(1, limbs), r);
    Ball p = wide::from_int(0, limbs);
    for (std::size_t k = 0; k + (slope ? 1 : 0) < m_; ++k) {
      const dd::Value c = c_.exact(k);
      Ball w = wide::add(wide::from_double(c.hi, limbs), wide::from_double(c.lo, limbs));
      if (slope) w = wide::mul(w, wide::from_int(static_cast<std::int64_t>(m_ - 1 - k), limbs));
      p = wide::add(wide::mul(p, y), w);
    }
    return p;
  }

  // f's sign as r comes down to -1: the last coefficient's.
  int sign_near_minus_one() const { return sign_of(c_.exact(m_ - 1).hi); }

  // Where double-double's bounds are too wide to decide a piece [lo, hi] of
  // t (f near zero over it: close or multiple roots), the whole expansion
  // at its exact middle c in wide balls, b_j = p^(j)(c) h^j / j!, h the exact
  // half-width: kNoRoot when |b_0| > sum_{j >= 1} |b_j|, kMonotonic when
  // |b_1| > sum_{j >= 2} j |b_j| (every comparison on the balls' far ends),
  // else kUndecided. Up to kWideTerms coefficients (the balls live on the
  // stack: kept out of the caller's frame, which holds the pieces).
  static constexpr std::size_t kWideTerms = 40;
  [[gnu::noinline]] WideTaylor wide_taylor(Half half, double lo, double hi) const {
    if (m_ > kWideTerms) return WideTaylor::kUndecided;
    Ball b[kWideTerms];
    std::size_t i = m_;
    each(half == Half::kRatesAboveZero, [&](std::size_t k) { b[--i] = wide_coefficient(k); });
    return wide_decide(b, lo, hi);
  }
  // The same on a piece [a, b] of rates, too narrow to halve in t: of
  // (1 + r)^(m - 1) f = sum c_k (1 + r)^(m - 1 - k), f's sign, as a
  // polynomial in r (shifted from 1 + r at 1).
  bool has_wide_tests() const { return m_ <= kWideTerms; }
  [[gnu::noinline]] WideTaylor wide_rates(double a, double b) const {
    if (m_ > kWideTerms) return WideTaylor::kUndecided;
    Ball g[kWideTerms];
    for (std::size_t k = 0; k < m_; ++k) g[m_ - 1 - k] = wide_coefficient(k);
    shift(g, wide::from_int(1, kFewLimbs));
    return wide_decide(g, a, b);
  }

  // With m2 from the coefficients' magnitudes at hi: sum |c| t^k and its
  // derivatives grow with t, so their values at hi bound them on [0, hi].
  Taylor taylor(Half half, double, double c, double hi, double h) const {
    double p = 0.0;
    double dp = 0.0;
    double a = 0.0;
    double da = 0.0;
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    each(half == Half::kRatesAboveZero, [&](std::size_t k) {
      const double v = c_(k);
      const double m = std::fabs(v);
      dp = dp * c + p;
      p = p * c + v;
      da = da * c + a;
      a = a * c + m;
      b2 = b2 * hi + b1;
      b1 = b1 * hi + b0;
      b0 = b0 * hi + m;
    });
    const double m2_h2 = 2.0 * b2 * h * h * (1.0 + gamma_);
    return {p, std::fabs(dp) * h, gamma_ * a + floor_, (1.5 * gamma_ * da + floor_) * h, 0.5 * m2_h2, m2_h2};
  }

  // Up to kTaylorTerms coefficients, the whole Taylor expansion at c,
  // b_j = p^(j)(c) h^j / j!, in double-double (a Taylor shift: j rounds of
  // Horner's scheme): then f(c + s) - f(c) - f'(c) s is at most
  // sum_{j >= 2} |b_j| and h |f'(c + s) - f'(c)| at most sum_{j >= 2} j |b_j|,
  // which unlike bounds from the coefficients' magnitudes shrink with the
  // piece however much the coefficients cancel. Each b_j is within
  // (6 m + 12) u^2 of the same shift of the magnitudes |c_k| at |c|.
  //
  // More coefficients: the bounds from their magnitudes (taylor()) where
  // they decide, else the first kTruncatedTerms terms of the expansion
  // (truncated_expansion()).
  static constexpr std::size_t kTaylorTerms = 65;
  bool expands() const { return true; }
  Taylor expansion(Half half, double c, double h) const {
    if (m_ > kTaylorTerms) {
      const Taylor t = taylor(half, c - h, c, (c + h) * (1.0 + 0x1p-51), h);
      return t.rules_out() || t.monotonic() ? t : truncated_expansion(half, c, h);
    }
    dd::Value b[kTaylorTerms];
    double a[kTaylorTerms];
    const std::size_t d = m_ - 1;
    // b[i]: the coefficient of t^i.
    std::size_t i = d + 1;
    each(half == Half::kRatesAboveZero, [&](std::size_t k) {
      --i;
      b[i] = c_.precise(k);
      a[i] = std::fabs(b[i].hi) + std::fabs(b[i].lo);
    });
    for (std::size_t j = 0; j < d; ++j) {
      for (std::size_t k = d; k-- > j;) {
        b[k] = ddo::add(b[k], ddo::mul(b[k + 1], c));
        a[k] += a[k + 1] * c;
      }
    }
    const double gamma = (6.0 * static_cast<double>(m_) + 12.0) * kU2 * (1.0 + 0x1p-20);
    double hj = 1.0;
    double rest = 0.0;
    double rest_slope = 0.0;
    double f = 0.0, f_error = 0.0, df_h = 0.0, df_h_error = 0.0;
    for (std::size_t j = 0; j <= d; ++j) {
      const double size = std::fabs(b[j].hi) * hj * (1.0 + 0x1p-50);
      const double error = (gamma * a[j] + floor_) * hj;
      if (j == 0) {
        f = b[j].hi;
        f_error = error;
      } else if (j == 1) {
        df_h = size;
        df_h_error = error;
      } else {
        rest += size + error;
        rest_slope += static_cast<double>(j) * (size + error);
      }
      hj *= h;
    }
    return {f, df_h, f_error, df_h_error, rest * (1.0 + 0x1p-40), rest_slope * (1.0 + 0x1p-40)};
  }

  // The first K = kTruncatedTerms terms b_j = p^(j)(c) / j! of the
  // expansion at c, by Horner's scheme carrying the derivatives (each b_j
  // after m steps of a product and a sum in double-double, within
  // (8 m + 16) u^2 of a_j, the same sums on the magnitudes |c_k|), and the
  // terms from K on bounded by Taylor's remainder on the magnitudes: with
  // Q = sum |c_k| t^k, whose coefficients at any point are nonnegative and
  // grow with it, sum_{j >= K} |b_j| h^j <= h^K Q^(K)(c + h) / K!, and
  // sum_{j >= K} j |b_j| h^j at most K times that (j <= K binomial(j, K)).
  // Each h^j is a double and an exponent, so that a product with it
  // underflows only where it is below 2^-1074.
  static constexpr std::size_t kTruncatedTerms = 32;
  Taylor truncated_expansion(Half half, double c, double h) const {
    constexpr std::size_t kK = kTruncatedTerms;
    dd::Value b[kK] = {};
    double a[kK] = {};
    double q[kK + 1] = {};
    const double at = (c + h) * (1.0 + 0x1p-51);
    each(half == Half::kRatesAboveZero, [&](std::size_t k) {
      const dd::Value v = c_.precise(k);
      const double m = std::fabs(v.hi) + std::fabs(v.lo);
      for (std::size_t j = kK; j-- > 1;) {
        b[j] = ddo::add(ddo::mul(b[j], c), b[j - 1]);
        a[j] = a[j] * c + a[j - 1];
      }
      b[0] = ddo::add(ddo::mul(b[0], c), v);
      a[0] = a[0] * c + m;
      for (std::size_t j = kK + 1; j-- > 1;) q[j] = q[j] * at + q[j - 1];
      q[0] = q[0] * at + m;
    });
    const double gamma = (8.0 * static_cast<double>(m_) + 16.0) * kU2 * (1.0 + 0x1p-20);
    int e_h = 0;
    const double m_h = std::frexp(h, &e_h);
    double hj = 1.0;  // h^j = hj 2^(j e_h), hj in (2^-1, 1]
    int e_hj = 0;
    // x h^j, rounded up by a little (and by 2^-1074 where it underflows).
    auto times_hj = [&](double x) { return std::ldexp(x * hj, e_hj) * (1.0 + 0x1p-44) + 0x1p-1074; };
    double rest = 0.0;
    double rest_slope = 0.0;
    double f = 0.0, f_error = 0.0, df_h = 0.0, df_h_error = 0.0;
    for (std::size_t j = 0; j <= kK; ++j) {
      if (j == kK) {
        const double tail = times_hj(q[kK]) * (1.0 + 0x1p-20);
        rest += tail;
        rest_slope += static_cast<double>(kK) * tail;
        break;
      }
      const double size = j == 0 ? std::fabs(b[j].hi) : times_hj(std::fabs(b[j].hi));
      const double error = times_hj(gamma * a[j] + floor_);
      if (j == 0) {
        f = b[j].hi;
        f_error = error;
      } else if (j == 1) {
        df_h = size;
        df_h_error = error;
      } else {
        rest += size + error;
        rest_slope += static_cast<double>(j) * (size + error);
      }
      int e = 0;
      hj = std::frexp(hj * m_h, &e);
      e_hj += e + e_h;
    }
    return {f, df_h, f_error, df_h_error, rest * (1.0 + 0x1p-40), rest_slope * (1.0 + 0x1p-40)};
  }

 private:
  // Horner's order: the highest power of t first. Above zero t = 1 / (1 + r)
  // and the flows go last to first; below zero t = 1 + r, first to last.
  template <class F>
  void each(bool above, F &&f) const {
    if (above) {
      for (std::size_t k = m_; k-- > 0;) f(k);
    } else {
      for (std::size_t k = 0; k < m_; ++k) f(k);
    }
  }

  Ball wide_coefficient(std::size_t k) const {
    const dd::Value v = c_.exact(k);
    return wide::add(wide::from_double(v.hi, kFewLimbs), wide::from_double(v.lo, kFewLimbs));
  }
  // b[0 .. m - 1], a polynomial's coefficients (lowest power first), become
  // those of its expansion at c (a Taylor shift: m rounds of Horner's scheme).
  void shift(Ball *b, const Ball &c) const {
    const std::size_t d = m_ - 1;
    for (std::size_t j = 0; j < d; ++j) {
      for (std::size_t k = d; k-- > j;) b[k] = wide::add(b[k], wide::mul(b[k + 1], c));
    }
  }
  // The tests of wide_taylor on [lo, hi] for the polynomial b (lowest power
  // first; shifted here to the exact middle).
  WideTaylor wide_decide(Ball *b, double lo, double hi) const {
    constexpr int limbs = kFewLimbs;
    const Ball lo_ball = wide::from_double(lo, limbs);
    const Ball hi_ball = wide::from_double(hi, limbs);
    const Ball c = wide::scale(wide::add(lo_ball, hi_ball), -1);
    const Ball h = wide::scale(wide::sub(hi_ball, lo_ball), -1);
    shift(b, c);
    const std::size_t d = m_ - 1;
    // |x| for every member x of a ball lies below the far end of the ball
    // around |mid| (and above its near end).
    auto magnitude = [](Ball x) {
      x.mid.negative = false;
      return x;
    };
    Ball rest = wide::from_int(0, limbs);
    Ball rest_slope = wide::from_int(0, limbs);
    Ball hj = h;
    Ball b1 = b[0];
    for (std::size_t j = 1; j <= d; ++j) {
      const Ball term = magnitude(wide::mul(b[j], hj));
      if (j == 1) {
        b1 = term;
      } else {
        rest_slope = wide::add(rest_slope, wide::mul(term, wide::from_int(static_cast<std::int64_t>(j), limbs)));
      }
      rest = wide::add(rest, term);
      hj = wide::mul(hj, h);
    }
    if (wide::sign(wide::sub(magnitude(b[0]), rest)) == 1) return WideTaylor::kNoRoot;
    if (d >= 1 && wide::sign(wide::sub(b1, rest_slope)) == 1) return WideTaylor::kMonotonic;
    return WideTaylor::kUndecided;
  }

  Coefficients c_;
  std::size_t m_;
  double gamma_;
  double gamma_precise_;
  double floor_;
};

// k ln 2 in double-double, for |k| up to 2^20, within 2^-112 |k| + 2^-106
// |k ln 2| of it: from the exponential's triple for ln 2 / 128, 1,024 at a
// time so that each product with its first two parts is exact.
dd::Value times_ln2(int k) {
  dd::Value sum{0.0, 0.0};
  for (int left = k; left != 0;) {
    const int step = left > 1024 ? 1024 : (left < -1024 ? -1024 : left);
    const double kf = 128.0 * step;
    sum = ddo::add(sum, ddo::add(ddo::two_sum(kf * dd::tables::kLn2By128A, kf * dd::tables::kLn2By128B),
                                 kf * dd::tables::kLn2By128C));
    left -= step;
  }
  return sum;
}

// ---- Dated flows: sum v (1 + r) ^ -(days / 365) ---------------------------

class Dated {
 public:
  // first_day and last_day: the first and the last day with a nonzero
  // flow, so that a term of each form has the power 1 (f is multiplied by
  // a positive power of 1 + r), and no evaluation underflows to zero.
  Dated(const double *values, const long long *days, std::size_t n, double scale, long long first_day,
        long long last_day)
      : values_(values), days_(days), n_(n), scale_(scale), first_day_(first_day), last_day_(last_day) {
    const double span = static_cast<double>(last_day - first_day_) / 365.0;
    gamma_ = (2.0 * static_cast<double>(n) + 760.0 + 2.0 * span) * kU;
    gamma_precise_ = (0x1p-88 + (8.0 * static_cast<double>(n) + 16.0) * kU2) * (1.0 + 0x1p-20);
    // A power that underflows is off by up to 2^-1074 before its flow
    // multiplies it.
    double total = 0.0;
    double largest = 0.0;
    double smallest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
      total += std::fabs(values[i] * scale);
      if (values[i] == 0.0) continue;
      largest = std::fmax(largest, std::fabs(values[i]));
      smallest = std::fmin(smallest, std::fabs(values[i]));
    }
    floor_ = (24.0 * static_cast<double>(n) + 32.0) * kUnderflowFloor + total * 0x1p-1070;
    wide_range_ = largest * 0x1p-600 > smallest;
  }

  Estimate estimate(double r) const {
    if (wide_range_) {
      double slope = 0.0;
      const Precise p = precise_wide<false>(r, 0.0, &slope);
      return {p.f, slope, p.bound};
    }
    const bool above = r >= 0.0;
    const double y = 1.0 + r;
    double f = 0.0;
    double g = 0.0;
    double a = 0.0;
    // The powers a chunk at a time through power_array (the same bits as
    // power's), summed in the flows' order.
    constexpr std::size_t kChunk = 32;
    double v[kChunk];
    double base[kChunk];
    double e[kChunk];
    double t[kChunk];
    std::size_t count = 0;
    auto flush = [&] {
      power_array(base, e, t, count);
      for (std::size_t j = 0; j < count; ++j) {
        f += v[j] * t[j];
        g += e[j] * (v[j] * t[j]);
        a += std::fabs(v[j]) * t[j];
      }
      count = 0;
    };
    for (std::size_t i = 0; i < n_; ++i) {
      const double value = values_[i] * scale_;
      if (value == 0.0) continue;
      v[count] = value;
      base[count] = y;
      e[count] = above ? -exponent(i, true) : exponent(i, false);
      if (++count == kChunk) flush();
    }
    if (count > 0) flush();
    return {f, g / y, gamma_ * a + floor_};
  }

  // f in s = ln(1 + r), roughly, as h(s) = ln F+ - ln F-, F+ and F- the
  // sums of the positive and of the negative flows' terms in the form of
  // estimate() for s's sign (each power e^(-e s), e^(e s) below, from
  // rough_exp), and dh/ds: h has f's sign and, each ln of a sum of
  // exponentials being near linear, Newton's steps on it settle in a few
  // where on f (whose terms grow as e^(e |s|)) they take many. NaN where a
  // sum vanishes.
  Slope in_log(double s) const {
    const bool above = s >= 0.0;
    const double s_day = s / 365.0;
    double f[2] = {0.0, 0.0};
    double df[2] = {0.0, 0.0};
    for (std::size_t i = 0; i < n_; ++i) {
      const double value = values_[i] * scale_;
      if (value == 0.0) continue;
      const double days =
          above ? -static_cast<double>(days_[i] - first_day_) : static_cast<double>(last_day_ - days_[i]);
      const double term = std::fabs(value) * rough_exp(days * s_day);
      const int k = value > 0.0 ? 0 : 1;
      f[k] += term;
      df[k] += days * term;
    }
    if (!(f[0] > 0.0 && f[1] > 0.0)) return {kNaN, kNaN};
    return {rough_log1p(f[0] / f[1] - 1.0), (df[0] / f[0] - df[1] / f[1]) / 365.0};
  }

  // Newton's steps in s from ln(1 + start), where f is a sum of
  // exponentials and the steps never leave the rates (-1, inf), kept inside
  // the bracket that f's signs give (a bisection where a step leaves it; a
  // step toward an open side at most 1); e^s - 1 where a step moves s by
  // less than 2^-40 of itself (or 2^-60), or NaN after 64 steps.
  double approximate_root(double start, int sign_far) const {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    double s = rough_log1p(start > -1.0 ? start : 0.0);
    double lo = -kInfinity;
    double hi = kInfinity;
    for (int step = 0; step < 64; ++step) {
      const Slope g = in_log(s);
      if (g.f == 0.0) return rough_expm1(s);
      if (!std::isfinite(g.f) || !std::isfinite(g.df)) return kNaN;
      (sign_of(g.f) == sign_far ? hi : lo) = s;
      double next = s - g.f / g.df;
      if (std::fabs(next - s) <= 0x1p-40 * std::fabs(next) || std::fabs(next - s) <= 0x1p-60) return rough_expm1(next);
      if (!(next > lo && next < hi)) {
        next = std::isfinite(lo) && std::isfinite(hi) ? lo + 0.5 * (hi - lo) : (std::isfinite(lo) ? s + 1.0 : s - 1.0);
      } else if (next > s + 1.0 && !std::isfinite(hi)) {
        next = s + 1.0;
      } else if (next < s - 1.0 && !std::isfinite(lo)) {
        next = s - 1.0;
      }
      s = next;
    }
    return kNaN;
  }

  // f near a double c from one pass over the flows: with T_k the terms of
  // precise(c, 0) (v_k (1 + c)^(d_k / 365), d_k the days of the form of c's
  // sign, the same operations) and, for a rate m near c,
  // w = ln(1 + m) - ln(1 + c), f's form at m (f times a positive power of
  // 1 + m, so of f's sign) is
  //   sum T_k e^(d_k w / 365) = F0 + F1 x + F2 x^2 / 2 + F3 x^3 / 6 + R,
  //   x = w / 365, F_j = sum T_k d_k^j, |R| <= sum |T_k| (|d_k x|^4 / 24) e^|d_k x|,
  // F0 and F1 in double-double, F2 and F3 in double. So f at the midpoints
  // around c and its neighbours costs a few operations each, not an
  // exponential a flow; and Newton's step from F0 and F1 gives the candidate.
  struct Near {
    const Dated *model;
    double c;
    dd::Value y;  // 1 + c, exactly
    dd::Value f0;
    dd::Value f1;
    double f2;
    double f3;
    double a0;  // sum |T_k| |d_k|^j
    double a1;
    double a2;
    double a3;
    double span;  // the largest |d_k|
    double candidate() const {
      const double step = f0.hi / f1.hi * 365.0 * y.hi;
      return std::isfinite(step) ? c - step : kNaN;
    }
    // f's form at m + m_lo (m_lo = 0, or half the gap to a neighbour),
    // with its bound: F0's is precise()'s; F1 x carries F1's (its terms'
    // errors times |d_k|, summed as F0's), x's own and the product's; F2's
    // and F3's terms their sums' in double; R where |d_k x| <= 2^-30 (else
    // no bound: the candidate is too far).
    Precise at(double m, double m_lo) const {
      constexpr double kInfinity = std::numeric_limits<double>::infinity();
      // m - c exactly (within a factor of 2 of each other: Sterbenz).
      if (!((m >= 0.0) == (c >= 0.0) && std::fabs(m) <= 2.0 * std::fabs(c) && std::fabs(c) <= 2.0 * std::fabs(m))) {
        return {0.0, kInfinity, 0.0};
      }
      const dd::Value diff = ddo::two_sum(m - c, m_lo);
      const dd::Value u = ddo::div(diff, y);  // within 15 u^2
      // w = ln(1 + u) = u - u^2 / 2 + u^3 / 3 - ..., the terms after u in double.
      const double uh = u.hi;
      const dd::Value w = ddo::add(u, -0.5 * uh * uh * (1.0 - uh * (2.0 / 3.0)));
      const dd::Value x = ddo::div(w, 365.0);
      const double ax = std::fabs(x.hi) * (1.0 + 0x1p-50);
      const double reach = span * ax;  // max |d_k x|
      if (!(reach <= 0x1p-30)) return {0.0, kInfinity, 0.0};
      const double e_x = ax * (0x1p-100 + std::fabs(uh) * 0x1p-52 + uh * uh);
      const double xh = x.hi;
      const dd::Value f = ddo::add(ddo::add(f0, ddo::mul(f1, x)), xh * xh * (0.5 * f2 + xh * (f3 / 6.0)));
      const double n = static_cast<double>(model->n_);
      const double bound =
          (model->gamma_precise_ * (a0 + ax * a1) + 2.0 * model->floor_ + e_x * a1 +
           16.0 * kU2 * (std::fabs(f0.hi) + ax * a1) + (n + 4.0) * kU * ax * ax * (0.5 * a2 + ax * a3) +
           a0 * reach * reach * reach * reach / 23.0) *
          (1.0 + 0x1p-20);
      return {f.hi, bound, model->floor_};
    }
  };
  Near local(double c) const {
#if ZELKORA_CF_FUSED
    return fused_available() ? local_fused(c) : local_by<false>(c);
  }
  ZELKORA_CF_FMA Near local_fused(double c) const { return local_by<true>(c); }
#else
    return local_by<false>(c);
  }
#endif
  template <bool kFused>
  [[gnu::always_inline]] Near local_by(double c) const {
    const bool above = c >= 0.0;
    const dd::Value l = log1p_of<kFused>(ddo::two_sum(c, 0.0));
    Near near{this, c, ddo::two_sum(1.0, c), {0.0, 0.0}, {0.0, 0.0}, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    // The flows kLanes at a time, their powers side by side, summed in order.
    std::size_t i = 0;
    while (i < n_) {
      double value[kLanes];
      double days[kLanes];
      dd::Value z[kLanes];
      dd::Value t[kLanes];
      std::size_t count = 0;
      for (; i < n_ && count < kLanes; ++i) {
        value[count] = values_[i] * scale_;
        if (value[count] == 0.0) continue;
        days[count] = above ? -static_cast<double>(days_[i] - first_day_) : static_cast<double>(last_day_ - days_[i]);
        z[count] = ddo::div<kFused>(ddo::mul<kFused>(l, days[count]), 365.0);
        ++count;
      }
      for (std::size_t j = count; j < kLanes; ++j) z[j] = {0.0, 0.0};
      exp_precise_lanes<kFused>(z, t);
      for (std::size_t j = 0; j < count; ++j) {
        const dd::Value term = ddo::mul<kFused>(t[j], value[j]);
        near.f0 = ddo::add(near.f0, term);
        near.f1 = ddo::add(near.f1, ddo::mul<kFused>(term, days[j]));
        const double d2 = days[j] * days[j];
        near.f2 += term.hi * d2;
        near.f3 += term.hi * d2 * days[j];
        const double size = std::fabs(term.hi);
        const double ad = std::fabs(days[j]);
        near.a0 += size;
        near.a1 += size * ad;
        near.a2 += size * d2;
        near.a3 += size * d2 * ad;
        if (ad > near.span) near.span = ad;
      }
    }
    return near;
  }

  // r_lo as Polynomial::precise has it: 1 + r + r_lo within 2 u^2, which
  // moves each term by e 2 u^2 of itself more (e its exponent).
  ZELKORA_CF_PRECISE
  template <bool kFused>
  [[gnu::always_inline]] Precise precise_by(double r, double r_lo) const {
    if (wide_range_) return precise_wide<kFused>(r, r_lo, nullptr);
    const bool above = r >= 0.0;
    const dd::Value l = log1p_of<kFused>(ddo::two_sum(r, r_lo));
    dd::Value f{0.0, 0.0};
    double a = 0.0;
    // The flows kLanes at a time, their powers side by side, summed in order.
    std::size_t i = 0;
    while (i < n_) {
      double value[kLanes];
      dd::Value z[kLanes];
      dd::Value t[kLanes];
      std::size_t count = 0;
      for (; i < n_ && count < kLanes; ++i) {
        value[count] = values_[i] * scale_;
        if (value[count] == 0.0) continue;
        const double days =
            above ? -static_cast<double>(days_[i] - first_day_) : static_cast<double>(last_day_ - days_[i]);
        z[count] = ddo::div<kFused>(ddo::mul<kFused>(l, days), 365.0);
        ++count;
      }
      for (std::size_t j = count; j < kLanes; ++j) z[j] = {0.0, 0.0};
      exp_precise_lanes<kFused>(z, t);
      for (std::size_t j = 0; j < count; ++j) {
        f = ddo::add(f, ddo::mul<kFused>(t[j], value[j]));
        a += std::fabs(value[j]) * t[j].hi;
      }
    }
    const double span = static_cast<double>(last_day_ - first_day_) / 365.0;
    const double shift = r_lo == 0.0 ? 0.0 : (2.0 * span + 2.0) * kU2;
    return {f.hi, (gamma_precise_ + shift) * a + floor_, floor_};
  }

  // f itself in wide balls: log(1 + r) once, e^(-e log(1 + r)) a flow
  // (the balls' exponents never overflow), and for the slope the same terms
  // times -e (f' (1 + r), of f''s sign).
  int exact_sign(const Ball &r) const { return ball_sign(wide_value(r, false)); }
  int exact_slope_sign(const Ball &r) const { return ball_sign(wide_value(r, true)); }

  // f's sign as r comes down to -1: that of the flows on the day furthest
  // from the first (0 if they cancel).
  int sign_near_minus_one() const {
    double sum = 0.0;
    for (std::size_t i = 0; i < n_; ++i) {
      if (days_[i] == last_day_) sum += values_[i];
    }
    return sign_of(sum);
  }

  // t^e (e >= 0) has |d2/dt2| = |e (e - 1)| t^(e - 2), largest at one end
  // (t^(e - 2) is monotonic). That end's t^(e - 2) is a power of its own,
  // times h twice: formed as t^e (h / t)^2, t^e underflows to zero at a
  // small t for 1 < e < 2 while t^(e - 2) h^2 is huge, and a piece holding
  // a root was ruled out (a term 1.7 years on, at t = 2^-1000). A power
  // beyond the doubles is infinite: no bound, the piece is split. Each such
  // term is within (2048 (e + 1) + 8) u of itself: the power's rounding,
  // e's and e - 2's (times |ln t| <= 694) and the products'.
  Taylor taylor(Half half, double lo, double c, double hi, double h) const {
    if (wide_range_) return taylor_wide(half, lo, c, hi, h);
    const bool above = half == Half::kRatesAboveZero;
    double f = 0.0;
    double df = 0.0;
    double a = 0.0;
    double da = 0.0;
    double m2 = 0.0;
    // The powers a chunk at a time through power_array (the same bits as
    // power's), summed in the flows' order.
    constexpr std::size_t kChunk = 32;
    double v[kChunk];
    double e[2][kChunk];  // e, e - 2
    double base[2][kChunk];
    double t[2][kChunk];
    std::size_t i = 0;
    while (i < n_) {
      std::size_t count = 0;
      for (; i < n_ && count < kChunk; ++i) {
        v[count] = values_[i] * scale_;
        if (v[count] == 0.0) continue;
        e[0][count] = exponent(i, above);
        e[1][count] = e[0][count] - 2.0;
        base[0][count] = c;
        // t^(e - 2) is largest at hi for e >= 2, at lo below.
        base[1][count] = e[0][count] >= 2.0 ? hi : lo;
        ++count;
      }
      for (int k = 0; k < 2; ++k) power_array(base[k], e[k], t[k], count);
      for (std::size_t j = 0; j < count; ++j) {
        const double m = std::fabs(v[j]);
        const double ej = e[0][j];
        f += v[j] * t[0][j];
        df += v[j] * (ej * t[0][j] / c);
        a += m * t[0][j];
        da += m * (ej * t[0][j] / c);
        if (ej != 0.0 && ej != 1.0) {
          const double relative = 1.0 + (2048.0 * (ej + 1.0) + 8.0) * kU;
          m2 += m * std::fabs(ej * (ej - 1.0)) * (t[1][j] * h * h) * relative;
        }
      }
    }
    if (std::isnan(m2)) m2 = std::numeric_limits<double>::infinity();  // 0 * inf for a wide piece near 0
    const double m2_h2 = m2 * (1.0 + gamma_);
    return {f, std::fabs(df) * h, gamma_ * a + floor_, (2.0 * gamma_ * da + floor_) * h, 0.5 * m2_h2, m2_h2};
  }

  bool expands() const { return false; }
  Taylor expansion(Half, double, double) const { return {}; }

 private:
  // ---- Flows more than 2^600 apart in size ----
  // A root can then lie where every term is far below the largest flow,
  // the powers of 1 + r with it under the underflow floor. So f is taken
  // times 2^-k, k chosen at each point (each piece, for the bounds) so that
  // the largest term is near 1, and each term m 2^(E - k) t^e (the flow
  // m 2^E, m in [1/2, 1)) is formed with 2^(E - k) inside the power:
  // nothing that matters underflows. (The sizes of f at two points are then
  // not in one scale: the solver compares them only to choose where to
  // look first.)

  // The largest term's exponent in base 2, rounded down, where log1p(r) =
  // l (in double): flow i's power is e^(l days / 365), days as signed_days
  // gives it.
  int wide_shift(double l, bool above) const {
    double top = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n_; ++i) {
      if (values_[i] == 0.0) continue;
      int e = 0;
      (void)std::frexp(values_[i], &e);
      top = std::fmax(top, static_cast<double>(e) + l * (signed_days(i, above) / 365.0) * kLog2E);
    }
    return static_cast<int>(std::floor(std::fmax(std::fmin(top, 4096.0), -4096.0)));
  }
  // Flow i's days from the first (above zero, negated) or to the last.
  double signed_days(std::size_t i, bool above) const {
    return above ? -static_cast<double>(days_[i] - first_day_) : static_cast<double>(last_day_ - days_[i]);
  }

  // f 2^-k in double-double, k = wide_shift at r: each term m e^(z + (E - k)
  // ln 2), z = log1p(r) days / 365 as precise_by has it (within 2^-101 |z|),
  // times_ln2's error, the exponential's 2^-104.1 and the product with m
  // within 2^-101 (1 + |z| + |argument|) of the term; the sum 3 u^2 a
  // step of the terms' magnitudes; an exponential that underflows, 2^-1072
  // at most. slope: f' 2^-k, in double, for Newton's steps.
  template <bool kFused>
  [[gnu::always_inline]] Precise precise_wide(double r, double r_lo, double *slope) const {
    const bool above = r >= 0.0;
    const dd::Value l = log1p_of<kFused>(ddo::two_sum(r, r_lo));
    const int k = wide_shift(l.hi, above);
    dd::Value f{0.0, 0.0};
    double size = 0.0;
    double error = 0.0;
    double g = 0.0;
    for (std::size_t i = 0; i < n_; ++i) {
      if (values_[i] == 0.0) continue;
      int e = 0;
      const double m = std::frexp(values_[i], &e);
      const double days = signed_days(i, above);
      const dd::Value z = ddo::div<kFused>(ddo::mul<kFused>(l, days), 365.0);
      const dd::Value x = ddo::add(z, times_ln2(e - k));
      const dd::Value term = ddo::mul<kFused>(exp_precise<kFused>(x), m);
      f = ddo::add(f, term);
      size += std::fabs(term.hi);
      error += std::fabs(term.hi) * (1.0 + std::fabs(z.hi) + std::fabs(x.hi));
      g += days / 365.0 * term.hi;
    }
    if (slope != nullptr) *slope = g / (1.0 + r);
    const double n = static_cast<double>(n_);
    const double span = static_cast<double>(last_day_ - first_day_) / 365.0;
    const double shift = r_lo == 0.0 ? 0.0 : (2.0 * span + 2.0) * kU2;
    const double floor = (4.0 * n + 4.0) * 0x1p-1071;
    return {f.hi, (error * 0x1p-101 + size * ((3.0 * n + 4.0) * kU2 + shift)) * (1.0 + 0x1p-20) + floor, floor};
  }

  // taylor() times 2^-k, k = wide_shift at c, each term m 2^(E - k) x^e at
  // x = lo, c, hi as m power(2, mu), mu = E - k + e log2(x): log2 x within
  // 2 u of itself, mu within (3.5 e |log2 x| + |mu|) u, so the term within
  // (3 e |log2 x| + |mu| + 2) u.
  Taylor taylor_wide(Half half, double lo, double c, double hi, double h) const {
    const bool above = half == Half::kRatesAboveZero;
    const double log2_lo = natural_log(lo) * kLog2E;
    const double log2_c = natural_log(c) * kLog2E;
    const double log2_hi = natural_log(hi) * kLog2E;
    const int k = wide_shift(above ? -natural_log(c) : natural_log(c), above);  // log1p(r) at c
    double f = 0.0, f_error = 0.0, a = 0.0;
    double df = 0.0, df_error = 0.0, da = 0.0;
    double m2 = 0.0;
    for (std::size_t i = 0; i < n_; ++i) {
      if (values_[i] == 0.0) continue;
      int e2 = 0;
      const double m = std::frexp(values_[i], &e2);
      const double e = exponent(i, above);
      const double base = static_cast<double>(e2 - k);
      // m 2^(E - k) x^p, p = e or e - 2 (e - 2 within 2 u e more).
      auto term = [&](double log2_x, double p, double *relative) {
        const double mu = base + p * log2_x;
        *relative = (3.0 * e * std::fabs(log2_x) + std::fabs(mu) + 2.0) * kU;
        if (p != e) *relative += 3.0 * (e + 2.0) * std::fabs(log2_x) * kU;
        return std::fabs(m) * power(2.0, mu);
      };
      double rel = 0.0;
      const double t = term(log2_c, e, &rel);
      f += m < 0.0 ? -t : t;
      a += t;
      f_error += t * rel;
      if (e != 0.0) {
        const double dt = t * (e / c);
        df += m < 0.0 ? -dt : dt;
        da += dt;
        df_error += dt * (rel + 2.0 * kU);
      }
      if (e != 0.0 && e != 1.0) {
        double rel_lo = 0.0;
        double rel_hi = 0.0;
        // x^(e - 2) h^2 as its own power (x^e (h / x)^2 loses it where x^e
        // underflows; see taylor()).
        const double at_lo = term(log2_lo, e - 2.0, &rel_lo) * (1.0 + rel_lo) * h * h;
        const double at_hi = term(log2_hi, e - 2.0, &rel_hi) * (1.0 + rel_hi) * h * h;
        m2 += std::fabs(e * (e - 1.0)) * (at_lo > at_hi ? at_lo : at_hi);
      }
    }
    if (std::isnan(m2)) m2 = std::numeric_limits<double>::infinity();
    const double n = static_cast<double>(n_);
    const double m2_h2 = m2 * (1.0 + (4.0 * n + 8.0) * kU);
    return {f,
            std::fabs(df) * h,
            f_error + 2.0 * n * kU * a + floor_,
            (df_error + 2.0 * n * kU * da + floor_) * h,
            0.5 * m2_h2,
            m2_h2};
  }

  Ball wide_value(const Ball &r, bool slope) const {
    const int limbs = r.mid.limbs;
    const Ball l = wide::log1p(r);
    Ball f = wide::from_int(0, limbs);
    for (std::size_t i = 0; i < n_; ++i) {
      if (values_[i] == 0.0) continue;
      const Ball e = wide::div_small(wide::from_int(days_[i] - first_day_, limbs), 365);
      Ball term = wide::mul(wide::from_double(values_[i], limbs), wide::exp(wide::negate(wide::mul(e, l))));
      if (slope) term = wide::negate(wide::mul(term, e));
      f = wide::add(f, term);
    }
    return f;
  }

  // The exponent of t for flow i: its years after the first day (above zero)
  // or before the last (below).
  double exponent(std::size_t i, bool above) const {
    return static_cast<double>(above ? days_[i] - first_day_ : last_day_ - days_[i]) / 365.0;
  }

  const double *values_;
  const long long *days_;
  std::size_t n_;
  double scale_;
  long long first_day_;
  long long last_day_;
  double gamma_;
  double gamma_precise_;
  double floor_;
  bool wide_range_ = false;  // flows more than 2^600 apart (see precise_wide)
};

// ---- numpy-financial's rate equation in closed form ------------------------

// log(1 + r) as a double: the correctly rounded logarithm of 1 + r rounded,
// plus what the rounding left out (1 + r = y.hi + y.lo exactly, and
// log(y.hi + y.lo) = log(y.hi) + y.lo / y.hi to 2^-106): within 6 u of
// itself (the two parts are within a factor of 2 of each other when they
// have opposite signs, since y.hi - 1 is a multiple of ulp(y.hi)).
double log1p_double(double r) {
  const dd::Value y = ddo::two_sum(1.0, r);
  return natural_log(y.hi) + y.lo / y.hi;
}

// e^x - 1 for x <= 0 as a double, with e^x: below |x| = 1/4 by its Taylor
// series (14 terms: the rest is below 2^-62 of it; Horner's scheme on
// terms that fall by 4 each errs by at most 3 u), else e^x - 1 (|e^x - 1|
// >= 0.22). e^x = 2^(x log2 e) through the correctly rounded power.
struct Exp {
  double w;  // e^x
  double d;  // e^x - 1
};
Exp exp_and_expm1(double x) {
  const double w = power(2.0, x * kLog2E);
  if (x < -0.25) return {w, w - 1.0};
  double s = 1.0;
  for (int k = 14; k >= 2; --k) s = 1.0 + s * x / static_cast<double>(k);
  return {w, x * s};
}

// The same in double-double: log1p from elementary.hpp (within 2^-101.9,
// 1 + r + r_lo formed exactly); e^x - 1 by its Taylor series below
// |x| = 2^-6 (fifteen terms: the rest is below 2^-110), else
// exp_precise(x) - 1.
template <bool kFused>
[[gnu::always_inline]] inline dd::Value log1p_precise(double r, double r_lo) {
  return log1p_of<kFused>(ddo::two_sum(r, r_lo));
}
template <bool kFused>
[[gnu::always_inline]] inline dd::Value expm1_precise(dd::Value x, dd::Value w) {
  if (std::fabs(x.hi) >= 0x1p-6) return ddo::add(w, -1.0);
  dd::Value s{1.0, 0.0};
  for (int k = 16; k >= 2; --k) {
    s = ddo::add(ddo::mul<kFused>(ddo::div<kFused>(s, static_cast<double>(k)), x), 1.0);
  }
  return ddo::mul<kFused>(s, x);
}

// fv + pv (1 + r)^n + pmt (1 + r when) ((1 + r)^n - 1) / r for any n > 0,
// by its closed form, the cost the same for every n. Evaluated so that
// nothing overflows: with X = -n log(1 + r) for r >= 0 and n log(1 + r)
// below, both <= 0, W = e^X and D = e^X - 1, P = pmt (1 + r when),
//   r >= 0: f / (1 + r)^n = fv W + pv - P D / r,
//   r < 0:  f             = pv W + fv + P D / r,
// |D / r| <= max(n, 2). The amounts are scaled by a power of two so that
// |pv|, |fv| and |pmt| max(n, 2) are at most 2; each term that underflows
// adds at most 2^-1070 to the error.
class Level {
 public:
  Level(double nper, double pmt, double pv, double fv, int when) : n_(nper), pmt_(pmt), pv_(pv), fv_(fv), when_(when) {
    double largest = std::fabs(pv);
    if (std::fabs(fv) > largest) largest = std::fabs(fv);
    const double spread = std::fabs(pmt) * (nper > 2.0 ? nper : 2.0);
    if (spread > largest) largest = spread;
    int e = 0;
    (void)std::frexp(largest, &e);
    scale_ = std::ldexp(1.0, -e);
    if (!(scale_ > 0.0) || !std::isfinite(scale_)) scale_ = 1.0;
    // Amounts below 2^-1022 after scaling are off by their own rounding.
    spmt_ = pmt * scale_;
    spv_ = pv * scale_;
    sfv_ = fv * scale_;
    // Where the amount beside W (fv above zero, pv below) is the largest by
    // more than 2^600, a root lies where it and W are tiny, as the others
    // are, all under the floor: there f is taken times 2^k (k > 600) more,
    // the others scaled by 2^(k - e) exactly (they are then normal) and W
    // carrying 2^k in its exponent.
    for (const bool above : {false, true}) {
      const double other = std::fabs(above ? pv : fv) > spread ? std::fabs(above ? pv : fv) : spread;
      int e_other = 0;
      (void)std::frexp(other, &e_other);
      const int k = e - e_other;
      if (other > 0.0 && k > 600) {
        shift_[above] = k;
        shifted_other_[above] = std::ldexp(above ? pv : fv, -e_other);
        shifted_pmt_[above] = std::ldexp(pmt, -e_other);
      }
    }
  }

  Estimate estimate(double r) const {
    constexpr double kFloor = 0x1p-1060;
    if (r == 0.0) {
      const double f = sfv_ + spv_ + n_ * spmt_;
      const double df = spv_ * n_ + spmt_ * n_ * (0.5 * (n_ - 1.0) + when_);
      return {f, df, 4.0 * kU * (std::fabs(sfv_) + std::fabs(spv_) + n_ * std::fabs(spmt_)) + kFloor};
    }
    const bool above = r >= 0.0;
    const double l = log1p_double(r);
    const double x = above ? -n_ * l : n_ * l;
    const Exp e = exp_and_expm1(x);
    const double q = e.d / r;
    const int k = shift_[above];
    const double pm = k != 0 ? shifted_pmt_[above] : spmt_;
    const double p = pm * (when_ == 1 ? 1.0 + r : 1.0);
    const double a = above ? sfv_ : spv_;
    const double b = k != 0 ? shifted_other_[above] : (above ? spv_ : sfv_);
    const double sp = above ? -p : p;
    // W 2^k: its exponent in base 2 plus k, rounded (|t| u more), capped
    // where a W 2^k outweighs the rest by far (it keeps its sign).
    const double t = k != 0 ? std::fmin(x * kLog2E + static_cast<double>(k), 865.0) : 0.0;
    const double w = k != 0 ? power(2.0, t) : e.w;
    const double f = a * w + b + sp * q;
    // Relative errors: x within 7 u; W within |x| 9 u + 2 u; D within
    // 4 u + 1.2 (7 u) below |x| = 1/4, else within (W e_W + u |D|) / |D|.
    const double ax = std::fabs(x);
    const double e_w = (9.0 * ax + 2.0) * kU;
    const double e_d = ax <= 0.25 ? 13.0 * kU : (e.w * e_w) / std::fabs(e.d) + kU;
    const double e_aw = e_w + std::fabs(t) * kU;  // of W 2^k
    const double mw = std::fabs(a) * w;
    const double mq = std::fabs(sp * q);
    const double bound = mw * (e_aw + kU) + mq * (e_d + 4.0 * kU) + 3.0 * kU * (mw + std::fabs(b) + mq) + kFloor;
    // The slope, for Newton's steps only.
    const double dx = (above ? -n_ : n_) / (1.0 + r);
    double dq = 0.0;
    if (std::fabs(x) < 1e-4) {
      dq = above ? 0.5 * n_ * (n_ + 1.0) : 0.5 * n_ * (n_ - 1.0);
    } else {
      dq = (e.w * dx - q) / r;
    }
    const double dp = when_ == 1 ? (above ? -pm : pm) : 0.0;
    const double df = a * w * dx + sp * dq + dp * q;
    return {f, df, bound};
  }

  // The payment residual K(r) = f(r) r / ((1 + r)^n - 1), of f's sign (the
  // factor is positive for every r > -1), and dK/dr, roughly: with W and
  // X as estimate() has them, M = 1 - W and Q = |r| / M (1 / n at r = 0),
  //   K = (a W + b) Q + P.
  // K is nearly linear where f is far from it (for large n, K ~ pv r + pmt),
  // so Newton's steps on it settle in a few.
  Slope residual(double r) const {
    const bool above = r >= 0.0;
    const double sigma = above ? 1.0 : -1.0;
    const double a = above ? sfv_ : spv_;
    const double b = above ? spv_ : sfv_;
    const double p = spmt_ * (when_ == 1 ? 1.0 + r : 1.0);
    const double dp = when_ == 1 ? spmt_ : 0.0;
    const double x = -sigma * n_ * rough_log1p(r);
    const double w = rough_exp(x);
    const double m = std::fabs(x) >= 0x1p-5 ? 1.0 - w : -rough_expm1(x);
    const double dw = -sigma * n_ * w / (1.0 + r);
    double q = 1.0 / n_;
    double dq = 0.0;
    if (std::fabs(x) < 0x1p-10) {
      // Near r = 0, Q's series, (1 + c1 r + (n^2 - 1) r^2 / 12) / n with
      // c1 = (n + 1) / 2 above zero and -(n - 1) / 2 below: Q' from it.
      if (r != 0.0) q = sigma * r / m;
      dq = (above ? 0.5 * (n_ + 1.0) : -0.5 * (n_ - 1.0)) / n_ + (n_ - 1.0 / n_) * r / 6.0;
    } else {
      q = sigma * r / m;
      dq = sigma * (1.0 + sigma * q * dw) / m;  // M' = -W'
    }
    const double level = a * w + b;
    return {level * q + p, a * dw * q + level * dq + dp};
  }

  AtPrecise<Level> local(double c) const { return {this, c}; }

  // c, or where K's rough value could put the root several doubles off
  // (an error of 2 u in K's terms over its slope beyond 8 doubles: short
  // loans, nper r well below 1, where the slope is a small part of K's
  // terms), Newton's step from f in double-double: f's form is K / Q,
  // whose slope at the root is K' / Q.
  double refined(double c) const {
    const Slope k = residual(c);
    const double q = c == 0.0 ? 1.0 / n_ : quotient(c);
    const double terms = std::fabs(k.f - (when_ == 1 ? spmt_ * (1.0 + c) : spmt_)) + std::fabs(spmt_);
    if (!(terms * 0x1p-52 > 8.0 * std::fabs(k.df) * std::fabs(next_up(std::fabs(c)) - std::fabs(c)))) return c;
    const Precise p = precise(c, 0.0);
    const double next = c - p.f * q / k.df;
    return std::isfinite(next) ? next : c;
  }

  // Q = |r| / (1 - W), as residual() has it (r != 0).
  double quotient(double r) const {
    const double sigma = r >= 0.0 ? 1.0 : -1.0;
    const double x = -sigma * n_ * rough_log1p(r);
    const double m = std::fabs(x) >= 0x1p-5 ? 1.0 - rough_exp(x) : -rough_expm1(x);
    return sigma * r / m;
  }

  // Newton's steps on K from start, kept inside the bracket that K's signs
  // give (a bisection where a step leaves it); the rate where a step moves
  // it by less than 2^-40 of itself (or 2^-60: near zero the rough values
  // settle no finer), or NaN after 12 (where K is far from linear,
  // as near -1, the steps crawl: the full search is quicker).
  double approximate_root(double start, int sign_far) const {
    double r = start > -1.0 ? start : 0.0;
    double lo = -1.0;
    double hi = std::numeric_limits<double>::infinity();
    for (int step = 0; step < 12; ++step) {
      const Slope k = residual(r);
      if (k.f == 0.0) return r;
      if (!std::isfinite(k.f)) return kNaN;
      (sign_of(k.f) == sign_far ? hi : lo) = r;
      double next = r - k.f / k.df;
      if (std::fabs(next - r) <= 0x1p-40 * std::fabs(next) || std::fabs(next - r) <= 0x1p-60) return next;
      if (!(next > lo && next < hi)) {
        next = std::isfinite(hi) ? lo + 0.5 * (hi - lo) : (lo < 0.0 ? 1.0 : 2.0 * lo + 1.0);
      }
      r = next;
    }
    return kNaN;
  }

  // Relative errors in double-double: log1p within 2^-95, x within 2^-94,
  // W within 2^-95 + |x| 2^-94, D within 2^-88 plus the part of W's error
  // that e^x - 1 magnifies.
  ZELKORA_CF_PRECISE
  template <bool kFused>
  [[gnu::always_inline]] Precise precise_by(double r, double r_lo) const {
    constexpr double kFloor = 0x1p-1060;
    if (r == 0.0 && r_lo == 0.0) {
      const dd::Value f = ddo::add(ddo::add(ddo::two_prod<kFused>(n_, spmt_), sfv_), spv_);
      return {f.hi, 8.0 * kU2 * (std::fabs(sfv_) + std::fabs(spv_) + n_ * std::fabs(spmt_)) + kFloor, kFloor};
    }
    const bool above = r > 0.0 || (r == 0.0 && r_lo > 0.0);
    const dd::Value l = log1p_precise<kFused>(r, r_lo);
    const dd::Value x = ddo::mul<kFused>(l, above ? -n_ : n_);
    const dd::Value w = exp_precise<kFused>(x);
    const dd::Value d = expm1_precise<kFused>(x, w);
    const dd::Value rr = ddo::two_sum(r, r_lo);
    const dd::Value q = ddo::div<kFused>(d, rr);
    const int k = shift_[above];
    const double pm = k != 0 ? shifted_pmt_[above] : spmt_;
    const dd::Value p = when_ == 1 ? ddo::mul<kFused>(ddo::add(ddo::two_sum(1.0, r), r_lo), pm) : dd::Value{pm, 0.0};
    const double a = above ? sfv_ : spv_;
    const double b = k != 0 ? shifted_other_[above] : (above ? spv_ : sfv_);
    const dd::Value sp = above ? dd::negate(p) : p;
    // W 2^k = e^(x + k ln 2), the sum within 2^-103 (|x| + k + 1) of itself
    // (times_ln2), capped as in estimate().
    dd::Value ws = w;
    if (k != 0) {
      const dd::Value y = ddo::add(x, times_ln2(k));
      ws = exp_precise<kFused>(y.hi > 600.0 ? dd::Value{600.0, 0.0} : y);
    }
    const dd::Value f = ddo::add(ddo::add(ddo::mul<kFused>(ws, a), b), ddo::mul<kFused>(sp, q));
    const double ax = std::fabs(x.hi);
    const double e_x = 0x1p-94;
    const double e_w = 0x1p-95 + ax * e_x;
    const double e_d = 0x1p-88 + (w.hi * (e_w + 0x1p-100)) / std::fabs(d.hi);
    const double e_aw = k != 0 ? e_w + (ax + static_cast<double>(k) + 1.0) * 0x1p-103 : e_w;  // of W 2^k
    const double mw = std::fabs(a) * ws.hi;
    const double mq = std::fabs(sp.hi * q.hi);
    const double bound =
        (mw * (e_aw + 4.0 * kU2) + mq * (e_d + 24.0 * kU2) + 16.0 * kU2 * (mw + std::fabs(b) + mq)) * (1.0 + 0x1p-20) +
        kFloor;
    return {f.hi, bound, kFloor};
  }

  // r f = r fv + r pv (1 + Z) + pmt (1 + r when) Z in wide balls, with
  // Z = (1 + r)^n - 1 = expm1(n log1p(r)) (both keep their relative accuracy
  // near r = 0): f's sign is r f's times r's.
  int exact_sign(const Ball &r) const {
    const int limbs = r.mid.limbs;
    const Ball fv = wide::from_double(fv_, limbs);
    const Ball pv = wide::from_double(pv_, limbs);
    const Ball pmt = wide::from_double(pmt_, limbs);
    const Ball n = wide::from_double(n_, limbs);
    if (wide::is_exact_zero(r)) return ball_sign(wide::add(wide::add(fv, pv), wide::mul(pmt, n)));
    const Ball z = wide::expm1(wide::mul(n, wide::log1p(r)));
    const Ball one = wide::from_int(1, limbs);
    const Ball p = when_ == 1 ? wide::mul(pmt, wide::add(one, r)) : pmt;
    const Ball v =
        wide::add(wide::add(wide::mul(r, fv), wide::mul(wide::mul(r, pv), wide::add(one, z))), wide::mul(p, z));
    const int s = ball_sign(v);
    return r.mid.negative ? -s : s;
  }
  int exact_slope_sign(const Ball &) const { return 0; }

  // f as r comes down to -1: fv + pmt (1 - when); where that is 0, the sign
  // of its leading term in y = 1 + r. With payments at the beginning (fv
  // 0) f = pv y^n + pmt y (1 - y^n) / (1 - y): pmt y for n > 1, pv y^n for
  // n < 1, (pv + pmt) y for n = 1. At the end (fv = -pmt) f = pv y^n +
  // pmt (y - y^n) / (1 - y): pmt y for n > 1, (pv - pmt) y^n for n < 1
  // (pmt y if that is 0), pv y for n = 1.
  int sign_near_minus_one() const {
    const int s = sign_of(when_ == 1 ? fv_ : fv_ + pmt_);
    if (s != 0) return s;
    if (pmt_ == 0.0) return sign_of(pv_);
    if (n_ > 1.0) return sign_of(pmt_);
    if (n_ == 1.0) return sign_of(when_ == 1 ? pv_ + pmt_ : pv_);
    if (when_ == 1) return pv_ != 0.0 ? sign_of(pv_) : sign_of(pmt_);
    return pv_ != pmt_ ? sign_of(pv_ - pmt_) : sign_of(pmt_);
  }

  bool expands() const { return false; }
  Taylor expansion(Half, double, double) const { return {}; }
  Taylor taylor(Half, double, double, double, double) const { return {}; }

 private:
  double n_;
  double pmt_;
  double pv_;
  double fv_;
  int when_;
  double scale_ = 1.0;
  double spmt_ = 0.0;
  double spv_ = 0.0;
  double sfv_ = 0.0;
  // By half (below zero, above): k, or 0 for no shift, and pv or fv and
  // pmt scaled by 2^(k - e) (see the constructor).
  int shift_[2] = {0, 0};
  double shifted_other_[2] = {0.0, 0.0};
  double shifted_pmt_[2] = {0.0, 0.0};
};

// ---- Signs of a sequence of flows -----------------------------------------

struct Signs {
  bool finite = true;
  bool positive = false;
  bool negative = false;
  std::size_t first = 0;    // the first nonzero flow
  std::size_t last = 0;     // the last nonzero flow
  std::size_t changes = 0;  // sign changes, zeros skipped
  double largest = 0.0;
  double smallest = std::numeric_limits<double>::infinity();  // of the nonzero flows
  void add(std::size_t i, double v) {
    if (!std::isfinite(v)) finite = false;
    if (!(v != 0.0)) return;
    const bool up = v > 0.0;
    if (!positive && !negative) {
      first = i;
    } else if (up != (sign_of_last > 0)) {
      ++changes;
    }
    (up ? positive : negative) = true;
    sign_of_last = up ? 1 : -1;
    last = i;
    if (std::fabs(v) > largest) largest = std::fabs(v);
    if (std::fabs(v) < smallest) smallest = std::fabs(v);
  }
  int sign_of_last = 0;
};

// The root nearest target; fast: through the model's fast path first, where
// it has one (without it, the isolation alone, which tests check apart).
template <class Model>
Solved nearest_root(const Model &model, bool unique, int sign_far, double target, double *result, bool fast = true) {
  if constexpr (requires { model.approximate_root(0.0, 0); }) {
    if (fast && unique && quick_root(model, sign_far, target, result)) return Solved::kOk;
  }
  if (unique) return unique_root(model, sign_far, target, result);
  Sink sink;
  sink.target = target;
  if constexpr (requires { model.approximate_root(0.0, 0); }) {
    // A root found by the fast path from target (a proven crossing, though
    // with several roots not the nearest one) bounds how far the search
    // need look: only pieces at most as far from target are searched.
    double seed = kNaN;
    if (fast && quick_root(model, sign_far, target, &seed)) sink.take(seed);
  }
  each_root(model, sink);
  if (std::isnan(sink.best)) return Solved::kNoRoot;
  *result = sink.best;
  return Solved::kOk;
}

}  // namespace

// ---- The functions ---------------------------------------------------------

namespace {
// Which flows a present value takes: all, the positive ones or the
// negative ones (mirr's two sums); one function for the three, not three.
struct Keep {
  int sign;  // 0: all
  bool operator()(double v) const { return sign == 0 || (sign > 0 ? v > 0.0 : v < 0.0); }
};

// sum of the kept values[k] / y^k in wide balls of `limbs` limbs: Horner's
// scheme on sum v_k y^(n-1-k) (no division), then one division by y^(n-1)
// (by squaring).
Ball present_value_ball(double rate, const double *values, std::size_t n, Keep keep, int limbs) {
  const Ball y = wide::add(wide::from_int(1, limbs), wide::from_double(rate, limbs));
  Ball p = wide::from_int(0, limbs);
  for (std::size_t k = 0; k < n; ++k)
    p = wide::add(wide::mul(p, y), wide::from_double(keep(values[k]) ? values[k] : 0.0, limbs));
  Ball t = wide::from_int(1, limbs);
  Ball square = y;
  for (std::size_t k = n - 1; k > 0; k >>= 1) {
    if ((k & 1u) != 0) t = wide::mul(t, square);
    if (k > 1) square = wide::mul(square, square);
  }
  return wide::div(p, t);
}

// sum of the kept values[t] / (1 + rate)^t, correctly rounded (ties to
// even, overflow to +-inf, subnormal results too): Horner's scheme in
// double-double on the flows scaled by a power of two (so that nothing
// overflows), dividing by the exact 1 + rate, with its error bound (each
// step within 18 u^2 of the running sum of magnitudes, 2^-1070 for what
// underflow loses); the double is returned when the bound keeps the sum
// strictly between the midpoints around it, else those midpoints are
// compared with the exact sum in wide arithmetic. NaN and infinite
// arguments, and rate == -1, go through the double-double arithmetic as
// IEEE defines it.
double present_value(double rate, const double *values, std::size_t n, Keep keep) {
  const dd::Value y = ddo::two_sum(1.0, rate);
  auto plain = [&] {
    dd::Value sum{keep(values[n - 1]) ? values[n - 1] : 0.0, 0.0};
    for (std::size_t t = n - 1; t-- > 0;) sum = ddo::add(ddo::div(sum, y), keep(values[t]) ? values[t] : 0.0);
    return sum.hi + sum.lo;
  };
  double largest = 0.0;
  bool finite = std::isfinite(rate);
  for (std::size_t t = 0; t < n; ++t) {
    const double v = keep(values[t]) ? values[t] : 0.0;
    if (!std::isfinite(v)) finite = false;
    if (std::fabs(v) > largest) largest = std::fabs(v);
  }
  if (!finite || y.hi == 0.0) return plain();
  if (largest == 0.0) return 0.0;
  int e = 0;
  (void)std::frexp(largest, &e);
  // By 2^-e in two steps, each a double.
  const double s1 = std::ldexp(1.0, -e / 2);
  const double s2 = std::ldexp(1.0, -e - (-e / 2));
  const double inv_y = 1.0 / std::fabs(y.hi) * (1.0 + 0x1p-50);
  dd::Value sum{0.0, 0.0};
  double a = 0.0;      // sum of magnitudes, scaled
  double floor = 0.0;  // sum of (1 + rate)^-t
  for (std::size_t t = n; t-- > 0;) {
    const double v = keep(values[t]) ? values[t] * s1 * s2 : 0.0;
    sum = t + 1 == n ? dd::Value{v, 0.0} : ddo::add(ddo::div(sum, y), v);
    a = a * inv_y + std::fabs(v);
    floor = floor * inv_y + 1.0;
  }
  const double bound = ((18.0 * static_cast<double>(n) + 8.0) * kU2 * a + floor * 0x1p-1068) * (1.0 + 0x1p-20);
  double c = std::ldexp(sum.hi + sum.lo, e);
  // The rounding test, in scaled units (exact: c is within a factor of 2^53
  // of the scaled sum, or the test is left to the wide arithmetic).
  const double cs = std::ldexp(c, -e);
  if (std::isfinite(c) && std::fabs(cs) >= 0x1p-1021 && std::fabs(c) >= 0x1p-1021) {
    const dd::Value d = ddo::add(sum, -cs);
    const double gap_up = std::ldexp(std::fabs(next_up(std::fabs(c)) - std::fabs(c)), -e);
    const double gap_down = std::ldexp(std::fabs(std::fabs(c) - next_down(std::fabs(c))), -e);
    const double above = c > 0.0 ? gap_up : gap_down;  // toward +inf
    const double below = c > 0.0 ? gap_down : gap_up;
    const double slack = bound + std::fabs(d.lo) + 4.0 * kU2 * std::fabs(sum.hi);
    if (d.hi + slack < 0.5 * above && -d.hi + slack < 0.5 * below) return c;
  }
  // Undecided: the sum in wide balls, at twice the precision until its
  // rounding is decided.
  for (int limbs = 4; limbs <= wide::kMaxLimbs; limbs *= 2) {
    const wide::Rounded rounded = wide::round_to_double(present_value_ball(rate, values, n, keep, limbs), 0);
    if (rounded.decided) return rounded.value;
    if (limbs == wide::kMaxLimbs) return wide::midpoint_to_double(present_value_ball(rate, values, n, keep, limbs));
  }
  return c;
}
}  // namespace

double npv(double rate, const double *values, std::size_t n) noexcept {
  if (n == 0) return 0.0;
  return present_value(rate, values, n, Keep{0});
}

namespace {
// Whether c is the double nearest x, x within `bound` of the double-double
// s: s lies strictly between c's midpoints by more than the bound.
bool rounds_to(double c, dd::Value s, double bound) {
  if (!std::isfinite(c) || std::fabs(c) < 0x1p-1021) return false;
  const dd::Value d = ddo::add(s, -c);
  const double up = std::fabs(next_up(std::fabs(c)) - std::fabs(c));
  const double down = std::fabs(std::fabs(c) - next_down(std::fabs(c)));
  const double above = c > 0.0 ? up : down;
  const double below = c > 0.0 ? down : up;
  const double slack = bound + std::fabs(d.lo) + 4.0 * kU2 * std::fabs(s.hi);
  return d.hi + slack < 0.5 * above && -d.hi + slack < 0.5 * below;
}

// mirr = (gained / -paid)^(1 / (n - 1)) - 1, gained the positive flows
// carried to period n - 1 at reinvest_rate, paid the negative ones brought
// back to period 0 at finance_rate: in wide balls of `limbs` limbs, as
// e^(log1p(ratio - 1) / (n - 1)) - 1 with ratio = gained (1 + f)^(n - 1) /
// paid (1 + f)^(n - 1), both by Horner's scheme without a division (paid
// here the negated flows).
// *exact_zero: the ratio is exactly 1 (the ball of its logarithm may not
// say so).
Ball mirr_ball(const double *values, std::size_t n, double finance_rate, double reinvest_rate, int limbs,
               bool *exact_zero) {
  const Ball one = wide::from_int(1, limbs);
  const Ball g = wide::add(one, wide::from_double(reinvest_rate, limbs));
  const Ball f = wide::add(one, wide::from_double(finance_rate, limbs));
  Ball gained = wide::from_int(0, limbs);
  Ball paid = wide::from_int(0, limbs);
  for (std::size_t t = 0; t < n; ++t) {
    gained = wide::add(wide::mul(gained, g), wide::from_double(values[t] > 0.0 ? values[t] : 0.0, limbs));
    paid = wide::sub(wide::mul(paid, f), wide::from_double(values[t] < 0.0 ? values[t] : 0.0, limbs));
  }
  Ball t = one;
  Ball square = f;
  for (std::size_t k = n - 1; k > 0; k >>= 1) {
    if ((k & 1u) != 0) t = wide::mul(t, square);
    if (k > 1) square = wide::mul(square, square);
  }
  const Ball top = wide::mul(gained, t);
  *exact_zero = wide::is_exact_zero(wide::sub(top, paid));
  // Two flows: mirr = ratio - 1 is rational, (top - paid) / paid, so an
  // exact tie is an exact ball and rounds to even.
  if (n == 2) return wide::div(wide::sub(top, paid), paid);
  const Ball ratio = wide::div(top, paid);
  const Ball z = wide::div_small(wide::log1p(wide::sub(ratio, one)), static_cast<std::uint32_t>(n - 1));
  return wide::expm1(z);
}
}  // namespace

// Correctly rounded: in double-double first, within a bound, and the
// double returned when the bound decides its rounding; otherwise in wide
// balls. The double-double path keeps every running sum within 2^-800 ..
// 2^800 (so no low part underflows): flows within 2^-400 .. 2^400 and
// (n - 1) |ln(1 + rate)| below 250.
double mirr(const double *values, std::size_t n, double finance_rate, double reinvest_rate) noexcept {
  Signs signs;
  for (std::size_t i = 0; i < n; ++i) signs.add(i, values[i]);
  if (!signs.finite || !std::isfinite(finance_rate) || !std::isfinite(reinvest_rate) || !signs.positive ||
      !signs.negative || !(finance_rate > -1.0) || !(reinvest_rate > -1.0)) {
    return kNaN;
  }
  const double span = static_cast<double>(n - 1);
  if (signs.largest <= 0x1p400 && signs.smallest >= 0x1p-400 && span * std::fabs(std::log1p(finance_rate)) < 250.0 &&
      span * std::fabs(std::log1p(reinvest_rate)) < 250.0) {
    // gained: nonnegative terms times g > 0, each step within 10 u^2 of its
    // exact value relative; paid: nonpositive terms over f > 0, 18 u^2; so
    // their ratio within (28 n + 15) u^2 relative, ln of it within that
    // absolutely (and log1p's 2^-101.9 relative, the subtraction's 2 u^2
    // of |ratio - 1| / ratio); the division by n - 1 adds 3.5 u^2 relative,
    // and e^z - 1 carries z's error times e^z and e^z's own 2^-104.1 of it.
    const dd::Value g = ddo::two_sum(1.0, reinvest_rate);
    const dd::Value f = ddo::two_sum(1.0, finance_rate);
    dd::Value gained{0.0, 0.0};
    dd::Value paid{0.0, 0.0};
    for (std::size_t t = 0; t < n; ++t) gained = ddo::add(ddo::mul(gained, g), values[t] > 0.0 ? values[t] : 0.0);
    for (std::size_t t = n; t-- > 0;) paid = ddo::add(ddo::div(paid, f), values[t] < 0.0 ? values[t] : 0.0);
    const dd::Value ratio = ddo::div(gained, dd::negate(paid));
    const dd::Value ratio_minus_1 = ddo::add(ratio, -1.0);
    const dd::Value l = log1p_of(ratio_minus_1);
    const dd::Value z = ddo::div(l, span);
    // e^z - 1 from e^z (within 2^-104.1 of it): the subtraction is exact
    // to double-double but for 2 u^2 of the result, and the error of e^z
    // stays absolute, which the bound carries.
    const dd::Value m = ddo::add(exp_precise(z), -1.0);
    const double e_ratio = (28.0 * static_cast<double>(n) + 15.0) * kU2;
    const double e_l = e_ratio * 1.01 + 2.0 * kU2 * std::fabs(ratio_minus_1.hi) / ratio.hi + 0x1p-101 * std::fabs(l.hi);
    const double e_z = e_l / span * 1.01 + 3.5 * kU2 * std::fabs(z.hi);
    const double bound = ((e_z + 0x1p-104) * (1.0 + std::fabs(m.hi)) * 1.01 + 2.0 * kU2 * std::fabs(m.hi)) * 2.0;
    if (dd::rounds_to_hi(m, bound)) return m.hi;
  }
  return dd::nearest_of_balls([&](int limbs, bool *) {
    bool exact_zero = false;
    const Ball b = mirr_ball(values, n, finance_rate, reinvest_rate, limbs, &exact_zero);
    return exact_zero ? wide::from_int(0, limbs) : b;
  });
}

namespace {
// sum v_i e^(-(d_i / 365) log(1 + rate)) in wide balls.
Ball dated_value_ball(double rate, const double *values, const long long *days, std::size_t n, int limbs) {
  const Ball l = wide::log1p(wide::from_double(rate, limbs));
  Ball f = wide::from_int(0, limbs);
  for (std::size_t i = 0; i < n; ++i) {
    if (values[i] == 0.0) continue;
    const Ball e = wide::div_small(wide::from_int(days[i] - days[0], limbs), 365);
    f = wide::add(f, wide::mul(wide::from_double(values[i], limbs), wide::exp(wide::negate(wide::mul(e, l)))));
  }
  return f;
}
}  // namespace

// Correctly rounded as npv is: the terms e^(-(d / 365) log1p(rate)) in
// double-double (each within 2^-100 (1 + |exponent|) of itself, from
// elementary.hpp's bounds: log1p 2^-101.9, exp 2^-104.1, the products and
// the division by 365 2^-104 each), summed with 3 u^2 a step, and the
// rounding test; else the sum in wide balls until its rounding is decided.
double xnpv(double rate, const double *values, const long long *days, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) {
    if (days[i] < days[0] || static_cast<std::uint64_t>(days[i]) - static_cast<std::uint64_t>(days[0]) >
                                 static_cast<std::uint64_t>(kMaxDaySpan)) {
      return kNaN;
    }
  }
  bool finite = std::isfinite(rate) && rate > -1.0;
  for (std::size_t i = 0; i < n; ++i) finite = finite && std::isfinite(values[i]);
  if (!finite) {
    // NaN, infinities and rates at or below -1 as IEEE arithmetic has them.
    const double y = 1.0 + rate;
    dd::Value sum{0.0, 0.0};
    for (std::size_t i = 0; i < n; ++i) {
      sum = ddo::add(sum, values[i] / power(y, static_cast<double>(days[i] - days[0]) / 365.0));
    }
    return sum.hi + sum.lo;
  }
  const dd::Value l = log1p_of(dd::Value{rate, 0.0});
  dd::Value sum{0.0, 0.0};
  double size = 0.0;
  double floor = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (values[i] == 0.0) continue;
    const dd::Value z = ddo::div(ddo::mul(l, -static_cast<double>(days[i] - days[0])), 365.0);
    const dd::Value t = exp_precise(z);
    const dd::Value term = ddo::mul(t, values[i]);
    sum = ddo::add(sum, term);
    size += std::fabs(term.hi) * (1.0 + std::fabs(z.hi));
    floor += std::fabs(values[i]);
  }
  const double bound =
      (0x1p-100 * size + 3.0 * kU2 * static_cast<double>(n) * size + floor * 0x1p-1072) * (1.0 + 0x1p-20);
  const double c = sum.hi + sum.lo;
  if (std::isfinite(size) && rounds_to(c, sum, bound)) return c;
  for (int limbs = 4; limbs <= wide::kMaxLimbs; limbs *= 2) {
    const Ball f = dated_value_ball(rate, values, days, n, limbs);
    const wide::Rounded rounded = wide::round_to_double(f, 0);
    if (rounded.decided) return rounded.value;
    if (limbs == wide::kMaxLimbs) return wide::midpoint_to_double(f);
  }
  return c;
}

namespace {
// The checks irr and irr_all share; kOk when the flows can be solved.
Solved check_flows(const double *values, std::size_t n, Signs *signs) {
  if (n < 2) return Solved::kTooFewFlows;
  for (std::size_t i = 0; i < n; ++i) signs->add(i, values[i]);
  if (!signs->finite) return Solved::kNotFinite;
  if (!signs->positive || !signs->negative) return Solved::kOneSign;
  return Solved::kOk;
}
}  // namespace

Solved irr(const double *values, std::size_t n, double *result) noexcept {
  *result = kNaN;
  Signs signs;
  const Solved checked = check_flows(values, n, &signs);
  if (checked != Solved::kOk) return checked;
  const Polynomial model(Flows{values + signs.first, scale_for(signs.largest)}, signs.last - signs.first + 1);
  return nearest_root(model, signs.changes == 1, sign_of(values[signs.first]), 0.0, result);
}

Solved irr_all(const double *values, std::size_t n, double *roots, std::size_t capacity, std::size_t *count) noexcept {
  *count = 0;
  Signs signs;
  const Solved checked = check_flows(values, n, &signs);
  if (checked != Solved::kOk) return checked;
  const Polynomial model(Flows{values + signs.first, scale_for(signs.largest)}, signs.last - signs.first + 1);
  Sink sink;
  sink.all = true;
  sink.roots = roots;
  sink.capacity = capacity;
  if (signs.changes == 1) {
    double r = kNaN;
    if (unique_root(model, sign_of(values[signs.first]), 0.1, &r) == Solved::kOk) sink.take(r);
  } else {
    each_root(model, sink);
  }
  *count = sink.count;
  if (sink.full) return Solved::kTooSmall;
  return sink.count == 0 ? Solved::kNoRoot : Solved::kOk;
}

namespace {
// The roots of a model with at most two, f of sign -inner at both ends of
// (-1, inf) and of sign inner somewhere between: the point where the
// slope's sign changes (bisection over the doubles' bit patterns, from
// double evaluations: it need only find where f has sign inner), then
// each root on its side; the one nearest guess (the lower of two as near).
template <class Model>
Solved two_roots(const Model &model, int inner, double guess, double *result) {
  double a = kLowest;
  double b = kRatesAbove[std::size(kRatesAbove) - 1];
  // -inner f falls from the left end to the least point, then rises.
  for (int step = 0; step < 70 && doubles_between(a, b) > 1; ++step) {
    const double m = split_point(a, b);
    const Estimate e = model.estimate(m);
    if (inner * e.f > e.bound) {
      a = b = m;
      break;
    }
    if (-inner * e.df < 0.0) {
      a = m;
    } else {
      b = m;
    }
  }
  const double middle = a;
  const Probe pm = probe(model, middle);
  if (pm.sign == 0) {
    *result = middle;  // f touches zero there, as far as can be told
    return Solved::kOk;
  }
  if (pm.sign != inner) return Solved::kNoRoot;
  double roots[2];
  std::size_t count = 0;
  // Below: between -1 and middle.
  const Probe lo = probe(model, kLowest);
  if (lo.sign == 0) {
    roots[count++] = kLowest;
  } else if (lo.sign != pm.sign) {
    roots[count++] = refine(model, kLowest, lo, middle, pm, split_point(kLowest, middle)).r;
  } else {
    const int sign_end = model.sign_near_minus_one();
    if (sign_end != 0 && sign_end != lo.sign) roots[count++] = nearest_of(model, -1.0, sign_end, kLowest);
  }
  // Above: between middle and the largest rate searched.
  const Probe hi = probe(model, b < middle ? middle : kRatesAbove[std::size(kRatesAbove) - 1]);
  const double top = kRatesAbove[std::size(kRatesAbove) - 1];
  if (hi.sign == 0) {
    roots[count++] = top;
  } else if (hi.sign != pm.sign) {
    roots[count++] = refine(model, middle, pm, top, hi, split_point(middle, top)).r;
  }
  if (count == 0) return Solved::kNoRoot;
  double best = roots[0];
  for (std::size_t i = 1; i < count; ++i) {
    const double d = std::fabs(roots[i] - guess);
    const double d_best = std::fabs(best - guess);
    if (d < d_best || (d == d_best && roots[i] < best)) best = roots[i];
  }
  *result = best;
  return Solved::kOk;
}
}  // namespace

Solved rate(double nper, double pmt, double pv, double fv, int when, double guess, double *result) noexcept {
  *result = kNaN;
  if (!std::isfinite(nper) || !std::isfinite(pmt) || !std::isfinite(pv) || !std::isfinite(fv) ||
      !std::isfinite(guess)) {
    return Solved::kNotFinite;
  }
  if (when != 0 && when != 1) return Solved::kBadArgument;
  if (!(nper > 0.0)) return Solved::kTooFewFlows;
  // As flows: pv (+ pmt at the beginning), pmt at each period between,
  // fv (+ pmt at the end) last.
  const dd::Value first = when == 1 ? ddo::two_sum(pv, pmt) : dd::Value{pv, 0.0};
  const dd::Value last = when == 1 ? dd::Value{fv, 0.0} : ddo::two_sum(fv, pmt);
  Signs signs;
  signs.add(0, first.hi);
  if (nper > 1.0) signs.add(1, pmt);
  signs.add(2, last.hi);
  if (!signs.positive || !signs.negative) return Solved::kOneSign;
  if (signs.changes == 1) {
    // At most one root: the closed form.
    const Level model(nper, pmt, pv, fv, when);
    return nearest_root(model, true, sign_of(first.hi != 0.0 ? first.hi : pmt), guess, result);
  }
  // Two sign changes (pv and fv against pmt): up to two roots, on either
  // side of the one rate where f is least in magnitude (for a whole nper,
  // f's derivative in 1 / (1 + r) changes sign once, by Descartes' rule).
  const Level model(nper, pmt, pv, fv, when);
  return two_roots(model, sign_of(pmt), guess, result);
}

namespace {
// Dated flows with each day's flows summed exactly, in order of day: a day
// holds the nonoverlapping parts of its exact sum (Shewchuk's expansion,
// smallest first, zeros left out; most often one double), so that flows
// that cancel on one day leave nothing in the bounds on the terms' sizes,
// which would otherwise keep them at every rate. The days need not be in
// order: they are sorted (xnpv is the same sum in any order), which also
// makes one sign change of the days' sums a proof of at most one root.
struct ByDay {
  // Up to this many nonzero flows (a few kilobytes of stack); more are
  // solved as given.
  static constexpr std::size_t kCapacity = 256;
  double values[kCapacity];
  long long days[kCapacity];
  std::size_t n = 0;
  std::size_t changes = 0;  // sign changes of the days' sums, in order of day

  // False when there are too many flows or a partial sum overflows.
  bool net(const double *v, const long long *d, std::size_t count) {
    n = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (v[i] == 0.0) continue;
      if (n == kCapacity) return false;
      // Insertion by day (the days are most often in order already).
      std::size_t j = n++;
      for (; j > 0 && days[j - 1] > d[i]; --j) {
        values[j] = values[j - 1];
        days[j] = days[j - 1];
      }
      values[j] = v[i];
      days[j] = d[i];
    }
    std::size_t w = 0;  // parts written; never past the flow being read
    changes = 0;
    int last_sign = 0;
    for (std::size_t i = 0; i < n;) {
      const long long day = days[i];
      const std::size_t start = w;
      for (; i < n && days[i] == day; ++i) {
        // Grow the day's expansion [start, w) by values[i].
        double q = values[i];
        std::size_t out = start;
        for (std::size_t k = start; k < w; ++k) {
          const dd::Value s = ddo::two_sum(q, values[k]);
          if (!std::isfinite(s.hi)) return false;
          q = s.hi;
          if (s.lo != 0.0) values[out++] = s.lo;
        }
        if (q != 0.0) values[out++] = q;
        w = out;
      }
      for (std::size_t k = start; k < w; ++k) days[k] = day;
      if (w > start) {
        // The largest part, the last, has the sum's sign.
        const int s = sign_of(values[w - 1]);
        if (last_sign != 0 && s != last_sign) ++changes;
        last_sign = s;
      }
    }
    n = w;
    return true;
  }
};
}  // namespace

namespace {
Solved dated_root(const double *values, const long long *days, std::size_t n, double guess, double *result, bool fast) {
  *result = kNaN;
  if (n < 2) return Solved::kTooFewFlows;
  Signs signs;
  for (std::size_t i = 0; i < n; ++i) signs.add(i, values[i]);
  if (!signs.finite || !std::isfinite(guess)) return Solved::kNotFinite;
  long long first_day = 0;
  long long last_day = 0;
  bool in_order = true;
  bool any = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (days[i] < days[0]) return Solved::kDatesOutOfOrder;
    if (static_cast<std::uint64_t>(days[i]) - static_cast<std::uint64_t>(days[0]) >
        static_cast<std::uint64_t>(kMaxDaySpan)) {
      return Solved::kBadArgument;
    }
    if (i > 0 && days[i] < days[i - 1]) in_order = false;
    if (values[i] != 0.0) {
      if (!any || days[i] < first_day) first_day = days[i];
      if (!any || days[i] > last_day) last_day = days[i];
      any = true;
    }
  }
  if (!signs.positive || !signs.negative) return Solved::kOneSign;
  std::size_t changes = signs.changes;
  bool shared = !in_order;
  for (std::size_t i = 1; i < n && !shared; ++i) shared = days[i] == days[i - 1];
  ByDay by_day;
  if (shared && by_day.net(values, days, n)) {
    values = by_day.values;
    days = by_day.days;
    n = by_day.n;
    // Every flow cancelled: xnpv is 0 at every rate (none to name). The
    // days' sums of one sign: no root.
    if (n == 0 || by_day.changes == 0) return Solved::kNoRoot;
    signs = Signs{};
    for (std::size_t i = 0; i < n; ++i) signs.add(i, values[i]);
    changes = by_day.changes;
    in_order = true;
    first_day = days[0];
    last_day = days[n - 1];
  }
  // Every flow on one day: the present value is their sum at every rate,
  // nonzero (no root) or zero (every rate a root, none to name).
  if (first_day == last_day) return Solved::kNoRoot;
  // Flows a whole number of years apart, up to kTaylorTerms years, are
  // irr's polynomial (summed by year): solved as irr solves it.
  constexpr std::size_t kYears = Polynomial<Flows>::kTaylorTerms;
  bool whole = last_day - first_day <= 365LL * static_cast<long long>(kYears - 1);
  for (std::size_t i = 0; i < n && whole; ++i) whole = values[i] == 0.0 || (days[i] - first_day) % 365 == 0;
  if (whole) {
    double by_year[kYears] = {};
    for (std::size_t i = 0; i < n; ++i) {
      if (values[i] != 0.0) by_year[(days[i] - first_day) / 365] += values[i];
    }
    // Summing flows of one year must not round (or the polynomial is not
    // the dated flows'): only when each year has one nonzero flow.
    std::size_t nonzero = 0;
    for (std::size_t i = 0; i < n; ++i) nonzero += values[i] != 0.0;
    std::size_t years_used = 0;
    for (const double v : by_year) years_used += v != 0.0;
    if (nonzero == years_used) {
      const std::size_t m = static_cast<std::size_t>((last_day - first_day) / 365) + 1;
      Signs yearly;
      for (std::size_t k = 0; k < m; ++k) yearly.add(k, by_year[k]);
      const Polynomial model(Flows{by_year, scale_for(yearly.largest)}, m);
      return nearest_root(model, yearly.changes == 1, sign_of(by_year[0]), guess, result, fast);
    }
  }
  const bool unique = in_order && changes == 1;
  const Dated model(values, days, n, scale_for(signs.largest), first_day, last_day);
  // Laguerre's rule counts sign changes in time order, of each day's sum:
  // only when the days are in order (or sorted by ByDay) is one change a
  // proof of at most one root.
  return nearest_root(model, unique, sign_of(values[signs.first]), guess, result, fast);
}
}  // namespace

Solved xirr(const double *values, const long long *days, std::size_t n, double guess, double *result) noexcept {
  return dated_root(values, days, n, guess, result, true);
}

Solved xirr_by_isolation(const double *values, const long long *days, std::size_t n, double guess,
                         double *result) noexcept {
  return dated_root(values, days, n, guess, result, false);
}

}  // namespace zelkora::finance
