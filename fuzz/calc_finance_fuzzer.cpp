// Fuzz target over CalcFinance: any wide command line, held against the
// reply the oracle (tests/oracle) works out, not only checked for survival.
//
// Properties, for every input:
//   - the reply is never null and ends within 80 characters;
//   - it is exactly the expected one: "ERROR!", a usage line, "Unknown
//     function: NAME" cut to 79 characters, or "Title: value (description)"
//     with the value as printf's "%.2f" writes it, cut to 79 characters;
//   - the help banner is written, whole, for a line with no token and only then;
//   - the caller's line is left as it was.
#include <ZelkoraCalculatorFinance/command_entry.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "oracle.hpp"
#include "stdout_probe.hpp"

namespace {

using zelkora::oracle::fail;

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

// Fuzzer bytes as a wide command line, up to the first zero byte: well-formed
// UTF-8 gives its code points, and so do the lenient forms UTF-8 forbids
// (surrogates, overlong 2-to-4 byte forms, values up to 0x1FFFFF); the bytes
// F8 to FF, which UTF-8 never uses, stand for wide values a UTF-8 text cannot
// carry; any other stray byte stands for itself (U+0080 to U+00FF).
std::wstring wide_from_bytes(const std::uint8_t *data, std::size_t size) {
  // Values a UTF-8 text cannot carry, for the bytes F8 to FF.
  static constexpr std::uint32_t kUnencodable[8] = {0xD800,   0xDBFF,     0xDC00,     0xDFFF,
                                                    0x110000, 0x7FFFFFFF, 0xFFFFFFFF, 0x80000000};
  std::wstring out;
  std::size_t i = 0;
  while (i < size && data[i] != 0) {
    const std::uint8_t lead = data[i];
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (lead >= 0xF8) {
      out += static_cast<wchar_t>(kUnencodable[lead - 0xF8]);
      ++i;
      continue;
    }
    bool complete = lead >= 0xC0 && i + length <= size;
    for (std::size_t k = 1; complete && k < length; ++k) {
      complete = (data[i + k] & 0xC0) == 0x80;
    }
    if (!complete) {
      out += static_cast<wchar_t>(lead);
      ++i;
      continue;
    }
    std::uint32_t c = lead & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
    for (std::size_t k = 1; k < length; ++k) {
      c = (c << 6) | (data[i + k] & 0x3Fu);
    }
    if (c == 0) {
      break;  // an overlong zero ends the line as a zero byte would
    }
    out += static_cast<wchar_t>(c);
    i += length;
  }
  return out;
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
  const std::wstring text = wide_from_bytes(data, size);
  const std::vector<wchar_t> line(text.c_str(), text.c_str() + text.size() + 1);

  const wchar_t *raw = CalcFinance(line.data());
  const std::string written = zelkora::fuzz::take_stdout();
  const std::wstring_view reply = checked_reply(raw, text);

  if (std::wstring_view(line.data(), text.size()) != text || line.back() != 0) {
    fail("the caller's line was changed", text, reply, L"");
  }
  const zelkora::oracle::Reply expected = zelkora::oracle::reply_to(text);
  if (reply != expected.text) {
    fail("wrong reply", text, reply, expected.text);
  }
  if (expected.banner ? written != banner : !written.empty()) {
    fail(expected.banner ? "the banner is missing or not whole" : "output written for a line with a token", text, reply,
         expected.text);
  }
  return 0;
}
