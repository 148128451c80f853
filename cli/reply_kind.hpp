// Tells a result line from the library's other replies.
#pragma once

#include <ZelkoraCalculatorFinance/command_entry.h>

#include <cstddef>
#include <cwchar>

namespace zelkora::cli {

// Longest reply as UTF-8 (each character at most four bytes), with its line
// feed.
inline constexpr std::size_t kReplyBytes = 4 * ZELKORA_FINANCE_LINE_MAX + 1;

// True for "Title: value (description)"; false for "ERROR!", a usage line
// and an unknown-function reply, which a host reports as errors. The
// prefixes' lengths come from the header's literals; the C functions keep
// the program free of the C++ runtime, which std::wstring_view::starts_with
// reaches in an unoptimised build (its out_of_range).
inline bool is_result_line(const wchar_t *reply) noexcept {
  constexpr wchar_t kUsage[] = ZELKORA_FINANCE_USAGE_PREFIX;
  constexpr wchar_t kUnknown[] = ZELKORA_FINANCE_UNKNOWN_PREFIX;
  return std::wcscmp(reply, ZELKORA_FINANCE_ERROR_REPLY) != 0 &&
         std::wcsncmp(reply, kUsage, sizeof kUsage / sizeof kUsage[0] - 1) != 0 &&
         std::wcsncmp(reply, kUnknown, sizeof kUnknown / sizeof kUnknown[0] - 1) != 0;
}

}  // namespace zelkora::cli
