// The Windows text conversion through the ANSI code page, here Windows-1252
// (Wine's and U.S. Windows' default): limits counted in its bytes, its own
// default character for what it cannot hold, and replies cut whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include <ZelkoraCalculatorFinance/command_entry.h>
#include "text_codec.hpp"

namespace zelkora {
namespace {

class Cp1252 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
  }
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

}  // namespace
}  // namespace zelkora
