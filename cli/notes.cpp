/*
 * Turns the flagged numbers of a reply into note lines, with each double written as decimal text.
 * write_notes walks the reply's notes and has format_shortest fill buffers on its own stack;
 * format_shortest takes digits and a decimal exponent from shortest_digits, then places the point.
 * Moving the point only adds to that exponent, so the digits stay untouched.
 */
#include "notes.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "output.hpp"

namespace zelkora::cli {
namespace {

// The shortest digits of a finite value other than zero, as printf's "%.*e"
// gives them (digits, no point), and its decimal exponent: value is
// 0.DIGITS times ten to the exponent.
int shortest_digits(double value, char (&digits)[kShortestBytes]) noexcept {
  char text[kShortestBytes];
  // Seventeen significant digits identify any double, so the last round needs no match; 0.06
  // already stops at the first, as "6e-02".
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*e", precision - 1, value);
    if (std::strtod(text, nullptr) == value || precision == 17) {
      break;
    }
  }
  // "d.ddde+XX"
  std::size_t n = 0;
  const char *p = text;
  for (; *p != 'e'; ++p) {
    if (*p != '.') {
      digits[n++] = *p;
    }
  }
  while (n > 1 && digits[n - 1] == '0') {
    --n;
  }
  digits[n] = '\0';
  // printf's point follows the first digit, here it precedes it, hence the 1 added: "6e-02" gives
  // "6" and -2 + 1 = -1.
  return std::atoi(p + 1) + 1;
}

}  // namespace

const char *format_shortest(double value, int shift, char (&out)[kShortestBytes]) noexcept {
  if (std::isnan(value)) {
    std::memcpy(out, "nan", 4);
    return out;
  }
  std::size_t n = 0;
  // Negative zero gets no sign and prints as "0"; negative infinity keeps its sign.
  if (std::signbit(value) && value != 0) {
    out[n++] = '-';
    value = -value;
  }
  if (std::isinf(value)) {
    std::memcpy(out + n, "inf", 4);
    return out;
  }
  if (value == 0) {
    std::memcpy(out + n, "0", 2);
    return out;
  }
  char digits[kShortestBytes];
  const int exponent = shortest_digits(value, digits) + shift;
  const auto count = static_cast<int>(std::strlen(digits));
  // Plain notation needs at most a sign, "0.", five zeros and 17 digits: 25 characters, which fit
  // the buffer.
  if (exponent > 21 || exponent < -5) {
    // d.ddde+XX, as %g writes a number that far from 1.
    out[n++] = digits[0];
    if (count > 1) {
      out[n++] = '.';
      for (int i = 1; i < count; ++i) {
        out[n++] = digits[i];
      }
    }
    std::snprintf(out + n, kShortestBytes - n, "e%+03d", exponent - 1);
    return out;
  }
  if (exponent <= 0) {
    out[n++] = '0';
    out[n++] = '.';
    for (int i = exponent; i < 0; ++i) {
      out[n++] = '0';
    }
    for (int i = 0; i < count; ++i) {
      out[n++] = digits[i];
    }
  } else {
    // 600 is "6" with exponent 3, so two zeros pad it; 12.5 is "125" with exponent 2, so the point
    // goes in before index 2.
    for (int i = 0; i < exponent || i < count; ++i) {
      if (i == exponent) {
        out[n++] = '.';
      }
      out[n++] = i < count ? digits[i] : '0';
    }
  }
  out[n] = '\0';
  return out;
}

bool write_notes(std::FILE *stream, const char *line, const zf_line_reply &reply) noexcept {
  bool ok = true;
  for (std::size_t i = 0; i < reply.note_count; ++i) {
    const zf_token_note &note = reply.notes[i];
    if (note.flags == 0) {
      continue;
    }
    char value[kShortestBytes];
    format_shortest(note.value, 0, value);
    // The write stands left of && so that it is tried even after an earlier failure, while ok
    // stays false.
    ok = write_bytes(stream, "note: ", 6) && ok;
    if ((note.flags & ZF_NOTE_NOT_A_NUMBER) != 0) {
      // The precision ends the token, which lies inside line; its offset holds only for the line
      // the reply was made from.
      ok = std::fprintf(stream, "\"%.*s\" was read as %s", static_cast<int>(note.length), line + note.offset, value) >=
               0 &&
           ok;
    }
    if ((note.flags & ZF_NOTE_RATE_PERCENT) != 0) {
      char percent[kShortestBytes];
      char fraction[kShortestBytes];
      ok = std::fprintf(stream, "%sa rate of %s means %s %%; write %s for %s %%",
                        (note.flags & ZF_NOTE_NOT_A_NUMBER) != 0 ? "; " : "", value,
                        format_shortest(note.value, 2, percent), format_shortest(note.value, -2, fraction),
                        value) >= 0 &&
           ok;
    }
    ok = std::fputc('\n', stream) != EOF && ok;
  }
  return ok;
}

}  // namespace zelkora::cli
