// The Windows text conversion through the ANSI code page, under Windows-1252
// (Wine's and U.S. Windows' default) and the double-byte 932 (Japanese):
// limits counted in its bytes, its own default character for what it cannot
// hold, never a lookalike, and replies cut on whole characters.
#include <ZelkoraCalculatorFinance/command_entry.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ansi_code_page.hpp"
#include "text_codec.hpp"

namespace zelkora {
namespace {

class Cp1252 : public ::testing::Test {
 protected:
  void SetUp() override { test::require_ansi_code_page(1252); }
};

class Cp932 : public ::testing::Test {
 protected:
  void SetUp() override { test::require_ansi_code_page(932); }
};

TEST_F(Cp1252, NarrowsIntoItsBytes) {
  char line[8];
  EXPECT_EQ(to_8bit(L"123456\u00e9", line, sizeof line), Narrowed::ok);  // U+00E9 is one byte
  EXPECT_STREQ(line, "123456\xe9");
  EXPECT_EQ(to_8bit(L"\u20ac", line, sizeof line), Narrowed::ok);
  EXPECT_STREQ(line, "\x80");
  EXPECT_EQ(to_8bit(L"", line, sizeof line), Narrowed::ok);
  EXPECT_STREQ(line, "");
  // Not in the code page: its default character.
  EXPECT_EQ(to_8bit(L"\u4e00x", line, sizeof line), Narrowed::ok);
  EXPECT_STREQ(line, "?x");
  EXPECT_EQ(to_8bit(L"a\xd800", line, sizeof line), Narrowed::ok);  // a lone surrogate
  EXPECT_STREQ(line, "a?");
}

// The system's "best fit" would write these as '-', '8', "pv" and "10": a
// line the module cannot read would become another command.
TEST_F(Cp1252, NeverWritesALookalike) {
  char line[16];
  EXPECT_EQ(to_8bit(L"\u2212\u221e\uff50\uff56\uff11\uff10", line, sizeof line), Narrowed::ok);
  EXPECT_STREQ(line, "??????");
  EXPECT_EQ(to_8bit(L"\u0100\u00c0", line, sizeof line), Narrowed::ok);  // A-macron, A-grave
  EXPECT_STREQ(line, "?\xc0");
}

TEST_F(Cp1252, RefusesATextLongerThanItsBuffer) {
  char line[8];
  EXPECT_EQ(to_8bit(L"1234567\u00e9", line, sizeof line), Narrowed::too_long);
  EXPECT_STREQ(line, "");
  // Not measured past what could fit: no terminator within reach is enough.
  const std::wstring huge(1 << 20, L'9');
  EXPECT_EQ(to_8bit(huge.c_str(), line, sizeof line), Narrowed::too_long);
}

TEST_F(Cp1252, WidensAndCutsAtTheCap) {
  wchar_t reply[4];
  EXPECT_EQ(to_wide("\x80\xe9z", 3, reply, 4), 3u);
  EXPECT_EQ(std::wstring(reply), L"\u20ac\u00e9z");
  EXPECT_EQ(to_wide("abcdef", 6, reply, 4), 3u);
  EXPECT_EQ(std::wstring(reply), L"abc");
  EXPECT_EQ(to_wide("", 0, reply, 4), 0u);
  EXPECT_EQ(reply[0], 0);
}

TEST_F(Cp1252, LimitsCountItsBytes) {
  // 77 e-acute and " 1" make 79 bytes; one more makes 80.
  const std::wstring name(77, L'\u00e9');
  EXPECT_EQ(std::wstring(CalcFinance((name + L" 1").c_str())), (L"Unknown function: " + name).substr(0, 79));
  EXPECT_EQ(std::wstring(CalcFinance((name + L"\u00e9 1").c_str())), L"ERROR!");
  EXPECT_EQ(std::wstring(CalcFinance(L"\u20ac\u00e9 1")), L"Unknown function: \u20ac\u00e9");
  // Beyond the code page: each unit it cannot map becomes its default character.
  const std::wstring reply = CalcFinance(L"\u4e00 1");
  EXPECT_EQ(reply, L"Unknown function: ?");
}

// U+3042 and U+3044 (hiragana a, i) are 82 A0 and 82 A2; the fullwidth letters
// are the code page's own, so they stay as they are.
TEST_F(Cp932, NarrowsIntoItsBytes) {
  char line[8];
  EXPECT_EQ(to_8bit(L"\u3042\u3044x", line, sizeof line), Narrowed::ok);
  EXPECT_STREQ(line, "\x82\xa0\x82\xa2x");
  EXPECT_EQ(to_8bit(L"\uff50\uff56", line, sizeof line), Narrowed::ok);
  EXPECT_STREQ(line, "\x82\x90\x82\x96");
  EXPECT_EQ(to_8bit(L"\u20ac\u00e9", line, sizeof line), Narrowed::ok);  // neither is in it
  EXPECT_STREQ(line, "??");
  // Four characters, eight bytes: too many for seven.
  EXPECT_EQ(to_8bit(L"\u3042\u3042\u3042\u3042", line, sizeof line), Narrowed::too_long);
  EXPECT_STREQ(line, "");
}

TEST_F(Cp932, WidensWholeCharacters) {
  wchar_t reply[3];
  EXPECT_EQ(to_wide("\x82\xa0\x82\xa2\x82\xa0", 6, reply, 3), 2u);
  EXPECT_EQ(std::wstring(reply), L"\u3042\u3044");
}

TEST_F(Cp932, LimitsCountItsBytes) {
  // 38 double-byte characters and "x 1" make 79 bytes; 39 and " 1" make 80.
  const std::wstring name(38, L'\u3042');
  EXPECT_EQ(std::wstring(CalcFinance((name + L"x 1").c_str())), L"Unknown function: " + name + L"x");
  EXPECT_EQ(std::wstring(CalcFinance((name + L"\u3042 1").c_str())), L"ERROR!");
  // 77 bytes of name, 68 characters: the reply stops at 79 characters, two of
  // the nine double-byte ones.
  const std::wstring mixed = std::wstring(59, L'a') + std::wstring(9, L'\u3044');
  EXPECT_EQ(std::wstring(CalcFinance((mixed + L" 1").c_str())),
            L"Unknown function: " + std::wstring(59, L'a') + L"\u3044\u3044");
}

}  // namespace
}  // namespace zelkora
