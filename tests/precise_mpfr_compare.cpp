// Compares precise/elementary.hpp's double-double exp, expm1, log and log1p
// with MPFR at 300 bits on seeded arguments, and fails when a relative error
// reaches the bound the header states for it; prints the largest error met
// for each. Both forms (plain products and, where the processor has it, the
// fused multiply-add) are checked, and must give the same bits.
//
//   zelkora_precise_mpfr N SEED   # N arguments a function and a form
//
// It shares nothing with elementary.hpp but its headers.
#include <gmp.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "elementary.hpp"
#include "splitmix64.hpp"

namespace {

using zelkora::dd::Value;

// The bounds the header states (log2 of the relative error).
constexpr double kExpBound = -104.1;
constexpr double kExpm1Bound = -101.3;
// Serves both log and log1p in the table of cases. As a log2, -101.9 asks for a relative error
// below 2^-101.9.
constexpr double kLogBound = -101.9;

// The bool picks the form at compile time; these wrappers give each instance the plain function
// pointer type that Case holds.
Value exp_plain(Value x) { return zelkora::dd::exp<false>(x); }
Value expm1_plain(Value x) { return zelkora::dd::expm1<false>(x); }
Value log_plain(Value x) { return zelkora::dd::log<false>(x); }
Value log1p_plain(Value x) { return zelkora::dd::log1p<false>(x); }

#if defined(__x86_64__)
// Lets the compiler emit FMA instructions in the marked functions alone, so the rest of the
// program still runs on an x86-64 processor without them.
#define FMA_TARGET __attribute__((target("fma")))
bool have_fma() { return __builtin_cpu_supports("fma") != 0; }
#else
#define FMA_TARGET
bool have_fma() { return true; }
#endif
// Call the fused wrappers only after have_fma() has returned true: on x86-64 without FMA they may
// stop the program with an illegal instruction.
FMA_TARGET Value exp_fused(Value x) { return zelkora::dd::exp<true>(x); }
FMA_TARGET Value expm1_fused(Value x) { return zelkora::dd::expm1<true>(x); }
FMA_TARGET Value log_fused(Value x) { return zelkora::dd::log<true>(x); }
FMA_TARGET Value log1p_fused(Value x) { return zelkora::dd::log1p<true>(x); }

double from_bits(std::uint64_t b) {
  double v = 0;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

// Unlike ==, comparing bytes tells 0.0 from -0.0 and accepts two NaNs with the same bits.
bool same_bits(Value a, Value b) { return std::memcmp(&a.hi, &b.hi, 8) == 0 && std::memcmp(&a.lo, &b.lo, 8) == 0; }

// A double-double with the given high part and a random low part within
// half its ulp.
Value with_low_part(double hi, zelkora::test::SplitMix64 &g) {
  // The gap to the next double above |hi|, 2^-52 for hi = 1. With unit = 0.75 the low part is then
  // 0.25 * 2^-52 = 2^-54.
  const double ulp = std::nextafter(std::fabs(hi), INFINITY) - std::fabs(hi);
  const double unit = static_cast<double>(g.next() >> 11) * 0x1p-53;  // [0, 1)
  const double lo = (unit - 0.5) * ulp;                               // |lo| < ulp / 2
  // No nonzero double is below 2^-1074 in magnitude, so this only turns a -0.0 into 0.0, as when a
  // subnormal hi makes the product underflow.
  return {hi, std::fabs(lo) < 0x1p-1074 ? 0.0 : lo};
}

// 2^u for u uniform in [low, high), signed at random when asked.
double log_uniform(zelkora::test::SplitMix64 &g, double low, double high, bool any_sign) {
  const double unit = static_cast<double>(g.next() >> 11) * 0x1p-53;
  const double v = std::exp2(low + ((high - low) * unit));
  // The sign takes a second draw, made only when any_sign is set.
  return any_sign && (g.next() & 1u) != 0 ? -v : v;
}

enum class Function { kExp, kExpm1, kLog, kLog1p };

struct Case {
  const char *name;
  Function function;
  Value (*plain)(Value);
  Value (*fused)(Value);
  double bound;
};

Value argument(Function f, zelkora::test::SplitMix64 &g) {
  // Kind 0 goes to the hard region of each function, near zero or near log's root at 1; the other
  // kinds spread over the wide range.
  const std::uint64_t kind = g.next() % 4;
  switch (f) {
    case Function::kExp:
      if (kind == 0) return with_low_part(log_uniform(g, -80, 0, true), g);
      // Spans [-670, 709.7). e^709.7 is still finite, and e^-670 is about 2^-967, so an error at
      // the bound, near 2^-1071, is still above the smallest subnormal.
      return with_low_part(-670.0 + (1379.7 * (static_cast<double>(g.next() >> 11) * 0x1p-53)), g);
    case Function::kExpm1:
      if (kind == 0) return with_low_part(-0.4 + (0.8 * (static_cast<double>(g.next() >> 11) * 0x1p-53)), g);
      // 2^9.47 is about 709.2, just short of where expm1 overflows.
      return with_low_part(log_uniform(g, -950, 9.47, true), g);
    case Function::kLog:
      // An offset smaller than 2^-54 is rounded away, leaving hi = 1, and the low part alone then
      // sets the argument apart from 1.
      if (kind == 0) return with_low_part(1.0 + log_uniform(g, -100, -1, true), g);
      if (kind == 1) return with_low_part(log_uniform(g, -1, 1, false), g);
      {
        // The mask clears the sign and the lowest exponent bit, so the exponent field is at most
        // 2046 and v is never negative, infinite or NaN.
        const double v = from_bits(g.next() & 0x7FEFFFFFFFFFFFFFu);
        return with_low_part(v == 0.0 ? 1.0 : v, g);
      }
    case Function::kLog1p:
      if (kind == 0) return with_low_part(-1.0 + log_uniform(g, -100, -1, false), g);
      // The factor 0.99 keeps negative arguments above -1, the edge of log1p's domain.
      if (kind == 1) return with_low_part(log_uniform(g, -950, 0, true) * 0.99, g);
      return with_low_part(log_uniform(g, -20, 1000, false), g);
  }
  return {0.0, 0.0};
}

// log2 of |got - f(x)| / |f(x)|, f in MPFR at 300 bits.
double relative_error_log2(Function f, Value x, Value got) {
  mpfr_t a, r, d;
  mpfr_inits2(300, a, r, d, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_d(a, x.hi, MPFR_RNDN);
  // Exact at 300 bits, since an argument's two parts span only about 106.
  mpfr_add_d(a, a, x.lo, MPFR_RNDN);
  switch (f) {
    case Function::kExp:
      mpfr_exp(r, a, MPFR_RNDN);
      break;
    case Function::kExpm1:
      mpfr_expm1(r, a, MPFR_RNDN);
      break;
    case Function::kLog:
      mpfr_log(r, a, MPFR_RNDN);
      break;
    case Function::kLog1p:
      mpfr_log1p(r, a, MPFR_RNDN);
      break;
  }
  mpfr_set_d(d, got.hi, MPFR_RNDN);
  mpfr_add_d(d, d, got.lo, MPFR_RNDN);
  mpfr_sub(d, d, r, MPFR_RNDN);
  double result = -1000.0;
  // An exact result keeps -1000, which avoids taking the log2 of zero.
  if (!mpfr_zero_p(d)) {
    mpfr_div(d, d, r, MPFR_RNDN);
    mpfr_abs(d, d, MPFR_RNDN);
    long e = 0;
    // Splits d into m in [0.5, 1) and a power of two: d = 2^-105 gives m = 0.5 and e = -104, so
    // the result is -1 - 104 = -105.
    const double m = mpfr_get_d_2exp(&e, d, MPFR_RNDU);
    result = std::log2(m) + static_cast<double>(e);
  }
  mpfr_clears(a, r, d, static_cast<mpfr_ptr>(nullptr));
  return result;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s N SEED\n", argv[0]);
    return 2;
  }
  const long long n = std::atoll(argv[1]);
  const std::uint64_t seed = std::strtoull(argv[2], nullptr, 10);
  const bool fma = have_fma();
  const Case cases[] = {
      {"exp", Function::kExp, exp_plain, exp_fused, kExpBound},
      {"expm1", Function::kExpm1, expm1_plain, expm1_fused, kExpm1Bound},
      {"log", Function::kLog, log_plain, log_fused, kLogBound},
      {"log1p", Function::kLog1p, log1p_plain, log1p_fused, kLogBound},
  };
  int failures = 0;
  for (const Case &c : cases) {
    // Reseeding for each function makes its arguments depend on SEED alone, not on the cases
    // before it.
    zelkora::test::SplitMix64 g(seed);
    double worst = -1000.0;
    Value worst_x{0.0, 0.0};
    long long differ = 0;
    for (long long i = 0; i < n; ++i) {
      const Value x = argument(c.function, g);
      const Value got = c.plain(x);
      // The error is measured on the plain result only; equal bits carry it over to the fused
      // form. The test of fma must come first, as it guards the call.
      if (fma && !same_bits(got, c.fused(x))) ++differ;
      const double e = relative_error_log2(c.function, x, got);
      if (e > worst) {
        worst = e;
        worst_x = x;
      }
    }
    const bool ok = worst < c.bound && differ == 0;
    // %a prints the worst argument in hexadecimal, without rounding, so it can be fed back
    // exactly.
    std::printf("%-6s checked %lld, largest relative error 2^%.2f (bound 2^%.1f) at %a + %a, fused differ %lld%s\n",
                c.name, n, worst, c.bound, worst_x.hi, worst_x.lo, differ, ok ? "" : "  FAILED");
    if (!ok) ++failures;
  }

  // The special values the header lists.
  constexpr double kInf = INFINITY;
  struct Special {
    Value (*f)(Value);
    Value x;
    double hi;
  };
  // e^-746 is about 2^-1076, which rounds to 0, and e^710 is past the largest double.
  const Special specials[] = {
      {exp_plain, {0.0, 0.0}, 1.0},       {exp_plain, {-746.0, 0.0}, 0.0},   {exp_plain, {710.0, 0.0}, kInf},
      {exp_plain, {-kInf, 0.0}, 0.0},     {exp_plain, {kInf, 0.0}, kInf},    {expm1_plain, {0.0, 0.0}, 0.0},
      {expm1_plain, {-746.0, 0.0}, -1.0}, {expm1_plain, {710.0, 0.0}, kInf}, {log_plain, {1.0, 0.0}, 0.0},
      {log_plain, {0.0, 0.0}, -kInf},     {log_plain, {kInf, 0.0}, kInf},    {log1p_plain, {0.0, 0.0}, 0.0},
      {log1p_plain, {-1.0, 0.0}, -kInf},  {log1p_plain, {kInf, 0.0}, kInf},
  };
  for (const Special &s : specials) {
    const Value got = s.f(s.x);
    // Compared by value, so a zero of either sign passes in both parts.
    if (got.hi != s.hi || got.lo != 0.0) {
      std::printf("special value wrong at %a: %a + %a, not %a\n", s.x.hi, got.hi, got.lo, s.hi);
      ++failures;
    }
  }
  const Value nans[] = {log_plain({-1.0, 0.0}),  log1p_plain({-2.0, 0.0}), exp_plain({NAN, 0.0}),
                        expm1_plain({NAN, 0.0}), log_plain({NAN, 0.0}),    log1p_plain({NAN, 0.0})};
  for (const Value &v : nans) {
    // Only a NaN differs from itself; the low part is not looked at.
    if (v.hi == v.hi) {
      std::printf("NaN expected, got %a\n", v.hi);
      ++failures;
    }
  }
  // Releases the constants MPFR keeps between calls, so that a leak checker does not report them.
  mpfr_free_cache();
  return failures == 0 ? 0 : 1;
}
