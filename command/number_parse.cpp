#include "command/number_parse.hpp"

#include <charconv>
#include <limits>
#include <system_error>

namespace zelkora {
namespace {

constexpr bool is_space(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool is_digit(char c) noexcept {
  return c >= '0' && c <= '9';
}

// Caps the exponent's magnitude while it is read; far beyond any double, and
// small enough that adding the digit counts below cannot overflow an int.
constexpr int kExponentCap = 100000;

}  // namespace

double parse_number(const char *text) noexcept {
  const char *p = text;
  while (is_space(*p)) {
    ++p;
  }
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }

  // Find the extent of the number, and where its first significant digit
  // stands relative to the point, which tells an overflow from an underflow.
  const char *const start = p;
  int integer_digits = 0;      // significant digits before the point
  int fraction_zeros = 0;      // zeros after the point before the first significant digit
  bool any_digit = false;
  bool any_significant = false;
  while (is_digit(*p)) {
    any_digit = true;
    if (*p != '0' || any_significant) {
      any_significant = true;
      ++integer_digits;
    }
    ++p;
  }
  if (*p == '.') {
    ++p;
    while (is_digit(*p)) {
      any_digit = true;
      if (*p != '0') {
        any_significant = true;
      } else if (!any_significant) {
        ++fraction_zeros;
      }
      ++p;
    }
  }
  if (!any_digit) {
    return 0.0;
  }
  int exponent = 0;
  if (*p == 'e' || *p == 'E') {
    const char *q = p + 1;
    bool exponent_negative = false;
    if (*q == '+' || *q == '-') {
      exponent_negative = *q == '-';
      ++q;
    }
    if (is_digit(*q)) {
      while (is_digit(*q)) {
        if (exponent < kExponentCap) {
          exponent = exponent * 10 + (*q - '0');
        }
        ++q;
      }
      if (exponent_negative) {
        exponent = -exponent;
      }
      p = q;
    }
  }

  double value = 0.0;
  const std::from_chars_result result = std::from_chars(start, p, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone when it does not fit; strtod gives the
    // infinity for a number too large and zero for one too small.
    const int magnitude = integer_digits > 0 ? integer_digits - 1 + exponent : exponent - fraction_zeros - 1;
    value = magnitude >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

}  // namespace zelkora
