// The one checking helper of the reply tests.
#pragma once

#include <ZelkoraCalculatorFinance/command_entry.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <type_traits>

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
      char code[16];
      std::snprintf(code, sizeof code, "\\u{%lx}",
                    static_cast<unsigned long>(static_cast<std::make_unsigned_t<wchar_t>>(c)));
      out += code;
    }
  }
  return out;
}

// Shows a case by its line in test names and failure messages.
inline void PrintTo(const ReplyCase &c, std::ostream *os) { *os << '"' << narrow_for_message(c.line) << '"'; }

inline void expect_reply(const std::wstring &line, const std::wstring &expected) {
  const wchar_t *reply = CalcFinance(line.c_str());
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(narrow_for_message(reply), narrow_for_message(expected)) << "for the line: " << narrow_for_message(line);
}

}  // namespace zelkora::test
