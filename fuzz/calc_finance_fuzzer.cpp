// Fuzz target over CalcFinance: any wide command line, held against the
// reply the oracle works out, not only checked for survival.
//
// Properties, for every input:
//   - the reply is never null and ends within 80 characters;
//   - it is exactly the expected one: "ERROR!", a usage line, "Unknown
//     function: NAME" cut to 79 characters, or "Title: value (description)"
//     with the value as printf's "%.2f" writes it, cut to 79 characters;
//   - the help banner is written, whole, for a line with no token and only then;
//   - the caller's line is left as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <ZelkoraCalculatorFinance/command_entry.h>
#include "reply_oracle.hpp"
#include "stdout_probe.hpp"

namespace {

using zelkora::fuzz::fail;

constexpr std::size_t kReplySize = 80;

// The banner as the library wrote it for a null line, which must read as an
// empty one; every later banner must be the same bytes.
const std::string &reference_banner() {
  static const std::string banner = [] {
    zelkora::fuzz::capture_stdout();
    zelkora::fuzz::take_stdout();
    const wchar_t *reply = CalcFinance(nullptr);
    std::string written = zelkora::fuzz::take_stdout();
    if (reply == nullptr || std::wstring_view(reply) != L"ERROR!" || written.empty()) {
      fail("a null line must be answered as an empty one", L"(null)", reply != nullptr ? reply : L"(null)", L"ERROR!");
    }
    return written;
  }();
  return banner;
}

std::wstring_view checked_reply(const wchar_t *reply, std::wstring_view line) {
  if (reply == nullptr) {
    fail("null reply", line, L"(null)", L"");
  }
  std::size_t length = 0;
  while (length < kReplySize && reply[length] != 0) {
    ++length;
  }
  if (length == kReplySize) {
    fail("reply not terminated within 80 characters", line, std::wstring_view(reply, kReplySize), L"");
  }
  return {reply, length};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string &banner = reference_banner();

  // Exactly as long as the line and its terminator, so that reading past the
  // end is caught by the address sanitizer.
  const std::wstring text = zelkora::fuzz::wide_from_bytes(data, size);
  const std::vector<wchar_t> line(text.c_str(), text.c_str() + text.size() + 1);

  const wchar_t *raw = CalcFinance(line.data());
  const std::string written = zelkora::fuzz::take_stdout();
  const std::wstring_view reply = checked_reply(raw, text);

  if (std::wstring_view(line.data(), text.size()) != text || line.back() != 0) {
    fail("the caller's line was changed", text, reply, L"");
  }
  const zelkora::fuzz::ExpectedReply expected = zelkora::fuzz::expected_reply(text.c_str());
  if (reply != expected.text) {
    fail("wrong reply", text, reply, expected.text);
  }
  if (expected.banner ? written != banner : !written.empty()) {
    fail(expected.banner ? "the banner is missing or not whole" : "output written for a line with a token", text, reply,
         expected.text);
  }
  return 0;
}
