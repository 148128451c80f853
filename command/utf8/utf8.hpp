// UTF-8 to and from the platform's wide text (UTF-32 where wchar_t has 32
// bits, UTF-16 where it has 16), without the process locale. Shared by the
// library and its command-line host.
#pragma once

#include <cstddef>

namespace zelkora::utf8 {

// Encodes zero-terminated wide text as UTF-8, stopping at the terminator or
// where the next character would not fit in cap bytes. A code point UTF-8 cannot carry (a lone surrogate, or above
// U+10FFFF) becomes '?'. Writes no terminator. Returns the bytes written; *consumed gets the wide characters used.
std::size_t encode(const wchar_t *src, char *dst, std::size_t cap, std::size_t *consumed) noexcept;

// Decodes n bytes of UTF-8 into at most cap wide characters, stopping at a
// character boundary when the next would not fit. Each invalid sequence (a
// stray continuation byte, an overlong form, a surrogate, a code point above
// U+10FFFF, a truncated sequence) becomes one U+FFFD. Zero bytes decode to
// zero characters. Writes no terminator. Returns the wide characters written.
std::size_t decode(const char *src, std::size_t n, wchar_t *dst, std::size_t cap) noexcept;

// What decode then encode would make of n bytes of UTF-8, without the wide
// text between: valid sequences copied, each invalid one replaced by U+FFFD's
// three bytes. Writes at most cap bytes, whole characters only, and for each
// byte j written (and j == the return value) source[j] gets the offset in src
// of the character it belongs to (or n); source holds cap + 1 entries.
// Returns the bytes written, or cap + 1 when the whole text does not fit.
std::size_t repair(const char *src, std::size_t n, char *dst, std::size_t cap, std::size_t *source) noexcept;

// The bytes of the first units wide characters of n bytes of valid UTF-8 (a
// character beyond U+FFFF takes two where wchar_t has 16 bits, and is not
// split): where a reply of units wide characters is cut.
std::size_t prefix_of_units(const char *src, std::size_t n, std::size_t units) noexcept;

}  // namespace zelkora::utf8
