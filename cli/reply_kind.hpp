// Tells a result line from the library's other replies.
#pragma once

#include <cwchar>

namespace zelkora::cli {

// True for "Title: value (description)"; false for "ERROR!", a usage line
// and an unknown-function reply, which a host reports as errors.
inline bool is_result_line(const wchar_t *reply) noexcept {
  return std::wcscmp(reply, L"ERROR!") != 0 && std::wcsncmp(reply, L"Usage: ", 7) != 0 &&
         std::wcsncmp(reply, L"Unknown function: ", 18) != 0;
}

}  // namespace zelkora::cli
