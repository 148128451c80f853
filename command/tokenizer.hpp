// Cuts a command line into tokens in place, keeping its position in the
// caller's cursor rather than in hidden static state (as strtok would, which
// would disturb a host that uses strtok itself).
#pragma once

namespace zelkora {

// Space, horizontal tab and line feed separate tokens; carriage return does not.
constexpr bool is_delimiter(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n';
}

// Returns the next token of the zero-terminated text at cursor, or nullptr at
// the end of the text (and on every later request). A run of delimiters counts
// as one separator. The delimiter that ends a token is overwritten with a zero
// byte, and cursor moves past it.
inline char *next_token(char *&cursor) noexcept {
  char *p = cursor;
  while (is_delimiter(*p)) {
    ++p;
  }
  if (*p == '\0') {
    cursor = p;
    return nullptr;
  }
  char *const token = p;
  while (*p != '\0' && !is_delimiter(*p)) {
    ++p;
  }
  if (*p != '\0') {
    *p++ = '\0';
  }
  cursor = p;
  return token;
}

}  // namespace zelkora
