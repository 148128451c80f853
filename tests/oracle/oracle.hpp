// What CalcFinance must answer, worked out again from nothing of the
// library's: its own command list and reply texts, tokenizer, number reader
// (strtod in the C locale, held to decimal syntax), value writer
// (snprintf's "%.2f"), UTF-8 conversion, and the seventeen formulas computed
// one rounded operation at a time with x ^ y as MPFR's correctly rounded
// power. The seeded reference test and both fuzz targets hold the library's
// replies against it. Slow and allocating on purpose; never part of the
// library, and built only where MPFR is (not for the cross targets).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zelkora::oracle {

// The longest command line, in UTF-8 bytes, and the longest reply, in wide
// characters.
inline constexpr std::size_t kLineMax = 79;

// What each number of a command is, for the case generator.
enum class Kind : char {
  amount = 'a',     // money
  rate = 'r',       // a fraction per period
  periods = 'n',    // a count of periods or years
  frequency = 'm',  // compounding periods a year
  done = 'd',       // payments made so far: at most the periods before it
};

struct Command {
  std::string_view name;
  std::size_t arity;  // numbers the formula takes
  std::string_view usage;
  std::string_view title;
  std::string_view description;
  double (*formula)(const double *values);
  std::string_view kinds;  // one Kind a number
  bool linear_in_first;    // scaling the first number scales the exact result
};

// The seventeen commands in their table order.
std::span<const Command> commands();

// The command of that name, or nullptr.
const Command *find_command(std::string_view name);

// base ^ exponent rounded to the nearest double, ties to even, subnormal
// results included (MPFR's mpfr_pow at 53 bits in double's exponent range).
double power(double base, double exponent);

// The reply to a command line, and whether the help banner is written with it.
struct Reply {
  std::wstring text;
  bool banner = false;
};

// The reply to the wide command line, read up to its first zero character.
Reply reply_to(std::wstring_view line);

// What "%.2f" writes, except that a NaN is "nan" whatever its sign.
std::string fixed2(double value);  // in the C locale

// Strtod's value of the longest leading decimal number of token (after
// leading white space), in the C locale; 0.0 when there is none.
double read_number(std::string_view token);

// Wide text as UTF-8; a value UTF-8 cannot carry (a surrogate not in a
// UTF-16 pair, a value past U+10FFFF, a negative wchar_t) becomes '?'.
std::string encode_utf8(std::wstring_view text);

// UTF-8 as wide text, with each maximal subpart of an ill-formed sequence
// (as Unicode's conformance chapter defines it) replaced by one U+FFFD. Zero
// bytes decode to zero characters.
std::wstring decode_utf8(std::string_view bytes);

// For messages: printable ASCII as it is, anything else as \u{hex}.
std::string printable(std::wstring_view text);
std::string printable_bytes(std::string_view bytes);  // \xHH for bytes outside printable ASCII

// Prints what and the context to standard error, then aborts (for the fuzz targets).
[[noreturn]] void fail(const char *what, std::wstring_view line, std::wstring_view got, std::wstring_view expected);

}  // namespace zelkora::oracle
