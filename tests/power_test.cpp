// power() is correctly rounded, the same bits on every target: a table of
// bases, exponents and the bits of the result, each computed by MPFR
// (mpfr_pow at 53 bits with a double's exponent range, mpfr_subnormalize for
// subnormal results), as tests/power_mpfr_compare.cpp does on millions of
// seeded pairs where MPFR is at hand. NaN results are expected as the
// default quiet NaN, which power() always returns.
#include "power.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "power_detail.hpp"
#include "splitmix64.hpp"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Case {
  double base;
  double exponent;
  std::uint64_t bits;  // of the correctly rounded result
  const char *what;
};

// The special values of C99 Annex F; results that are doubles or midpoints
// between two (ties to even); results within 2^-51 ulp of a midpoint and
// others that the fast path cannot decide; overflow and underflow edges,
// subnormal results; values of the formulas' range.
constexpr Case kCases[] = {
    {kNaN, 0x0p+0, 0x3ff0000000000000u, "x^0 = 1, even for a NaN"},
    {kNaN, -0x0p+0, 0x3ff0000000000000u, "x^-0 = 1"},
    {0x1p+0, kNaN, 0x3ff0000000000000u, "1^y = 1, even for a NaN"},
    {0x1p+0, -kInf, 0x3ff0000000000000u, "1^-inf = 1"},
    {-0x1p+0, kInf, 0x3ff0000000000000u, "(-1)^inf = 1"},
    {-0x1p+0, -kInf, 0x3ff0000000000000u, "(-1)^-inf = 1"},
    {-0x1.8p+0, 0x1p-1, 0x7ff8000000000000u, "negative base, fractional exponent: NaN"},
    {-0x0.0000000000001p-1022, 0x1.8p+0, 0x7ff8000000000000u, "negative subnormal base, fraction: NaN"},
    {kNaN, 0x1p+0, 0x7ff8000000000000u, "NaN base"},
    {0x1p+1, kNaN, 0x7ff8000000000000u, "NaN exponent"},
    {-0x1p+0, kNaN, 0x7ff8000000000000u, "(-1)^NaN is NaN"},
    {0x0p+0, -0x1p+0, 0x7ff0000000000000u, "+0^-odd = +inf"},
    {-0x0p+0, -0x1p+0, 0xfff0000000000000u, "-0^-odd = -inf"},
    {-0x0p+0, -0x1p+1, 0x7ff0000000000000u, "-0^-even = +inf"},
    {-0x0p+0, -0x1p-1, 0x7ff0000000000000u, "-0^-fraction = +inf"},
    {0x0p+0, -kInf, 0x7ff0000000000000u, "0^-inf = +inf"},
    {-0x0p+0, 0x1.8p+1, 0x8000000000000000u, "-0^odd = -0"},
    {-0x0p+0, 0x1p+1, 0x0000000000000000u, "-0^even = +0"},
    {-0x0p+0, 0x1p-1, 0x0000000000000000u, "-0^fraction = +0"},
    {-0x0p+0, kInf, 0x0000000000000000u, "-0^inf = +0"},
    {-kInf, -0x1.8p+1, 0x8000000000000000u, "-inf^-odd = -0"},
    {-kInf, -0x1p+1, 0x0000000000000000u, "-inf^-even = +0"},
    {-kInf, 0x1.8p+1, 0xfff0000000000000u, "-inf^odd = -inf"},
    {-kInf, 0x1.4p+1, 0x7ff0000000000000u, "-inf^fraction = +inf"},
    {kInf, -0x1p-1, 0x0000000000000000u, "inf^negative = +0"},
    {kInf, 0x0.0000000000001p-1022, 0x7ff0000000000000u, "inf^positive = inf"},
    {0x1.fffffffffffffp-1, -kInf, 0x7ff0000000000000u, "|x| < 1, ^-inf = inf"},
    {-0x1p-1, kInf, 0x0000000000000000u, "|x| < 1, ^inf = +0"},
    {-0x1p+1, -kInf, 0x0000000000000000u, "|x| > 1, ^-inf = +0"},
    {0x1p+1, kInf, 0x7ff0000000000000u, "|x| > 1, ^inf = inf"},
    {-0x1p+1, 0x1p+53, 0x7ff0000000000000u, "negative base, even exponent 2^53: +inf"},
    {-0x1p-1, 0x1.0000000000001p+53, 0x0000000000000000u, "(-0.5)^(2^53 + 2) = +0"},
    {-0x1p+1, -0x1.0ccp+10, 0x8000000000000000u, "negative base, odd exponent, underflow: -0"},
    {-0x1p+1, 0x1.004p+10, 0xfff0000000000000u, "negative base, odd exponent, overflow: -inf"},
    {-0x1p+0, 0x1.fffffffffffffp+52, 0xbff0000000000000u, "(-1)^odd = -1"},
    {0x1.8p+1, 0x1p+1, 0x4022000000000000u, "exact 9"},
    {-0x1p+1, 0x1.8p+1, 0xc020000000000000u, "-8"},
    {0x1.4p+3, 0x1.6p+4, 0x4480f0cf064dd592u, "1e22 exact"},
    {0x1.4p+3, 0x1.7p+4, 0x44b52d02c7e14af6u, "1e23 is a midpoint: ties to even"},
    {0x1.4p+3, -0x1p+0, 0x3fb999999999999au, "0.1"},
    {0x1.ffffffcp+26, 0x1p+1, 0x434ffffff8000000u, "(2^27 - 1)^2, a midpoint"},
    {0x1.0000002p+27, 0x1p+1, 0x4350000004000000u, "(2^27 + 1)^2, a quarter past"},
    {0x1.ffffcp+17, 0x1.8p+1, 0x434ffff400018000u, "(2^18 - 1)^3, a midpoint"},
    {-0x1.ffffcp+17, 0x1.8p+1, 0xc34ffff400018000u, "(-(2^18 - 1))^3, a negative midpoint"},
    {0x1.fffffap+23, 0x1p+1, 0x42efffff40000120u, "an exact square"},
    {0x1.fffffc000001p+53, 0x1p-1, 0x419fffffdffffff8u, "sqrt of (2^27 - 1)^2"},
    {0x1.2p+3, 0x1.8p+0, 0x403b000000000000u, "9^1.5 = 27"},
    {0x1.44p+6, 0x1p-2, 0x4008000000000000u, "81^0.25 = 3"},
    {0x1.44p+6, 0x1.8p-1, 0x403b000000000000u, "81^0.75 = 27"},
    {0x1.ffffffcp+26, 0x1.4p+1, 0x4426a09e5f6d0a4du, "not exact, 2.5 power"},
    {0x1p+3, 0x1.5555555555555p-2, 0x4000000000000000u, "8^(nearest 1/3): just under 2"},
    {0x1p+2, 0x1p-1, 0x4000000000000000u, "exact 2"},
    {0x0.0000000000001p-1022, 0x1p-1, 0x1e60000000000000u, "sqrt of the least subnormal"},
    {0x1p+1, -0x1.0c8p+10, 0x0000000000000001u, "least subnormal"},
    {0x1p+1, -0x1.0ccp+10, 0x0000000000000000u, "2^-1075: a midpoint, to 0 (even)"},
    {0x1p-1, 0x1.0ccp+10, 0x0000000000000000u, "0.5^1075 = 2^-1075: 0"},
    {0x1p-537, 0x1p+1, 0x0000000000000001u, "2^-1074 exact"},
    {0x1.8p-537, 0x1p+1, 0x0000000000000002u, "1.5^2 2^-1074 = 2.25 ulps: 2 ulps"},
    {0x1.4p-537, 0x1p+1, 0x0000000000000002u, "1.25^2 2^-1074 = 1.5625 ulps: 2"},
    {0x1.cp-538, 0x1p+1, 0x0000000000000001u, "0.875^2 2^-1074 = 0.765625: 1 ulp"},
    {0x1.6a09e667f3bcdp-538, 0x1p+1, 0x0000000000000001u, "just over half an ulp: 1 ulp"},
    {0x1.6a09e667f3bccp-538, 0x1p+1, 0x0000000000000000u, "just under half an ulp: 0"},
    {0x1.8p+1, -0x1.52p+9, 0x0000000000000006u, "3^-676 subnormal"},
    {0x1p+1, 0x1.ff8p+9, 0x7fe0000000000000u, "2^1023"},
    {0x1p+1, 0x1p+10, 0x7ff0000000000000u, "2^1024 overflows"},
    {0x1p+4, 0x1.ff8p+7, 0x7fe0000000000000u, "2^1023 exactly via a fraction"},
    {0x1.fffffffffffffp-1, -0x1p+0, 0x3ff0000000000001u, "1/(1 - 2^-53): 2^-54 ulp above a midpoint"},
    {0x1.0000000000001p+0, 0x1p-1, 0x3ff0000000000000u, "sqrt(1 + 2^-52)"},
    {0x1.fffffffffffffp-1, 0x1p-1, 0x3fefffffffffffffu, "sqrt(1 - 2^-53)"},
    {0x1.fffffffffffffp-1, 0x1.8p+0, 0x3fefffffffffffffu, "(1 - 2^-53)^1.5"},
    {0x1.0000000000001p+0, 0x1.8p+0, 0x3ff0000000000002u, "(1 + 2^-52)^1.5"},
    {0x1.fffffffffffffp-1, 0x1.4p+1, 0x3feffffffffffffeu, "(1 - 2^-53)^2.5"},
    {0x1.fffffffffffffp-1, -0x1.8p+1, 0x3ff0000000000002u, "(1 - 2^-53)^-3"},
    {0x1.0000000000001p+0, 0x1.4p+1, 0x3ff0000000000003u, "(1 + 2^-52)^2.5"},
    {0x1.7254afa18e1dep+20, -0x1.98p+5, 0x00000000072123efu, "subnormal, near a midpoint"},
    {0x1.43d500b62db91p+50, -0x1.44dbd9f772e01p+4, 0x000f41642b4507e9u,
     "subnormal: rounding to 53 bits first would round twice"},
    {0x1.0dc5fe50cf5acp+11, -0x1.84p+6, 0x0000000000000001u, "the least subnormal, rounded up"},
    {0x1.3c33938c3e9e2p+39, -0x1.ap+4, 0x0010e2ed93f99a87u, "just over the least normal"},
    {0x1.fffffffffffffp+1023, 0x1p+0, 0x7fefffffffffffffu, "the greatest double"},
    {0x1.fffffffffffffp+511, 0x1p+1, 0x7feffffffffffffeu, "overflows"},
    {0x1.6a09e667f3bccp+511, 0x1p+1, 0x7fdffffffffffffeu, "just under 2^1024"},
    {0x1.5bf0a8b145769p+1, 0x1.62e42fefa39efp+9, 0x7feffffffffffdd6u, "e^709.78... just under overflow"},
    {0x1.5bf0a8b145769p+1, 0x1.62e42fefa39fp+9, 0x7ff0000000000000u, "e^709.78..., overflows"},
    {0x1.5bf0a8b145769p+1, -0x1.6232bdd7abcd2p+9, 0x0010000000000125u, "e^-708.39: near the least normal"},
    {0x1.5bf0a8b145769p+1, -0x1.74385446d71c3p+9, 0x0000000000000001u, "e^-745.13: the least subnormal"},
    {0x1.5bf0a8b145769p+1, -0x1.744p+9, 0x0000000000000001u, "e^-745.14: 0"},
    {0x1.4p+3, -0x1.4p+8, 0x00000000000007e8u, "1e-320, subnormal"},
    {0x1.4p+3, -0x1.438p+8, 0x0000000000000001u, "subnormal, few bits"},
    {0x1.999999999999ap-4, 0x1.34p+8, 0x000730d67819e8f5u, "1e-308-ish"},
    {0x1.0cccccccccccdp+0, 0x1.4p+3, 0x3ffa0ff3cfea3a53u, "1.05^10"},
    {0x1.0111111111111p+0, 0x1.68p+8, 0x4011def85d8e2f4du, "a monthly rate over 360 months"},
    {0x1.0cccccccccccdp+0, -0x1.4p+3, 0x3fe3a52d68513b87u, "1.05^-10"},
    {0x1.11eb851eb851fp+0, 0x1p-1, 0x3ff08cef72c9a206u, "1.07^0.5"},
    {0x1.000010c6f7a0bp+0, 0x1.f4p+9, 0x3ff00419199587deu, "(1 + 1e-6)^1000"},
    {0x1.8p+0, -0x1.f4p+9, 0x1b606bdc6f923b3bu, "1.5^-1000"},
    {0x1.8p+0, 0x1.f4p+9, 0x647f2dd011353699u, "1.5^1000"},
    {0x1.e666666666666p-1, 0x1.dp+4, 0x3fcceb74afc897edu, "0.95^29"},
    {0x1.0000000000001p+0, 0x1p+62, 0x7ff0000000000000u, "(1 + 2^-52)^(2^62)"},
    {0x1.fffffffffffffp-1, -0x1p+62, 0x6e19476504ba85f9u, "(1 - 2^-53)^-(2^62)"},
};

using zelkora::power_detail::KernelKind;

// The kernels this processor runs: Dekker's product always, the fused
// multiply-add where it has one.
std::vector<KernelKind> kernels() {
  std::vector<KernelKind> kinds{KernelKind::kPlain};
  if (zelkora::power_detail::kernel_available(KernelKind::kFma)) kinds.push_back(KernelKind::kFma);
  return kinds;
}

const char *name_of(KernelKind kind) { return kind == KernelKind::kFma ? "fma kernel" : "plain kernel"; }

TEST(Power, CorrectlyRoundedOnTheTable) {
  for (const KernelKind kind : kernels()) {
    const auto &kernel = zelkora::power_detail::kernel_of(kind);
    for (const Case &c : kCases) {
      const std::uint64_t got = std::bit_cast<std::uint64_t>(kernel.power(c.base, c.exponent, nullptr));
      EXPECT_EQ(got, c.bits) << name_of(kind) << ", " << c.what << ": power(" << std::hexfloat << c.base << ", "
                             << c.exponent << ") = " << std::bit_cast<double>(got) << ", expected "
                             << std::bit_cast<double>(c.bits);
    }
  }
  for (const Case &c : kCases) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(zelkora::power(c.base, c.exponent)), c.bits) << c.what;
  }
}

// natural_log, correctly rounded (mpfr_log at 53 bits): the special values,
// the ends of the range, bases near 1, and ln(1 + s 2^-52) for s = 6, 20,
// 120 (and below 1), which lie within 2^-99 of a midpoint (s^2 2^-105 is
// half an ulp and more) and so need the 256-bit logarithm.
struct LogCase {
  double x;
  std::uint64_t bits;
  const char *what;
};

constexpr LogCase kLogCases[] = {
    {0x1p+0, 0x0000000000000000u, "ln 1 = +0"},
    {0x0p+0, 0xfff0000000000000u, "ln 0 = -inf"},
    {-0x0p+0, 0xfff0000000000000u, "ln -0 = -inf"},
    {kInf, 0x7ff0000000000000u, "ln inf = inf"},
    {-0x1p+0, 0x7ff8000000000000u, "ln of a negative: NaN"},
    {-kInf, 0x7ff8000000000000u, "ln -inf: NaN"},
    {kNaN, 0x7ff8000000000000u, "ln NaN: NaN"},
    {0x1.0000000000001p+0, 0x3cafffffffffffffu, "ln(1 + 2^-52)"},
    {0x1.fffffffffffffp-1, 0xbca0000000000000u, "ln(1 - 2^-53)"},
    {0x0.0000000000001p-1022, 0xc0874385446d71c3u, "the least subnormal"},
    {0x0.fffffffffffffp-1022, 0xc086232bdd7abcd2u, "the greatest subnormal"},
    {0x1.fffffffffffffp+1023, 0x40862e42fefa39efu, "the greatest double"},
    {0x1.5bf0a8b145769p+1, 0x3ff0000000000000u, "ln e"},
    {0x1.4p+3, 0x40026bb1bbb55516u, "ln 10"},
    {0x1.0cccccccccccdp+0, 0x3fa8fb063ef2c7f0u, "ln 1.05"},
    {0x1.0111111111111p+0, 0x3f7107fd59addc7au, "a monthly rate"},
    {0x1.000010c6f7a0bp+0, 0x3eb0c6f713f33a1du, "ln(1 + 1e-6)"},
    {0x1p-1, 0xbfe62e42fefa39efu, "ln 0.5"},
    {0x1.6a09e667f3bcdp+0, 0x3fd62e42fefa39f0u, "ln of sqrt 2 rounded up"},
    {0x1.6a09e667f3bccp-1, 0xbfd62e42fefa39f1u, "ln of sqrt 2 / 2 rounded down"},
    {0x1.8p+1, 0x3ff193ea7aad030bu, "ln 3"},
    {0x1.0000000000006p+0, 0x3cd7fffffffffffcu, "ln(1 + 6 2^-52), near a midpoint"},
    {0x1.0000000000014p+0, 0x3cf3fffffffffff4u, "ln(1 + 20 2^-52), near a midpoint"},
    {0x1.0000000000078p+0, 0x3d1dffffffffff90u, "ln(1 + 120 2^-52), near a midpoint"},
    {0x1.ffffffffffff4p-1, 0xbcd8000000000005u, "ln(1 - 6 2^-53), near a midpoint"},
    {0x1.fffffffffffd8p-1, 0xbcf400000000000du, "ln(1 - 20 2^-53), near a midpoint"},
};

TEST(NaturalLog, CorrectlyRoundedOnTheTable) {
  for (const KernelKind kind : kernels()) {
    const auto &kernel = zelkora::power_detail::kernel_of(kind);
    for (const LogCase &c : kLogCases) {
      const std::uint64_t got = std::bit_cast<std::uint64_t>(kernel.natural_log(c.x));
      EXPECT_EQ(got, c.bits) << name_of(kind) << ", " << c.what << ": natural_log(" << std::hexfloat << c.x
                             << ") = " << std::bit_cast<double>(got) << ", expected " << std::bit_cast<double>(c.bits);
    }
  }
  for (const LogCase &c : kLogCases) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(zelkora::natural_log(c.x)), c.bits) << c.what;
  }
}

// Seeded pairs for the comparisons below.
using Random = zelkora::test::SplitMix64;

// Finance pairs (1 + r, r up to 0.5, |y| <= 1000), any bit patterns, and
// bases within a few ulps of 1 or of an exact case with small exponents.
std::vector<std::pair<double, double>> seeded_pairs(std::size_t count) {
  Random rng{20261218};
  std::vector<std::pair<double, double>> pairs;
  for (std::size_t i = 0; i < count; ++i) {
    switch (i % 4) {
      case 0:
        pairs.emplace_back(1.0 + (0.5 * rng.unit() * rng.unit()), (rng.unit() * 2000.0) - 1000.0);
        break;
      case 1:
        pairs.emplace_back(std::bit_cast<double>(rng.next()), std::bit_cast<double>(rng.next()));
        break;
      case 2:
        pairs.emplace_back(std::bit_cast<double>(std::bit_cast<std::uint64_t>(1.0) + (rng.next() % 64) - 32),
                           static_cast<double>(static_cast<int>(rng.next() % 4001) - 2000) / 4);
        break;
      default: {
        const double a = static_cast<double>((rng.next() >> 37) | 1u);
        pairs.emplace_back(std::bit_cast<double>(std::bit_cast<std::uint64_t>(a * a) + (rng.next() % 3) - 1),
                           0.5 * static_cast<double>(1 + (rng.next() % 8)));
        break;
      }
    }
  }
  return pairs;
}

// Both kernels give the same bits: the fused multiply-add's products are
// Dekker's, and every result is correctly rounded either way.
TEST(PowerKernels, SameBitsOnSeededPairs) {
  if (kernels().size() < 2) GTEST_SKIP() << "this processor has no fused multiply-add";
  const auto &plain = zelkora::power_detail::kernel_of(KernelKind::kPlain);
  const auto &fused = zelkora::power_detail::kernel_of(KernelKind::kFma);
  int differences = 0;
  for (const auto &[x, y] : seeded_pairs(200000)) {
    const double a = plain.power(x, y, nullptr);
    const double b = fused.power(x, y, nullptr);
    const double la = plain.natural_log(x);
    const double lb = fused.natural_log(x);
    if (std::bit_cast<std::uint64_t>(a) != std::bit_cast<std::uint64_t>(b) ||
        std::bit_cast<std::uint64_t>(la) != std::bit_cast<std::uint64_t>(lb)) {
      if (++differences <= 10) {
        ADD_FAILURE() << std::hexfloat << "x = " << x << ", y = " << y << ": plain " << a << " / " << la << ", fused "
                      << b << " / " << lb;
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

// The accurate path alone agrees with the fast path wherever that decides
// (its rounding test is proven), on seeded finance and in-range pairs: a
// shortened series or a wrong constant in the accurate path shows here. With
// its guard widened it hands every pair to the 256-bit step, to the 512-bit
// one, and further to the 1024-bit one, which must agree too.
TEST(AccuratePath, AgreesWithTheFastPathAtEveryWidth) {
  using zelkora::power_detail::accurate_power_alone;
  struct Width {
    int extra_guard;
    int width;
    std::size_t pairs;
  };
  constexpr Width kWidths[] = {{0, 128, 6000}, {100, 256, 6000}, {300, 512, 600}, {470, 1024, 120}};
  for (const Width &w : kWidths) {
    std::size_t checked = 0;
    for (const auto &[x, y] : seeded_pairs(8 * w.pairs)) {
      if (!(x > 0.0) || x == 1.0 || std::isinf(x) || y == 0.0 || !std::isfinite(y)) continue;
      const double want = zelkora::power(x, y);
      if (want == 0.0 || std::isinf(want) || zelkora::power_path(x, y) != zelkora::PowerPath::kFast) {
        continue;
      }
      int width = 0;
      const double got = accurate_power_alone(x, y, w.extra_guard, &width);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
          << std::hexfloat << "x = " << x << ", y = " << y << ", width " << w.width;
      EXPECT_EQ(width, w.width) << std::hexfloat << "x = " << x << ", y = " << y;
      if (++checked == w.pairs) break;
    }
    EXPECT_EQ(checked, w.pairs);
  }
}

// The 128- and 256-bit values lie within their stated errors of the wider
// ones: E within 2^guard units of its last bit, ln x within 2^11 (a
// shortened series or a coarser constant shows here, though it may round
// every pair alike).
TEST(AccuratePath, WithinItsBoundOfTheWiderOne) {
  std::size_t checked = 0;
  for (const auto &[x, y] : seeded_pairs(4000)) {
    if (!(x > 0.0) || x == 1.0 || std::isinf(x) || y == 0.0 || !std::isfinite(y)) continue;
    const double p = zelkora::power(x, y);
    if (p == 0.0 || std::isinf(p)) continue;
    const auto errors = zelkora::power_detail::accurate_errors(x, y);
    EXPECT_LT(errors.exp_units, std::ldexp(1.0, errors.guard)) << std::hexfloat << "x = " << x << ", y = " << y;
    EXPECT_LT(errors.log_units, 0x1p11) << std::hexfloat << "x = " << x;
    EXPECT_LT(errors.exp_units_128, std::ldexp(1.0, errors.guard)) << std::hexfloat << "x = " << x << ", y = " << y;
    EXPECT_LT(errors.log_units_128, 0x1p11) << std::hexfloat << "x = " << x;
    ++checked;
  }
  EXPECT_GT(checked, 1000u);
}

// Identities whose sides the 256-bit series truncate differently: a series
// cut short, at any width, breaks them (exp(2r) needs more terms than
// exp(r), ln(x^2) than ln x).
TEST(AccuratePath, SeriesKeepTheirIdentities) {
  Random rng{7};
  for (int i = 0; i < 200; ++i) {
    const auto j = static_cast<std::int64_t>(rng.next() % 730000000u) * (i % 2 == 0 ? 1 : -1);  // |r| < 0.17
    EXPECT_LT(zelkora::power_detail::exp_identity_units(j), 0x1p10) << "r = " << j << " 2^-32";
    const double x = std::ldexp(static_cast<double>((rng.next() >> 38) | (std::uint64_t{1} << 25)),
                                static_cast<int>(rng.next() % 200) - 100);  // 26 bits: x^2 exact
    EXPECT_LT(zelkora::power_detail::log_identity_units(x), 0x1p13) << std::hexfloat << "x = " << x;
  }
}

// (1 - 2^-53)^-1 = 1 + 2^-53 + 2^-106 + ...: 2^22 units of 2^-128 and 2^150
// of 2^-256 above a midpoint. The guard for |y| < 2 is 2^14 units; widened by
// 7 bits (2^21) the 128-bit step still decides, by 8 (2^22) it must hand
// over; the 256-bit step likewise at 135 and 136.
TEST(AccuratePath, HandsOverExactlyWhenAMidpointIsWithinItsGuard) {
  using zelkora::power_detail::accurate_power_alone;
  constexpr struct {
    int extra_guard;
    int width;
  } kCasesByGuard[] = {{0, 128}, {7, 128}, {8, 256}, {135, 256}, {136, 512}};
  for (const auto &c : kCasesByGuard) {
    int width = 0;
    const double got = accurate_power_alone(0x1.fffffffffffffp-1, -1.0, c.extra_guard, &width);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got), 0x3ff0000000000001u) << c.extra_guard;
    EXPECT_EQ(width, c.width) << c.extra_guard;
  }
}

// power_array gives power's bits element by element, in place too: on the
// table, and on seeded pairs (where the processor has AVX2, four at a
// time, the rare lanes finished by the scalar power), lengths not a
// multiple of four included.
TEST(PowerArray, SameBitsAsThePower) {
  std::vector<double> base;
  std::vector<double> exponent;
  for (const Case &c : kCases) {
    base.push_back(c.base);
    exponent.push_back(c.exponent);
  }
  for (const auto &[x, y] : seeded_pairs(100003)) {
    base.push_back(x);
    exponent.push_back(y);
  }
  // Finance pairs in a row, so that whole groups of four take the fast path.
  Random rng{3};
  for (int i = 0; i < 100000; ++i) {
    base.push_back(1.0 + (1e-6 * std::pow(5e5, rng.unit())));
    exponent.push_back((rng.unit() * 2000.0) - 1000.0);
  }
  std::vector<double> result(base.size());
  zelkora::power_array(base.data(), exponent.data(), result.data(), base.size());
  std::vector<double> in_place = base;
  zelkora::power_array(in_place.data(), exponent.data(), in_place.data(), base.size());
  std::size_t differences = 0;
  for (std::size_t i = 0; i < base.size(); ++i) {
    const std::uint64_t want = std::bit_cast<std::uint64_t>(zelkora::power(base[i], exponent[i]));
    if (std::bit_cast<std::uint64_t>(result[i]) != want || std::bit_cast<std::uint64_t>(in_place[i]) != want) {
      if (++differences <= 10) {
        ADD_FAILURE() << std::hexfloat << "power_array at " << i << ": x = " << base[i] << ", y = " << exponent[i]
                      << ": " << result[i] << " / " << in_place[i] << ", power " << std::bit_cast<double>(want);
      }
    }
  }
  EXPECT_EQ(differences, 0u);
}

}  // namespace
