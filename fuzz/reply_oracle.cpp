/*
 * Derives the expected reply by a path of its own, for comparison with the library's.
 * expected_reply drives it: the wide line becomes UTF-8, is measured, split into tokens and read
 * as numbers, then a local table supplies the formula call and the library's command rows supply
 * the texts. The conversions between bytes, UTF-8 and wide text serve that path and the fuzz
 * targets, and handle both two-byte and four-byte wchar_t. Nothing is kept between calls, and a
 * mismatch between the two tables ends the process through fail.
 */
#include "fuzz/reply_oracle.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formulas/ratio_commands.hpp"
#include "formulas/ratios.hpp"
#include "formulas/time_value.hpp"
#include "formulas/time_value_commands.hpp"

namespace zelkora::fuzz {
namespace {

constexpr bool kWide16 = sizeof(wchar_t) == 2;
constexpr std::size_t kLineLimit = 79;  // bytes of a command line, characters of a reply

// Each command with the number of values its formula takes, called directly.
struct OracleCommand {
  std::string_view name;
  std::size_t arity;
  double (*call)(const double *v);
};

namespace f = zelkora::formulas;
// Each call indexes v without a check, up to arity - 1. expected_reply passes an array of four, so
// no row may have an arity above 4.
const OracleCommand kOracleCommands[] = {
    {"pv", 3, [](const double *v) { return f::pv(v[0], v[1], v[2]); }},
    {"fv", 3, [](const double *v) { return f::fv(v[0], v[1], v[2]); }},
    {"pmt", 3, [](const double *v) { return f::pmt(v[0], v[1], v[2]); }},
    {"ci", 4, [](const double *v) { return f::ci(v[0], v[1], v[2], v[3]); }},
    {"si", 3, [](const double *v) { return f::si(v[0], v[1], v[2]); }},
    {"mortgage", 3, [](const double *v) { return f::mortgage(v[0], v[1], v[2]); }},
    {"eff_rate", 2, [](const double *v) { return f::eff_rate(v[0], v[1]); }},
    {"annuity_pv", 3, [](const double *v) { return f::annuity_pv(v[0], v[1], v[2]); }},
    {"annuity_fv", 3, [](const double *v) { return f::annuity_fv(v[0], v[1], v[2]); }},
    {"loan_balance", 4, [](const double *v) { return f::loan_balance(v[0], v[1], v[2], v[3]); }},
    {"depreciation_sl", 3, [](const double *v) { return f::depreciation_sl(v[0], v[1], v[2]); }},
    {"depreciation_db", 3, [](const double *v) { return f::depreciation_db(v[0], v[1], v[2]); }},
    {"break_even", 3, [](const double *v) { return f::break_even(v[0], v[1], v[2]); }},
    {"roe", 2, [](const double *v) { return f::roe(v[0], v[1]); }},
    {"roi", 2, [](const double *v) { return f::roi(v[0], v[1]); }},
    {"debt_equity", 2, [](const double *v) { return f::debt_equity(v[0], v[1]); }},
    {"bond_price", 4, [](const double *v) { return f::bond_price(v[0], v[1], v[2], v[3]); }},
};

// The texts of a command's replies come from its row: they are data, and
// the ordinary tests check them word for word.
const CommandSpec *row_named(std::string_view name) {
  for (const CommandSpec &row : formulas::kTimeValueCommands) {
    if (row.name == name) {
      return &row;
    }
  }
  for (const CommandSpec &row : formulas::kRatioCommands) {
    if (row.name == name) {
      return &row;
    }
  }
  return nullptr;
}

// Carriage return, vertical tab and form feed are not delimiters: they stay inside a token, and
// read_number deals with them.
bool is_delimiter(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Runs of delimiters count as one, and scanning stops once most tokens are found, so with most = 5
// the line "a b c d e f" gives a to e.
std::vector<std::string> split_tokens(const std::string &line, std::size_t most) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (tokens.size() < most) {
    while (i < line.size() && is_delimiter(line[i])) {
      ++i;
    }
    // Reached after trailing delimiters or on an empty line; stopping here keeps an empty token
    // out of the list.
    if (i == line.size()) {
      break;
    }
    const std::size_t start = i;
    while (i < line.size() && !is_delimiter(line[i])) {
      ++i;
    }
    tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// strtod in the C locale, held to decimal syntax: the longest prefix that is
// a decimal number goes to strtod, so hexadecimal and "inf" or "nan" words
// count only as far as their decimal digits (none for "inf": 0.0).
double read_number(const std::string &token) {
  // strtod skips leading white space. Space, tab and line feed can't occur in a token, so these
  // three are what is left to skip.
  std::size_t i = 0;
  while (i < token.size() && (token[i] == '\v' || token[i] == '\f' || token[i] == '\r')) {
    ++i;
  }
  const std::size_t start = i;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    ++i;
  }
  // Counts digits on both sides of the point together, so ".5" and "5." are numbers while "." and
  // "+" are not.
  std::size_t digits = 0;
  while (i < token.size() && is_digit(token[i])) {
    ++i;
    ++digits;
  }
  if (i < token.size() && token[i] == '.') {
    ++i;
    while (i < token.size() && is_digit(token[i])) {
      ++i;
      ++digits;
    }
  }
  if (digits == 0) {
    return 0.0;
  }
  // An exponent is taken only if at least one digit follows it. In "2e+", j runs ahead but i stays
  // before the 'e', and the token reads as 2.
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < token.size() && (token[j] == '+' || token[j] == '-')) {
      ++j;
    }
    if (j < token.size() && is_digit(token[j])) {
      while (j < token.size() && is_digit(token[j])) {
        ++j;
      }
      i = j;
    }
  }
  const std::string number = token.substr(start, i - start);
  return std::strtod(number.c_str(), nullptr);
}

// Cuts wide text to at most limit units, never between the halves of a UTF-16 pair.
std::wstring cut_units(std::wstring text, std::size_t limit) {
  if (text.size() > limit) {
    std::size_t n = limit;
    // If the last unit kept is a high surrogate, its partner would be cut off, so it goes too: a
    // limit of 79 can then give 78 units.
    if (kWide16 && n > 0) {
      const auto last = static_cast<char16_t>(text[n - 1]);
      if (last >= 0xD800 && last <= 0xDBFF) {
        --n;
      }
    }
    text.resize(n);
  }
  return text;
}

// Turns each char into one wide character, which is right only for ASCII; other text has to go
// through decode_utf8.
std::wstring widen_ascii(std::string_view text) { return std::wstring(text.begin(), text.end()); }

// Expects a value UTF-8 can carry, which encode_utf8 ensures first. U+20AC takes the three-byte
// branch and gives E2 82 AC.
void append_utf8(char32_t c, std::string &out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// With a two-byte wchar_t, a value past U+FFFF becomes a pair: U+1F600 less 0x10000 is 0xF600,
// which gives D83D and DE00.
void append_wide(char32_t c, std::wstring &out) {
  if (kWide16 && c >= 0x10000) {
    out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    out += static_cast<wchar_t>(c);
  }
}

}  // namespace

std::string encode_utf8(std::wstring_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The unsigned casts matter: a negative four-byte wchar_t becomes a value far past 0x10FFFF
    // and is caught by the range test below.
    char32_t c = kWide16 ? static_cast<char16_t>(text[i]) : static_cast<char32_t>(text[i]);
    if (kWide16 && c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
      const char32_t next = static_cast<char16_t>(text[i + 1]);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
        ++i;
      }
    }
    // A surrogate still here had no partner. With a four-byte wchar_t pairs are never joined, so
    // two surrogates in a row give two question marks.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      c = U'?';
    }
    append_utf8(c, out);
  }
  return out;
}

std::wstring decode_utf8(std::string_view bytes) {
  std::wstring out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    // Bounds for the next continuation byte. The lead narrows them for the second byte only: E0
    // and F0 shut out overlong forms, ED surrogates, and F4 values past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
      out += static_cast<wchar_t>(lead);
      ++i;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      low = lead == 0xE0 ? 0xA0 : 0x80;
      high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      low = lead == 0xF0 ? 0x90 : 0x80;
      high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
      // A stray continuation byte, or a lead that can't start valid UTF-8 (C0, C1, F5 to FF), is
      // replaced on its own.
      out += L'\xFFFD';
      ++i;
      continue;
    }
    char32_t c = lead & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
    std::size_t taken = 1;
    bool complete = true;
    for (; taken < length; ++taken) {
      if (i + taken >= bytes.size()) {
        complete = false;
        break;
      }
      const auto b = static_cast<unsigned char>(bytes[i + taken]);
      if (b < low || b > high) {
        complete = false;
        break;
      }
      low = 0x80;
      high = 0xBF;
      c = (c << 6) | (b & 0x3Fu);
    }
    if (complete) {
      append_wide(c, out);
    } else {
      out += L'\xFFFD';
    }
    // On failure taken counts only the bytes accepted so far, at least the lead, so the offending
    // byte is read again as a possible lead. E2 82 41 gives one U+FFFD, then "A".
    i += taken;
  }
  return out;
}

std::wstring wide_from_bytes(const std::uint8_t *data, std::size_t size) {
  // Values a UTF-8 text cannot carry, for the bytes F8 to FF.
  static constexpr std::uint32_t kUnencodable[8] = {0xD800,   0xDBFF,     0xDC00,     0xDFFF,
                                                    0x110000, 0x7FFFFFFF, 0xFFFFFFFF, 0x80000000};
  std::wstring out;
  std::size_t i = 0;
  while (i < size && data[i] != 0) {
    const std::uint8_t lead = data[i];
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (lead >= 0xF8) {
      out += static_cast<wchar_t>(kUnencodable[lead - 0xF8]);
      ++i;
      continue;
    }
    // False for leads below C0, so ASCII and stray continuation bytes are copied as they are
    // below. The size test comes before the loop reads ahead.
    bool complete = lead >= 0xC0 && i + length <= size;
    for (std::size_t k = 1; complete && k < length; ++k) {
      complete = (data[i + k] & 0xC0) == 0x80;
    }
    if (!complete) {
      out += static_cast<wchar_t>(lead);
      ++i;
      continue;
    }
    // No check for overlong forms or surrogates, on purpose: C1 81 gives 0x41, the same as a plain
    // "A".
    std::uint32_t c = lead & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
    for (std::size_t k = 1; k < length; ++k) {
      c = (c << 6) | (data[i + k] & 0x3Fu);
    }
    if (c == 0) {
      break;  // an overlong zero ends the line as a zero byte would
    }
    out += static_cast<wchar_t>(c);
    i += length;
  }
  return out;
}

ExpectedReply expected_reply(const wchar_t *line) {
  const std::string narrow = encode_utf8(line);
  // Measured in UTF-8 bytes and before splitting, so an overlong line of blanks gets "ERROR!"
  // without the banner.
  if (narrow.size() > kLineLimit) {
    return {L"ERROR!", false};
  }
  // Five is the name and four numbers, which also keeps the index into values within its four
  // elements.
  const std::vector<std::string> tokens = split_tokens(narrow, 5);
  if (tokens.empty()) {
    return {L"ERROR!", true};
  }
  double values[4] = {0.0, 0.0, 0.0, 0.0};
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    values[i - 1] = read_number(tokens[i]);
  }

  const OracleCommand *command = nullptr;
  for (const OracleCommand &c : kOracleCommands) {
    // An exact, case-sensitive match: "PV" is not "pv".
    if (c.name == tokens[0]) {
      command = &c;
      break;
    }
  }
  if (command == nullptr) {
    // Decoded before the cut, so the limit counts wide units, not bytes. The prefix takes 18 of
    // the 79, leaving 61 for the name.
    return {cut_units(decode_utf8("Unknown function: " + tokens[0]), kLineLimit), false};
  }
  const CommandSpec *row = row_named(command->name);
  // The row's minimum counts the name as a token: pv takes three numbers, so its minimum is 4.
  // Since fail never returns, row is not null below.
  if (row == nullptr || static_cast<std::size_t>(row->minimum) != command->arity + 1) {
    fail("the command table and the formulas disagree", line, L"", widen_ascii(command->name));
  }
  if (tokens.size() < command->arity + 1) {
    return {row->usage, false};
  }
  // Room for the widest double: a sign, 309 digits, the point, two decimals and the terminator
  // make 314.
  char number[400];
  const double value = command->call(values);
  // printf may write a NaN "-nan"; the library writes every NaN "nan".
  const int length = std::isnan(value) ? std::snprintf(number, sizeof number, "nan")
                                       : std::snprintf(number, sizeof number, "%.2f", value);
  // The 2 is for ": ". Title and number must fit whole, since a cut number would mislead: "Present
  // Value" has 13 characters, leaving 64 for the number.
  if (row->title.size() + 2 + static_cast<std::size_t>(length) > kLineLimit) {
    return {L"ERROR!", false};
  }
  std::string result(row->title);
  result += ": ";
  result += number;
  result += " (";
  result += row->description;
  result += ")";
  // Only the part after the number can be lost here, given the test above; the closing parenthesis
  // goes first.
  if (result.size() > kLineLimit) {
    result.resize(kLineLimit);
  }
  return {widen_ascii(result), false};
}

std::string printable(std::wstring_view text) {
  std::string out;
  for (wchar_t c : text) {
    // The backslash is escaped as well, so that an escape in the output can't be confused with the
    // same characters in the text.
    if (c >= 0x20 && c < 0x7F && c != L'\\') {
      out += static_cast<char>(c);
    } else {
      char code[32];
      // Going through 32 bits first keeps a negative wchar_t at eight hex digits where long has 64
      // bits.
      std::snprintf(code, sizeof code, "\\u{%lx}", static_cast<unsigned long>(static_cast<std::uint32_t>(c)));
      out += code;
    }
  }
  return out;
}

void fail(const char *what, std::wstring_view line, std::wstring_view got, std::wstring_view expected) {
  std::fprintf(stderr, "property failed: %s\n  line:     \"%s\"\n  reply:    \"%s\"\n  expected: \"%s\"\n", what,
               printable(line).c_str(), printable(got).c_str(), printable(expected).c_str());
  // Aborting makes the fuzzing engine treat the input as a crash; a plain return would let the run
  // go on.
  std::abort();
}

}  // namespace zelkora::fuzz
