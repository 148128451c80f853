// Text to double, as the C library's strtod reads decimal numbers in the C
// locale, whatever locale the host process has set.
#pragma once

namespace zelkora {

// Reads the longest leading decimal number of a text:
// white space (space, \t, \n, \v, \f, \r) skipped, an optional '+' or '-',
// digits with an optional '.' and fraction, an optional exponent ('e' or 'E',
// optional sign, digits). The value is correctly rounded, ties to even; a value
// too large gives the infinity of its sign, one too small zero of its sign.
// Text with no leading number gives 0.0, and so do hexadecimal numbers and
// words such as "inf" or "nan" (read as far as their leading "0", or not at all).
// Reads the text [first, last), whose length the caller already knows (a
// token), and nothing at or past last; allocates nothing, never fails.
double parse_number(const char *first, const char *last) noexcept;

// The same, with where the number read ends: past its last byte, or first
// when the text holds no leading number (then value is 0.0). A token read
// wholly as a number ends at last.
struct ReadNumber {
  double value;
  const char *end;
};
ReadNumber read_number(const char *first, const char *last) noexcept;

}  // namespace zelkora
