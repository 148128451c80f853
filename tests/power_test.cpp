// The bundled pow that Windows uses gives the same bits on every target: a
// digest of its results over seeded inputs from the formulas' range equals
// the one recorded on x86-64 Linux, and it equals glibc's pow (2.28 and
// later) where glibc runs the variant without fused multiply-adds (32-bit
// ARM; x86-64 with the FMA variant turned off, as ctest does through
// GLIBC_TUNABLES).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "power.hpp"
#include "zelkora_musl_pow.h"

namespace {

std::uint64_t bits(double value) {
  std::uint64_t b = 0;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

// Bases 1 + rate and exponents of the sizes that periods, years and
// compounding give, with whole and fractional exponents alike.
template <typename Visit>
void for_each_case(Visit visit) {
  std::mt19937_64 rng(20261218);
  std::uniform_real_distribution<double> rate(-0.5, 1.5);
  std::uniform_real_distribution<double> tiny_rate(-1e-6, 1e-6);
  std::uniform_real_distribution<double> exponent(-2000.0, 2000.0);
  std::uniform_real_distribution<double> huge_exponent(-1e9, 1e9);
  for (int i = 0; i < 200000; ++i) {
    const double base = 1.0 + (i % 4 == 3 ? tiny_rate(rng) : rate(rng));
    double e = i % 4 == 3 ? huge_exponent(rng) : exponent(rng);
    if (i % 3 == 0) e = std::floor(e);
    visit(base, e);
  }
}

#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28)) && !defined(__FP_FAST_FMA)
TEST(Power, EqualsGlibcPowWithoutFusedMultiplyAdd) {
  long differ = 0;
  for_each_case([&](double x, double y) {
    if (bits(zelkora_musl_pow(x, y)) != bits(std::pow(x, y))) {
      if (++differ <= 5) ADD_FAILURE() << "pow(" << x << ", " << y << ")";
    }
  });
  EXPECT_EQ(differ, 0);
}
#endif

TEST(Power, BundledPowGivesTheSameBitsAsOnX8664Linux) {
  std::uint64_t digest = 14695981039346656037ull;  // FNV-1a over the results' bits
  for_each_case([&](double x, double y) {
    digest = (digest ^ bits(zelkora_musl_pow(x, y))) * 1099511628211ull;
  });
  EXPECT_EQ(digest, 6507894509660805124ull);  // recorded on x86-64 Linux
}

// Special cases the formulas meet: a negative base with a fraction gives a
// NaN, a zero rate gives 1, overflow gives infinity.
TEST(Power, EdgeValues) {
  using zelkora::formulas::power;
  EXPECT_TRUE(std::isnan(power(-1.5, 0.5)));
  EXPECT_EQ(power(1.0, 1e300), 1.0);
  EXPECT_EQ(power(1.05, 0.0), 1.0);
  EXPECT_EQ(power(2.0, 1024.0), HUGE_VAL);
  EXPECT_EQ(power(2.0, -1080.0), 0.0);
  EXPECT_EQ(power(-2.0, 3.0), -8.0);
  EXPECT_EQ(power(0.0, -1.0), HUGE_VAL);
}

}  // namespace
