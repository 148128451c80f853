// Cuts a command line into tokens in place, keeping its position in the
// caller's cursor rather than in hidden static state (as strtok would, which
// would disturb a host that uses strtok itself).
#pragma once

#include <cstddef>

namespace zelkora {

// Space, horizontal tab and line feed separate tokens; carriage return does not.
constexpr bool is_delimiter(char c) noexcept { return c == ' ' || c == '\t' || c == '\n'; }

// True for the bytes that end a token: a delimiter or the terminator. All of
// them are at most ' ', so the common byte of a token costs one comparison.
constexpr bool ends_token(char c) noexcept {
  return static_cast<unsigned char>(c) <= ' ' && (c == '\0' || is_delimiter(c));
}

// A token and its length in bytes, so that its reader need not measure it
// again; text is nullptr at the end of the line.
struct Token {
  char *text;
  std::size_t length;
};

// Returns the next token of the zero-terminated text at cursor, or a token
// whose text is nullptr at the end of the text (and on every later request).
// A run of delimiters counts as one separator. The delimiter that ends a
// token is overwritten with a zero byte, and cursor moves past it.
inline Token take_token(char *&cursor) noexcept {
  char *p = cursor;
  while (is_delimiter(*p)) {
    ++p;
  }
  if (*p == '\0') {
    cursor = p;
    return Token{nullptr, 0};
  }
  char *const token = p;
  while (!ends_token(*p)) {
    ++p;
  }
  const Token found{token, static_cast<std::size_t>(p - token)};
  if (*p != '\0') {
    *p++ = '\0';
  }
  cursor = p;
  return found;
}

}  // namespace zelkora
