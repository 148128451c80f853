// Tells a result line from the library's other replies.
#pragma once

#include <ZelkoraCalculatorFinance/command_entry.h>

#include <string_view>

namespace zelkora::cli {

// Longest reply as UTF-8 (each character at most four bytes), with its line
// feed.
inline constexpr std::size_t kReplyBytes = 4 * ZELKORA_FINANCE_LINE_MAX + 1;

// True for "Title: value (description)"; false for "ERROR!", a usage line
// and an unknown-function reply, which a host reports as errors.
inline bool is_result_line(std::wstring_view reply) noexcept {
  return reply != ZELKORA_FINANCE_ERROR_REPLY && !reply.starts_with(ZELKORA_FINANCE_USAGE_PREFIX) &&
         !reply.starts_with(ZELKORA_FINANCE_UNKNOWN_PREFIX);
}

}  // namespace zelkora::cli
