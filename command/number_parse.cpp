#include "number_parse.hpp"

#include <fast_float/fast_float.h>

#include <cstdint>

namespace zelkora {
namespace {

constexpr bool is_space(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// Reads the digits from p on into digits, stopping at the first byte that
// is no digit; count gets how many were read in all. More than 18 overflow
// digits, which the caller then refuses.
void read_digits(const char *&p, const char *last, std::uint64_t &digits, int &count) noexcept {
  const char *const start = p;
  for (; p < last; ++p) {
    const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*p) - '0');
    if (digit > 9) {
      break;
    }
    digits = digits * 10 + digit;
  }
  count += static_cast<int>(p - start);
}

// Powers of ten that a double holds exactly (up to 1e22), as far as a
// number of 18 digits needs.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// Most numbers on a command line are short plain decimals ("126283.02",
// "0.0682", "37"). Such a number, its digits an integer m of at most 2^53
// (and at most 18 digits) and k of them after the point, is m / 10^k: two exact
// doubles and one division, which rounds correctly, ties to even, as strtod
// does. Returns false, reading nothing, for any other number (an exponent,
// more digits), which fast_float reads. p is at the number's first digit or
// point; the sign is applied before the division, which nothing then waits
// on.
bool read_plain_decimal(const char *p, const char *last, bool negative, double &value, const char *&end) noexcept {
  constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
  std::uint64_t digits = 0;
  int count = 0;
  read_digits(p, last, digits, count);
  const int integer_digits = count;
  if (p < last && *p == '.') {
    ++p;
    read_digits(p, last, digits, count);
  }
  const int fraction = count - integer_digits;
  constexpr int kMostDigits = 18;  // below 2^64, and 10^18 is exact
  if (count > kMostDigits || digits > kExactLimit || (p < last && (*p == 'e' || *p == 'E'))) {
    return false;
  }
  const auto magnitude = static_cast<double>(digits);
  value = (negative ? -magnitude : magnitude) / kExactPowersOfTen[fraction];
  end = p;
  return true;
}

}  // namespace

ReadNumber read_number(const char *first, const char *last) noexcept {
  const char *p = first;
  while (p < last && is_space(*p)) {
    ++p;
  }
  bool negative = false;
  if (p < last && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // Past the sign, fast_float reads the same decimal syntax as strtod and
  // stops where strtod stops, but it would also take "inf" and "nan", which
  // are not read here: a number starts with a digit, or a point and a digit.
  const bool starts_number = p < last && (is_digit(*p) || (*p == '.' && last - p > 1 && is_digit(p[1])));
  if (!starts_number) {
    return {0.0, first};
  }
  // With a digit there, fast_float always reads a number. A value out of
  // range comes back as strtod gives it, the infinity or zero (the tests of
  // 1e400 and 1e-400 hold it to that), whether or not its release also
  // reports result_out_of_range.
  double value = 0.0;
  const char *end = nullptr;
  if (read_plain_decimal(p, last, negative, value, end)) {
    return {value, end};
  }
  end = fast_float::from_chars(p, last, value, fast_float::chars_format::general).ptr;
  return {negative ? -value : value, end};
}

double parse_number(const char *first, const char *last) noexcept { return read_number(first, last).value; }

}  // namespace zelkora
