// What CalcFinance must answer, worked out again from the formulas alone: an
// independent tokenizer, number reader and line builder, for the fuzz targets
// to hold the library's replies against. Slow and allocating on purpose;
// never part of the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelkora::fuzz {

struct ExpectedReply {
  std::wstring text;
  bool banner = false;  // the help banner must be written to standard output
};

// The reply to the zero-terminated wide command line (never null).
ExpectedReply expected_reply(const wchar_t *line);

// Wide text as UTF-8; a value UTF-8 cannot carry (a surrogate not in a
// UTF-16 pair, a value past U+10FFFF, a negative wchar_t) becomes '?'.
std::string encode_utf8(std::wstring_view text);

// UTF-8 as wide text, with each maximal invalid subpart (as Unicode's
// conformance chapter defines it) replaced by one U+FFFD. Zero bytes decode
// to zero characters.
std::wstring decode_utf8(std::string_view bytes);

// Fuzzer bytes as a wide command line, up to the first zero byte: well-formed
// UTF-8 gives its code points, and so do the lenient forms UTF-8 forbids
// (surrogates, overlong 2-to-4 byte forms, values up to 0x1FFFFF); the bytes
// F8 to FF, which UTF-8 never uses, stand for wide values a UTF-8 text cannot
// carry; any other stray byte stands for itself (U+0080 to U+00FF).
std::wstring wide_from_bytes(const std::uint8_t *data, std::size_t size);

// For messages: non-ASCII and control characters as \u{...}.
std::string printable(std::wstring_view text);

// Prints what and the context to standard error, then aborts.
[[noreturn]] void fail(const char *what, std::wstring_view line, std::wstring_view got, std::wstring_view expected);

}  // namespace zelkora::fuzz
