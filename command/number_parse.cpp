#include "number_parse.hpp"

#include <fast_float/fast_float.h>

namespace zelkora {
namespace {

constexpr bool is_space(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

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
  const fast_float::from_chars_result result =
      fast_float::from_chars(p, last, value, fast_float::chars_format::general);
  return {negative ? -value : value, result.ptr};
}

double parse_number(const char *first, const char *last) noexcept { return read_number(first, last).value; }

}  // namespace zelkora
