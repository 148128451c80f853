// Replies of CalcFinance to command lines made by the test: the limits on
// a line's and a reply's length, and the reply storage. The literal cases
// are in tests/replies.txt (replies_table_test.cpp).
#include <string>

#include "reply_check.hpp"

namespace zelkora::test {
namespace {

// The limits: 79 bytes in, 79 characters out.
TEST(Limits, LineOfSeventyNineBytesIsReadAndEightyIsRefused) {
  const std::wstring head = L"pv 1000 0.05 10";
  const std::wstring fits = head + std::wstring(79 - head.size(), L' ');
  expect_reply(fits, L"Present Value: 613.91 (Value today of future cash flow)");
  expect_reply(fits + L" ", L"ERROR!");
  expect_reply(head + std::wstring(200, L'0'), L"ERROR!");
}

TEST(Limits, BytesCountNotCharacters) {
#if defined(_WIN32)
  GTEST_SKIP() << "counts UTF-8 bytes; the ANSI code page's are tested in codec_win32_test.cpp";
#endif
  // Each U+00E9 takes two bytes: 38 of them and "x " make 78 bytes, 39 make 80.
  expect_reply(std::wstring(38, L'\u00e9') + L"x 1", L"Unknown function: " + std::wstring(38, L'\u00e9') + L"x");
  expect_reply(std::wstring(39, L'\u00e9') + L" 1", L"ERROR!");
}

TEST(Limits, UnknownCommandReplyIsCutToSeventyNineCharacters) {
  const std::wstring name(70, L'z');
  expect_reply(name, (L"Unknown function: " + name).substr(0, 79));
  // The cut falls among two-byte characters and takes them whole.
  const std::wstring mixed = std::wstring(60, L'z') + std::wstring(9, L'\u00e9');
  expect_reply(mixed, (L"Unknown function: " + mixed).substr(0, 79));
}

TEST(Limits, NullArgumentIsAnsweredAsAnEmptyLine) {
  ::testing::internal::CaptureStdout();
  const wchar_t *reply = CalcFinance(nullptr);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::wstring(reply), L"ERROR!");
  EXPECT_NE(printed.find("Zelkora Financial Calculator - Usage:"), std::string::npos);
}

TEST(Results, ReplyStorageIsRewrittenWhole) {
  // A long reply, then shorter ones: nothing of the longer one may show.
  const std::wstring name(70, L'z');
  expect_reply(name, (L"Unknown function: " + name).substr(0, 79));
  expect_reply(L"roe 50 250", L"Return on Equity: 20.00 (ROE percentage)");
  expect_reply(L"nope", L"Unknown function: nope");
}

TEST(Results, ConstantRepliesLeaveTheLastResultAlone) {
  const wchar_t *result = CalcFinance(L"roe 50 250");
  CalcFinance(L"roe 50");
  CalcFinance(std::wstring(100, L'x').c_str());
  EXPECT_EQ(std::wstring(result), L"Return on Equity: 20.00 (ROE percentage)");
}

}  // namespace
}  // namespace zelkora::test
