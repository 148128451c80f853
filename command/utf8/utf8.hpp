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

}  // namespace zelkora::utf8
