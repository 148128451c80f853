// The table of literal replies (tests/replies.txt) through both ways in:
// CalcFinance with wide text and zf_calc_line with UTF-8, each reply byte
// for byte, and zf_calc_line's kind and value agreeing with its text.
#include <ZelkoraCalculatorFinance/command_entry.h>
#include <ZelkoraCalculatorFinance/line.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "reply_check.hpp"
#include "reply_table.hpp"

namespace zelkora::test {
namespace {

constexpr std::string_view kTable =
#include "replies_table.inc"
    ;

const std::vector<TableCase> &table() {
  static const std::vector<TableCase> cases = [] {
    std::string error;
    std::vector<TableCase> read = read_reply_table(kTable, error);
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      read.clear();
    }
    return read;
  }();
  return cases;
}

TEST(ReplyTable, IsReadWhole) { EXPECT_GE(table().size(), 2 * std::size_t{ZF_LINE_NUMBERS}); }

#if defined(_WIN32)
bool is_ascii(const std::u32string &text) {
  for (const char32_t c : text) {
    if (c >= 0x80) {
      return false;
    }
  }
  return true;
}
#endif

class TableReply : public ::testing::TestWithParam<TableCase> {};

TEST_P(TableReply, CalcFinance) {
#if defined(_WIN32)
  if (!is_ascii(GetParam().line)) {
    GTEST_SKIP() << "CalcFinance reads the ANSI code page here (codec_win32_test.cpp)";
  }
#endif
  ::testing::internal::CaptureStdout();  // the banner of a line with no token
  const wchar_t *reply = CalcFinance(to_wide(GetParam().line).c_str());
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(narrow_for_message(reply), narrow_for_message(to_wide(GetParam().reply)));
}

// The kind the text says, as a host would have had to work it out.
zf_reply_kind kind_of_text(std::string_view text, std::string_view line) {
  if (text == "ERROR!") {
    return line.find_first_not_of(" \t\n") == std::string_view::npos ? ZF_REPLY_BANNER : ZF_REPLY_ERROR;
  }
  if (text.starts_with("Usage: ")) {
    return ZF_REPLY_USAGE;
  }
  if (text.starts_with("Unknown function: ")) {
    return ZF_REPLY_UNKNOWN;
  }
  return ZF_REPLY_RESULT;
}

TEST_P(TableReply, LinePath) {
  const std::string line = to_utf8(GetParam().line);
  const std::string expected = to_utf8(GetParam().reply);
  zf_line_reply reply;
  const std::size_t length = zf_calc_line(line.data(), line.size(), &reply);
  ASSERT_EQ(length, reply.length);
  EXPECT_EQ(std::string(reply.text, reply.length), expected);
  EXPECT_EQ(reply.text[reply.length], '\0');
  EXPECT_EQ(reply.kind, kind_of_text(expected, line));
  if (reply.kind == ZF_REPLY_RESULT) {
    // The value is the one the text shows, as the C library's printf writes it.
    char shown[400];
    std::snprintf(shown, sizeof shown, "%.2f", reply.value);
    const std::string number = std::isnan(reply.value) ? "nan" : shown;
    EXPECT_NE(expected.find(": " + number), std::string::npos) << "value " << reply.value;
    EXPECT_LE(reply.note_count, std::size_t{ZF_LINE_NUMBERS});
  } else {
    EXPECT_TRUE(std::isnan(reply.value));
    EXPECT_EQ(reply.note_count, 0u);
  }
}

std::string case_name(const ::testing::TestParamInfo<TableCase> &info) {
  return "line_" + std::to_string(info.param.line_number);
}

INSTANTIATE_TEST_SUITE_P(Table, TableReply, ::testing::ValuesIn(table()), case_name);

}  // namespace
}  // namespace zelkora::test
