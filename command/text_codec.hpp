// Conversion between the caller's wide text and the module's 8-bit text.
//
// The 8-bit text is the system's default code page: UTF-8 here (the module's
// own codec, never the process locale), the ANSI code page on Windows.
#pragma once

#include <cstddef>

namespace zelkora {

enum class Narrowed {
  ok,        // the whole text and its terminator fit
  too_long,  // the text needs more than cap - 1 bytes; dst holds an empty text
  failed,    // the system could not convert it; dst holds an empty text
};

// Converts the zero-terminated wide text src into dst, which holds cap bytes
// including the terminator; *length, when given, gets the bytes before it.
// Reads src no further than the conversion needs, so a text of any length
// costs at most cap bytes of work.
Narrowed to_8bit(const wchar_t *src, char *dst, std::size_t cap, std::size_t *length = nullptr) noexcept;

// Converts n bytes of 8-bit text into dst, which holds cap wide characters
// including the terminator; a text that does not fit is cut at the last whole
// character that does. Always terminates dst. Returns its length.
std::size_t to_wide(const char *src, std::size_t n, wchar_t *dst, std::size_t cap) noexcept;

}  // namespace zelkora
