// The UTF-8 line path, exported for hosts that want the reply's kind and value.
#include <ZelkoraCalculatorFinance/line.h>

#include <cstring>
#include <limits>

#include "command_names.hpp"
#include "help_banner.hpp"
#include "line_path.hpp"
#include "utf8.hpp"

namespace zelkora {
namespace {

bool is_ascii(const char *text, std::size_t n) noexcept {
  unsigned char seen = 0;
  for (std::size_t i = 0; i < n; ++i) {
    seen |= static_cast<unsigned char>(text[i]);
  }
  return seen < 0x80;
}

// "ERROR!" for a line longer than a line may be.
std::size_t refuse(zf_line_reply &reply) noexcept {
  reply.kind = ZF_REPLY_ERROR;
  reply.value = std::numeric_limits<double>::quiet_NaN();
  reply.note_count = 0;
  std::memcpy(reply.text, kErrorReply.data(), kErrorReply.size());
  reply.text[kErrorReply.size()] = '\0';
  reply.length = kErrorReply.size();
  return reply.length;
}

std::size_t answer_utf8(const char *line, std::size_t length, zf_line_reply &reply) noexcept {
  // The line ends at its first zero byte; past a line's worth of bytes it is
  // refused, and looked at no further.
  std::size_t n = line == nullptr ? 0 : (length < kLineSize ? length : kLineSize);
  if (const void *zero = n == 0 ? nullptr : std::memchr(line, 0, n); zero != nullptr) {
    n = static_cast<std::size_t>(static_cast<const char *>(zero) - line);
  }
  if (n > ZELKORA_FINANCE_LINE_MAX) {
    return refuse(reply);
  }
  LineAnswer answer;
  std::size_t written = 0;
  if (is_ascii(line, n)) {
    written = answer_line(line, n, answer, reply.text);
    std::memcpy(reply.notes, answer.notes, answer.note_count * sizeof answer.notes[0]);
  } else {
    // Each invalid sequence counts as the U+FFFD it is read as, as it does
    // where a host decodes the line for CalcFinance; the notes point into
    // the caller's own line.
    char repaired[kLineSize];
    std::size_t source[kLineSize + 1];
    const std::size_t m = utf8::repair(line, n, repaired, ZELKORA_FINANCE_LINE_MAX, source);
    if (m > ZELKORA_FINANCE_LINE_MAX) {
      return refuse(reply);
    }
    written = answer_line(repaired, m, answer, reply.text);
    for (std::size_t i = 0; i < answer.note_count; ++i) {
      zf_token_note note = answer.notes[i];
      note.offset = source[answer.notes[i].offset];
      note.length = source[answer.notes[i].offset + answer.notes[i].length] - note.offset;
      reply.notes[i] = note;
    }
  }
  if (answer.kind == ZF_REPLY_UNKNOWN) {
    written = utf8::prefix_of_units(reply.text, written, ZELKORA_FINANCE_LINE_MAX);
  }
  reply.kind = answer.kind;
  reply.value = answer.value;
  reply.note_count = answer.note_count;
  reply.text[written] = '\0';
  reply.length = written;
  return written;
}

}  // namespace
}  // namespace zelkora

extern "C" {

size_t zf_calc_line(const char *line, size_t length, zf_line_reply *reply) {
  return zelkora::answer_utf8(line, length, *reply);
}

const char *zf_help_banner(size_t *length) {
  const std::string_view banner = zelkora::help_banner_text();
  if (length != nullptr) {
    *length = banner.size();
  }
  return banner.data();
}

size_t zf_command_count(void) { return zelkora::kCommandCount; }

const char *zf_command_name(size_t index) {
  return index < zelkora::kCommandCount ? zelkora::kCommandNames[index].data() : nullptr;
}

}  // extern "C"
