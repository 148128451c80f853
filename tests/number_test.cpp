// Number reading and writing against the C library's strtod and printf in
// the C locale, on hand-picked and seeded random texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

double parse_number(const std::string &text) { return zelkora::parse_number(text.data(), text.data() + text.size()); }

// The same value, and the number ends where strtod stops (at the start when
// there is none).
void expect_parses_as_strtod(const std::string &text) {
  expect_same_double(parse_number(text), strtod_value(text.c_str()), text);
  char *end = nullptr;
  std::strtod(text.c_str(), &end);
  const ReadNumber read = read_number(text.data(), text.data() + text.size());
  EXPECT_EQ(read.end - text.data(), end - text.c_str()) << "where \"" << text << "\" ends";
}

class ParseLikeStrtod : public ::testing::TestWithParam<const char *> {};

TEST_P(ParseLikeStrtod, SameValue) { expect_parses_as_strtod(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Forms, ParseLikeStrtod,
    ::testing::Values("0", "-0", "+0", "1", "-1", "+7.25", ".5", "5.", "-.5", "00012.50", "1e10", "1E-10", "1e", "1e+",
                      "1e-", "1.5e3x", "12abc", "abc", "", "-", "+", ".", "-.", "e5", " \t\n\v\f\r42", "0.1",
                      "0.30000000000000004", "123456789012345678901234567890", "4.9406564584124654e-324",
                      "2.4703282292062328e-324", "2.4703282292062327e-324", "1e-320", "2.2250738585072011e-308",
                      "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308", "1e309", "-1e309",
                      "1e-400", "-1e-400", "0e999999999", "0.0000000000000000000000000001e28",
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

// Short plain decimals, the numbers command lines mostly hold, are read on a
// path of their own: up to 19 digits, the point anywhere or nowhere, near
// 2^53 and with up to 22 decimals and beyond.
TEST(Parse, SeededShortPlainDecimalsMatchStrtod) {
  std::mt19937_64 rng(20261218);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 19);
    std::string text = std::to_string(rng() % 10);
    for (int n = 1; n < digits; ++n) text += static_cast<char>('0' + rng() % 10);
    const auto point = static_cast<std::size_t>(rng() % (text.size() + 2));
    if (point <= text.size()) text = text.substr(0, point) + "." + text.substr(point);
    if (text == ".") text = "0";
    expect_parses_as_strtod(text);
    if (HasFailure()) return;
  }
  for (const char *text :
       {"9007199254740992", "9007199254740993", "900719925474099.3", "9007199254740993.0", "0.0000000000000000000001",
        "0.00000000000000000000001", "1234567890123456789", "123456789012345678", "1.5.5", "3.e5", "3.E", "0.1e"}) {
    expect_parses_as_strtod(text);
  }
}

std::string format(double value) {
  char out[kFixed2MaxLength];
  return std::string(out, format_fixed2(value, out));
}

// printf's text, but "nan" for every NaN: the library writes it so on every
// processor, while glibc's printf writes "-nan" for one with its sign set.
std::string printf_fixed2(double value) {
  if (std::isnan(value)) return "nan";
  char out[400];
  std::snprintf(out, sizeof out, "%.2f", value);
  return out;
}

void expect_formats_as_printf(double value) {
  EXPECT_EQ(format(value), printf_fixed2(value)) << std::hexfloat << value;
}

class FormatLikePrintf : public ::testing::TestWithParam<double> {};

TEST_P(FormatLikePrintf, SameTextBothSignsAndNeighbours) {
  for (const double value : {GetParam(), -GetParam()}) {
    expect_formats_as_printf(value);
    expect_formats_as_printf(std::nextafter(value, HUGE_VAL));
    expect_formats_as_printf(std::nextafter(value, -HUGE_VAL));
  }
}

INSTANTIATE_TEST_SUITE_P(Values, FormatLikePrintf,
                         ::testing::Values(0.0, 0.125, 0.375, 0.625, 0.875, 0.005, 0.015, 0.045, 2.675, 1.005, 1.115,
                                           0.001, 0.0049999, 0.994999999999999995559, 0.995, 9.995, 613.91, 613.905,
                                           1234567.125, 999999.995, 1e15 + 0.125, 1e15 + 0.375, 4503599627370495.5,
                                           4503599627370496.0, 9007199254740991.0, 9007199254740992.0,
                                           18446744073709551616.0, 1e22, 1e23, 1e100, 1.7976931348623157e308, 1e308,
                                           4.9406564584124654e-324, 2.2250738585072014e-308, 2.2250738585072009e-308,
                                           1e-300, HUGE_VAL));

TEST(Format, EveryPowerOfTwoAndItsNeighboursMatchPrintf) {
  // Every exponent, so every width of the integer and every shift of the
  // fraction; 2^53 to 2^70 and the integers beside them among them.
  for (int exponent = -1074; exponent <= 1023; ++exponent) {
    const double power = std::ldexp(1.0, exponent);
    for (const double value : {power, std::nextafter(power, 0.0), std::nextafter(power, HUGE_VAL), power * 1.5,
                               power + std::ldexp(1.0, exponent - 52 > -1074 ? exponent - 52 : -1074) * 3}) {
      expect_formats_as_printf(value);
      expect_formats_as_printf(-value);
    }
    if (HasFailure()) return;
  }
}

TEST(Format, ExactTiesRoundToEven) {
  // n + k / 8 with k odd lies exactly halfway between two hundredths.
  for (const double whole : {0.0, 1.0, 2.0, 613.0, 1e6, 4294967296.0, 1125899906842623.0}) {
    for (int eighths = 1; eighths < 8; eighths += 2) {
      const double value = whole + eighths / 8.0;
      expect_formats_as_printf(value);
      expect_formats_as_printf(-value);
    }
  }
  EXPECT_EQ(format(0.125), "0.12");
  EXPECT_EQ(format(0.375), "0.38");
  EXPECT_EQ(format(-2.625), "-2.62");
}

TEST(Format, HugeValuesNearTheLargestMatchPrintf) {
  double value = 1.7976931348623157e308;
  for (int i = 0; i < 2000; ++i, value = std::nextafter(value, 0.0)) {
    ASSERT_EQ(format(value), printf_fixed2(value)) << std::hexfloat << value;
  }
}

TEST(Format, SmallNegativeKeepsItsSign) {
  EXPECT_EQ(format(-0.0), "-0.00");
  EXPECT_EQ(format(-0.001), "-0.00");
  EXPECT_EQ(format(-4.9406564584124654e-324), "-0.00");
  EXPECT_EQ(format(-0.005), "-0.01");  // just above the tie: 0.005000000000000000104
}

TEST(Format, InfinitiesAndEveryNaN) {
  EXPECT_EQ(format(HUGE_VAL), "inf");
  EXPECT_EQ(format(-HUGE_VAL), "-inf");
  for (const std::uint64_t bits : {0x7ff8000000000000u, 0xfff8000000000000u, 0x7ff0000000000001u, 0xfff0000000000001u,
                                   0x7fffffffffffffffu, 0xffffffffffffffffu}) {
    double nan = 0;
    std::memcpy(&nan, &bits, sizeof nan);
    EXPECT_EQ(format(nan), "nan") << std::hex << bits;
  }
}

TEST(Format, LongestValueFitsItsBound) { EXPECT_EQ(format(-1.7976931348623157e308).size(), kFixed2MaxLength); }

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
