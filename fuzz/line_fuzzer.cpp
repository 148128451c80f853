// Fuzz target over zf_calc_line: any bytes as a UTF-8 command line, held
// against CalcFinance on the same line as a host would decode it (invalid
// UTF-8 as U+FFFD, the line ended at its first zero byte). CalcFinance is
// held against the oracle by calc_finance_fuzzer; this target holds the two
// ways in to each other and to what line.h promises.
//
// Properties, for every input:
//   - the text is CalcFinance's reply, byte for byte, as UTF-8, zero-ended;
//   - the kind is the one the text and the banner say: ZF_REPLY_BANNER
//     exactly where CalcFinance writes the banner, and zf_calc_line writes
//     nothing itself;
//   - a result has a value (its text shows it) and one note a number the
//     command takes, each a whole token of the line as given: inside it,
//     with a delimiter or the line's end on either side.
#include <ZelkoraCalculatorFinance/command_entry.h>
#include <ZelkoraCalculatorFinance/line.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "oracle.hpp"
#include "stdout_probe.hpp"
#include "utf8.hpp"

namespace {

using zelkora::oracle::fail;

// As a host used to hand a line to CalcFinance: a line's first 1024 bytes,
// far past the 79 the library takes.
constexpr std::size_t kHostBytes = 1024;

std::wstring widened(const std::string &text) {
  std::wstring out(text.size() + 1, L'\0');
  out.resize(zelkora::utf8::decode(text.data(), text.size(), out.data(), text.size()));
  return out;
}

bool is_delimiter(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  zelkora::fuzz::capture_stdout();
  zelkora::fuzz::take_stdout();
  const auto *line = reinterpret_cast<const char *>(data);
  const std::string given(line, size);

  zf_line_reply reply;
  const std::size_t length = zf_calc_line(line, size, &reply);
  if (!zelkora::fuzz::take_stdout().empty()) {
    fail("zf_calc_line wrote to standard output", widened(given), L"", L"");
  }

  const std::size_t host_bytes = size < kHostBytes ? size : kHostBytes;
  std::wstring wide(host_bytes + 1, L'\0');
  wide.resize(zelkora::utf8::decode(line, host_bytes, wide.data(), host_bytes));
  const wchar_t *expected_wide = CalcFinance(wide.c_str());
  const bool banner = !zelkora::fuzz::take_stdout().empty();
  char expected[ZF_REPLY_BYTES];
  std::size_t consumed = 0;
  const std::size_t expected_length = zelkora::utf8::encode(expected_wide, expected, sizeof expected - 1, &consumed);
  const std::string want(expected, expected_length);

  if (length != reply.length || reply.length >= ZF_REPLY_BYTES || reply.text[reply.length] != '\0' ||
      std::string(reply.text, reply.length) != want) {
    fail("zf_calc_line's text is not CalcFinance's", wide, widened(std::string(reply.text, reply.length)),
         expected_wide);
  }

  zf_reply_kind kind = ZF_REPLY_RESULT;
  if (want == "ERROR!") {
    kind = banner ? ZF_REPLY_BANNER : ZF_REPLY_ERROR;
  } else if (want.rfind("Usage: ", 0) == 0) {
    kind = ZF_REPLY_USAGE;
  } else if (want.rfind("Unknown function: ", 0) == 0) {
    kind = ZF_REPLY_UNKNOWN;
  }
  if (reply.kind != kind) {
    fail("wrong kind of reply", wide, std::to_wstring(reply.kind), std::to_wstring(kind));
  }
  if (kind != ZF_REPLY_RESULT) {
    if (!std::isnan(reply.value) || reply.note_count != 0) {
      fail("a reply that is no result has a value or notes", wide, expected_wide, L"NaN, no notes");
    }
    return 0;
  }
  char shown[400];
  std::snprintf(shown, sizeof shown, ": %.2f", reply.value);
  if (!std::isnan(reply.value) && want.find(shown) == std::string::npos) {
    fail("the value is not the one the text shows", wide, widened(shown), expected_wide);
  }
  if (reply.note_count < 2 || reply.note_count > ZF_LINE_NUMBERS) {
    fail("a result has one note a number, two to four", wide, std::to_wstring(reply.note_count), L"2 to 4");
  }
  const std::size_t end = std::strlen(given.c_str());  // the line as read: up to its first zero byte
  std::size_t previous_end = 0;
  for (std::size_t i = 0; i < reply.note_count; ++i) {
    const zf_token_note &note = reply.notes[i];
    const bool inside = note.length > 0 && note.offset >= previous_end && note.offset + note.length <= end;
    bool whole = inside && (note.offset == 0 || is_delimiter(line[note.offset - 1])) &&
                 (note.offset + note.length == end || is_delimiter(line[note.offset + note.length]));
    for (std::size_t k = 0; whole && k < note.length; ++k) {
      whole = !is_delimiter(line[note.offset + k]);
    }
    if (!whole) {
      fail("a note is not a whole token of the line", wide, std::to_wstring(i), L"");
    }
    previous_end = note.offset + note.length;
  }
  return 0;
}
