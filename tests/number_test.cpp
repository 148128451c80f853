// Number reading and writing against the C library's strtod and printf in
// the C locale, on hand-picked and seeded random texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "number_format.hpp"
#include "number_parse.hpp"

namespace zelkora {
namespace {

// Same bits, so that the signs of zeros and the exact values are compared.
void expect_same_double(double actual, double expected, const std::string &text) {
  std::uint64_t a = 0;
  std::uint64_t e = 0;
  std::memcpy(&a, &actual, sizeof a);
  std::memcpy(&e, &expected, sizeof e);
  EXPECT_EQ(a, e) << "for \"" << text << "\": " << actual << " against " << expected;
}

// strtod's value, and +0 where it converts nothing, as the C standard has it
// (MinGW-w64's strtod keeps the sign of a bare "-" or "-.").
double strtod_value(const char *text) {
  char *end = nullptr;
  const double value = std::strtod(text, &end);
  return end == text ? 0.0 : value;
}

void expect_parses_as_strtod(const std::string &text) {
  expect_same_double(parse_number(text.c_str()), strtod_value(text.c_str()), text);
}

class ParseLikeStrtod : public ::testing::TestWithParam<const char *> {};

TEST_P(ParseLikeStrtod, SameValue) {
  expect_parses_as_strtod(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ParseLikeStrtod,
    ::testing::Values("0", "-0", "+0", "1", "-1", "+7.25", ".5", "5.", "-.5", "00012.50", "1e10", "1E-10", "1e",
                      "1e+", "1e-", "1.5e3x", "12abc", "abc", "", "-", "+", ".", "-.", "e5", " \t\n\v\f\r42",
                      "0.1", "0.30000000000000004", "123456789012345678901234567890", "4.9406564584124654e-324",
                      "2.4703282292062328e-324", "2.4703282292062327e-324", "1e-320", "2.2250738585072011e-308",
                      "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308", "1e309",
                      "-1e309", "1e-400", "-1e-400", "0e999999999", "0.0000000000000000000000000001e28",
                      "1000000000000000000000000000000e-330", "9007199254740993", "1e0000000000000000000000001",
                      "2.5e-324", "1.00000000000000011102230246251565404236316680908203125",
                      "1.00000000000000011102230246251565404236316680908203124"));

TEST(Parse, HexadecimalAndWordsStopAtTheirDecimalPrefix) {
  // The C library reads these; the decimal syntax stops before the letter.
  EXPECT_EQ(parse_number("0x10"), 0.0);
  EXPECT_EQ(parse_number("-0x1p4"), 0.0);
  EXPECT_TRUE(std::signbit(parse_number("-0x1p4")));
  EXPECT_EQ(parse_number("inf"), 0.0);
  EXPECT_EQ(parse_number("infinity"), 0.0);
  EXPECT_EQ(parse_number("nan"), 0.0);
  EXPECT_EQ(parse_number("-nan(123)"), 0.0);
}

TEST(Parse, SeededRandomDecimalTextsMatchStrtod) {
  std::mt19937 rng(12345);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  const char kChars[] = "0123456789";
  for (int i = 0; i < 50000; ++i) {
    std::string text;
    if (pick(4) == 0) text += "+-"[pick(2)];
    for (int n = pick(25); n > 0; --n) text += kChars[pick(10)];
    if (pick(2) == 0) {
      text += '.';
      for (int n = pick(25); n > 0; --n) text += kChars[pick(10)];
    }
    if (pick(2) == 0) {
      text += "eE"[pick(2)];
      if (pick(2) == 0) text += "+-"[pick(2)];
      text += std::to_string(pick(700));
    }
    expect_parses_as_strtod(text);
    if (HasFailure()) return;
  }
}

std::string format(double value) {
  char out[kFixed2MaxLength];
  return std::string(out, format_fixed2(value, out));
}

std::string printf_fixed2(double value) {
#if defined(_WIN32)
  // MinGW-w64's printf drops the sign of a NaN; glibc's, which the module
  // writes like on every target, keeps it.
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
#endif
  char out[400];
  std::snprintf(out, sizeof out, "%.2f", value);
  return out;
}

class FormatLikePrintf : public ::testing::TestWithParam<double> {};

TEST_P(FormatLikePrintf, SameText) {
  EXPECT_EQ(format(GetParam()), printf_fixed2(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Values, FormatLikePrintf,
                         ::testing::Values(0.0, -0.0, 0.125, 0.375, 0.005, 0.015, 2.675, -0.001, -0.005, 1e-300,
                                           0.994999999999999995559, 0.995, 9.995, 999999.995, 1e15 + 0.125,
                                           4503599627370495.5, 1e22, 1.7976931348623157e308, -1.7976931348623157e308,
                                           HUGE_VAL, -HUGE_VAL, std::nan(""), -std::nan("")));

TEST(Format, LongestValueFitsItsBound) {
  EXPECT_EQ(format(-1.7976931348623157e308).size(), kFixed2MaxLength);
}

TEST(Format, SeededValuesNearTiesMatchPrintf) {
  std::mt19937_64 rng(99);
  for (int i = 0; i < 50000; ++i) {
    // A value within a few ulps of k / 100 + 0.005, where rounding is decided.
    const auto k = static_cast<double>(std::uniform_int_distribution<long>(-10'000'000, 10'000'000)(rng));
    double value = (k + 0.5) / 100.0;
    for (int step = std::uniform_int_distribution<int>(-3, 3)(rng); step != 0; step += step > 0 ? -1 : 1) {
      value = std::nextafter(value, step > 0 ? HUGE_VAL : -HUGE_VAL);
    }
    ASSERT_EQ(format(value), printf_fixed2(value)) << value;
  }
}

TEST(Format, SeededValuesOfEveryMagnitudeMatchPrintf) {
  std::mt19937_64 rng(2026);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t bits = rng();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    ASSERT_EQ(format(value), printf_fixed2(value)) << value;
  }
}

}  // namespace
}  // namespace zelkora
