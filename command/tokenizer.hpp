// Cuts a command line into tokens, keeping its position in the caller's
// cursor rather than in hidden static state (as strtok would, which would
// disturb a host that uses strtok itself), and leaving the line as it is.
#pragma once

#include <cstddef>

namespace zelkora {

// Space, horizontal tab and line feed separate tokens; carriage return does not.
constexpr bool is_delimiter(char c) noexcept { return c == ' ' || c == '\t' || c == '\n'; }

// A token and its length in bytes, so that its reader need not measure it
// again; text is nullptr at the end of the line.
struct Token {
  const char *text;
  std::size_t length;
};

// Returns the next token of [cursor, end), or a token whose text is nullptr
// at the end of the text (and on every later request). A run of delimiters
// counts as one separator; cursor moves past the token.
inline Token next_token(const char *&cursor, const char *end) noexcept {
  const char *p = cursor;
  while (p < end && is_delimiter(*p)) {
    ++p;
  }
  if (p == end) {
    cursor = p;
    return Token{nullptr, 0};
  }
  const char *const token = p;
  // Every delimiter is at most ' ', so the common byte of a token costs one
  // comparison.
  while (p < end && (static_cast<unsigned char>(*p) > ' ' || !is_delimiter(*p))) {
    ++p;
  }
  cursor = p;
  return Token{token, static_cast<std::size_t>(p - token)};
}

}  // namespace zelkora
