// UTF-8 to and from wide text, without the process locale.
#include "utf8.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "text_codec.hpp"

namespace zelkora::utf8 {
namespace {

// Returns only what encode reports as written, so a text needing more than cap bytes comes back
// shortened instead of failing. The text goes in through c_str(), so a zero character inside it
// would end it early.
std::string encode_all(const std::wstring &text, std::size_t cap = 256) {
  std::string out(cap, '\0');
  std::size_t consumed = 0;
  out.resize(encode(text.c_str(), out.data(), cap, &consumed));
  return out;
}

// Here cap counts wchar_t units, not characters: U+1F4B6 takes two of them where wchar_t is 16
// bits wide.
std::wstring decode_all(const std::string &bytes, std::size_t cap = 256) {
  std::wstring out(cap, L'\0');
  out.resize(decode(bytes.data(), bytes.size(), out.data(), cap));
  return out;
}

// RoundTrip uses a case in both directions; Invalid only decodes bytes into wide, since a
// replacement character no longer tells which bytes it stood for.
struct CodecCase {
  std::wstring wide;
  std::string bytes;
};

// Shows a case by its bytes in hexadecimal, in test names and failures.
void PrintTo(const CodecCase &c, std::ostream *os) {
  // High half first: the byte C3 gives C from the shift, then 3 from the mask.
  for (const char b : c.bytes) {
    *os << "0123456789ABCDEF"[(static_cast<unsigned char>(b) >> 4) & 0xF] << "0123456789ABCDEF"[b & 0xF];
  }
}

class RoundTrip : public ::testing::TestWithParam<CodecCase> {};

TEST_P(RoundTrip, EncodesAndDecodes) {
  EXPECT_EQ(encode_all(GetParam().wide), GetParam().bytes);
  EXPECT_EQ(decode_all(GetParam().bytes), GetParam().wide);
}

// The cases sit on the edges between lengths: U+07FF is the last code point of two bytes, U+0800
// the first of three, and U+10FFFF the last of four.
INSTANTIATE_TEST_SUITE_P(Widths, RoundTrip,
                         ::testing::Values(CodecCase{L"pv 1", "pv 1"}, CodecCase{L"\u00e9", "\xC3\xA9"},
                                           CodecCase{L"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},
                                           CodecCase{L"\u20ac\uFFFD", "\xE2\x82\xAC\xEF\xBF\xBD"},
                                           CodecCase{L"\U0001F4B6\U0010FFFF", "\xF0\x9F\x92\xB6\xF4\x8F\xBF\xBF"}));

TEST(Encode, CodePointsUtf8CannotCarryBecomeQuestionMarks) {
  // Built piece by piece because a literal may not name a surrogate.
  std::wstring text = L"a";
  text += static_cast<wchar_t>(0xD800);  // a lone surrogate
  text += L"b";
  // Only a 32-bit wchar_t can hold these values; cut to 16 bits, 0x110000 would become zero and
  // end the text.
  if constexpr (sizeof(wchar_t) == 4) {
    text += static_cast<wchar_t>(0x110000);
    text += static_cast<wchar_t>(-1);
    EXPECT_EQ(encode_all(text), "a?b??");
  } else {
    EXPECT_EQ(encode_all(text), "a?b");
  }
}

TEST(Encode, StopsAtCapacityOnACharacterBoundary) {
  std::size_t consumed = 0;
  char out[4];
  // The euro sign needs three bytes and only two remain after the a, so none of it is written. The
  // return value counts bytes, consumed counts wide characters.
  EXPECT_EQ(encode(L"a\u20ac", out, 3, &consumed), 1u);
  EXPECT_EQ(consumed, 1u);
  EXPECT_EQ(encode(L"ab\0c", out, 4, &consumed), 2u);  // and at a zero character
  EXPECT_EQ(consumed, 2u);
}

class Invalid : public ::testing::TestWithParam<CodecCase> {};

TEST_P(Invalid, EachBadSequenceBecomesOneReplacement) { EXPECT_EQ(decode_all(GetParam().bytes), GetParam().wide); }

// A replacement covers the longest valid start of a sequence, or else a single byte. E2 82 could
// still become a character, so it gives one; A0 may not follow ED, so ED A0 80 gives three. The
// first literal is split because \x80b would read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Invalid,
    ::testing::Values(CodecCase{L"a\uFFFDb",
                                "a\x80"
                                "b"},                          // stray continuation
                      CodecCase{L"\uFFFD\uFFFD", "\xC0\xAF"},  // overlong, two bytes
                      CodecCase{L"\uFFFD\uFFFD", "\xC1\xBF"},
                      CodecCase{L"\uFFFD\uFFFD\uFFFD", "\xE0\x80\x80"},  // overlong, three bytes: E0 80..9F
                      CodecCase{L"\uFFFD\uFFFD\uFFFD", "\xE0\x9F\xBF"},
                      CodecCase{L"\uFFFD\uFFFD\uFFFD\uFFFD", "\xF0\x80\x80\x80"},  // overlong, four bytes: F0 80..8F
                      CodecCase{L"\uFFFD\uFFFD\uFFFD\uFFFD", "\xF0\x8F\xBF\xBF"},
                      CodecCase{L"\uFFFD\uFFFD\uFFFD", "\xED\xA0\x80"},            // surrogate
                      CodecCase{L"\uFFFD\uFFFD\uFFFD\uFFFD", "\xF4\x90\x80\x80"},  // above U+10FFFF
                      CodecCase{L"\uFFFDx", "\xE2\x82x"},                          // truncated, then more text
                      CodecCase{L"\uFFFD", "\xF0\x9F\x92"},                        // truncated at the end
                      CodecCase{L"\uFFFD", "\xFF"}));

TEST(Decode, StopsAtCapacityOnACharacterBoundary) {
  EXPECT_EQ(decode_all("abc", 2), L"ab");
  if constexpr (sizeof(wchar_t) == 2) {
    EXPECT_EQ(decode_all("a\xF0\x9F\x92\xB6", 2), L"a");  // a pair is never split
  }
}

TEST(TextCodec, RefusesATextLongerThanItsBuffer) {
  char line[8];
  EXPECT_EQ(to_8bit(L"1234567", line, sizeof line), Narrowed::ok);
  EXPECT_STREQ(line, "1234567");
  // The eighth character leaves no room for the terminator, and the buffer is left empty rather
  // than holding a prefix.
  EXPECT_EQ(to_8bit(L"12345678", line, sizeof line), Narrowed::too_long);
  EXPECT_STREQ(line, "");
#if !defined(_WIN32)  // one byte in an ANSI code page: tests/codec_win32_test.cpp
  // Seven characters, but the last takes two bytes in UTF-8: 6 + 2 fills all eight.
  EXPECT_EQ(to_8bit(L"123456\u00e9", line, sizeof line), Narrowed::too_long);
#endif
}

TEST(TextCodec, WidensIntoABufferAndTerminates) {
  wchar_t reply[4];
  // The capacity of 4 includes the terminator; the returned 3 does not.
  EXPECT_EQ(to_wide("abcdef", 6, reply, 4), 3u);
  EXPECT_STREQ(reply, L"abc");
}

}  // namespace
}  // namespace zelkora::utf8
