// The one checking helper of the reply tests.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <ZelkoraCalculatorFinance/command_entry.h>

namespace zelkora::test {

// A case of the table: the command line and the reply it must get.
struct ReplyCase {
  const wchar_t *line;
  const wchar_t *reply;
};

inline std::string narrow_for_message(const std::wstring &text) {
  std::string out;
  for (wchar_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\u{" + std::to_string(static_cast<unsigned long>(c)) + "}";
    }
  }
  return out;
}

// Shows a case by its line in test names and failure messages.
inline void PrintTo(const ReplyCase &c, std::ostream *os) {
  *os << '"' << narrow_for_message(c.line) << '"';
}

inline void expect_reply(const std::wstring &line, const std::wstring &expected) {
  const wchar_t *reply = CalcFinance(line.c_str());
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(narrow_for_message(reply), narrow_for_message(expected)) << "for the line: " << narrow_for_message(line);
}

}  // namespace zelkora::test
