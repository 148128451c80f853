#include "number_parse.hpp"

#include <fast_float/fast_float.h>

#include <limits>
#include <system_error>

namespace zelkora {
namespace {

constexpr bool is_space(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// Caps the exponent's magnitude while it is read; far beyond any double, and
// small enough that adding the digit counts below cannot overflow an int.
constexpr int kExponentCap = 100000;

// The value strtod gives for a number out of range: the
// infinity for one too large, zero for one too small. Which it is follows from
// where the first significant digit stands against the point, and the
// exponent. number starts at the number's first digit or point.
double out_of_range_value(const char *number, const char *last) noexcept {
  const char *p = number;
  int integer_digits = 0;  // significant digits before the point
  int fraction_zeros = 0;  // zeros after the point before the first significant digit
  bool any_significant = false;
  for (; p < last && is_digit(*p); ++p) {
    if (*p != '0' || any_significant) {
      any_significant = true;
      ++integer_digits;
    }
  }
  if (p < last && *p == '.') {
    for (++p; p < last && is_digit(*p); ++p) {
      if (*p != '0') {
        any_significant = true;
      } else if (!any_significant) {
        ++fraction_zeros;
      }
    }
  }
  int exponent = 0;
  if (p < last && (*p == 'e' || *p == 'E')) {
    const char *q = p + 1;
    bool exponent_negative = false;
    if (q < last && (*q == '+' || *q == '-')) {
      exponent_negative = *q == '-';
      ++q;
    }
    for (; q < last && is_digit(*q); ++q) {
      if (exponent < kExponentCap) {
        exponent = exponent * 10 + (*q - '0');
      }
    }
    if (exponent_negative) {
      exponent = -exponent;
    }
  }
  const int magnitude = integer_digits > 0 ? integer_digits - 1 + exponent : exponent - fraction_zeros - 1;
  return magnitude >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

double parse_number(const char *first, const char *last) noexcept {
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
    return 0.0;
  }
  double value = 0.0;
  const fast_float::from_chars_result result =
      fast_float::from_chars(p, last, value, fast_float::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Some releases give the infinity or zero with this error, and some may
    // leave the value alone: worked out here, it is the same with any.
    value = out_of_range_value(p, last);
  } else if (result.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

}  // namespace zelkora
