// The WebAssembly module's edge: UTF-8 text in from JavaScript, CalcFinance
// on wide text, its reply out as UTF-8. The loader
// (package/zelkora-calculator-finance.js) writes a line into the input
// buffer, calls zelkora_calc with its length and reads the reply from the
// reply buffer; nothing is allocated and nothing is kept beyond the last
// reply, as in the library itself.
#include <ZelkoraCalculatorFinance/command_entry.h>

#include <cstddef>

#include "help_banner.hpp"
#include "utf8.hpp"

#define ZELKORA_WASM_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace {

// Larger than the longest line the library takes (ZELKORA_FINANCE_LINE_MAX
// bytes) by more than one character's bytes: the loader writes whole
// characters while they fit, so a longer line arrives with more than that
// many bytes before its end and the library refuses it, exactly as it refuses
// the whole line. A zero character ends the line where it stands, as it does
// for a C caller.
constexpr std::size_t kInputCapacity = 256;
// A reply is at most ZELKORA_FINANCE_LINE_MAX characters of at most four bytes each.
constexpr std::size_t kReplyCapacity = ZELKORA_FINANCE_LINE_MAX * 4;

char input[kInputCapacity];
wchar_t wide_input[kInputCapacity + 1];
char reply[kReplyCapacity];

}  // namespace

ZELKORA_WASM_EXPORT("zelkora_input") char *zelkora_input() noexcept { return input; }

ZELKORA_WASM_EXPORT("zelkora_input_capacity") std::size_t zelkora_input_capacity() noexcept { return kInputCapacity; }

ZELKORA_WASM_EXPORT("zelkora_reply") const char *zelkora_reply() noexcept { return reply; }

ZELKORA_WASM_EXPORT("zelkora_reply_capacity") std::size_t zelkora_reply_capacity() noexcept { return kReplyCapacity; }

// Answers the first n bytes of the input buffer; returns the reply's length
// in bytes.
ZELKORA_WASM_EXPORT("zelkora_calc") std::size_t zelkora_calc(std::size_t n) noexcept {
  const std::size_t length =
      zelkora::utf8::decode(input, n < kInputCapacity ? n : kInputCapacity, wide_input, kInputCapacity);
  wide_input[length] = 0;
  const wchar_t *const answer = CalcFinance(wide_input);
  std::size_t consumed = 0;
  return zelkora::utf8::encode(answer, reply, kReplyCapacity, &consumed);
}

// The help banner the library writes for an empty line, for the loader to
// hand out as text (what the library writes to standard output is dropped).
ZELKORA_WASM_EXPORT("zelkora_help_banner") const char *zelkora_help_banner() noexcept {
  return zelkora::help_banner_text().data();
}

ZELKORA_WASM_EXPORT("zelkora_help_banner_size") std::size_t zelkora_help_banner_size() noexcept {
  return zelkora::help_banner_text().size();
}
