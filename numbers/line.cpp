// The UTF-8 line path, exported for hosts that want the reply's kind and value.
#include <ZelkoraCalculatorFinance/line.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "command_names.hpp"
#include "help_banner.hpp"
#include "line_path.hpp"
#include "utf8.hpp"

namespace zelkora {
namespace {

// The text path's own types, mapped to line.h's: the same values, so that a
// kind is converted by a cast, and the same layout, so that the text path
// writes its notes into a zf_line_reply's as they are.
static_assert(kReplyTextBytes <= ZF_REPLY_BYTES, "a zf_line_reply holds every reply");
static_assert(kValueSlotCount == ZF_LINE_NUMBERS, "a zf_line_reply has a note for every number");
static_assert(static_cast<int>(ReplyKind::kResult) == ZF_REPLY_RESULT &&
                  static_cast<int>(ReplyKind::kUsage) == ZF_REPLY_USAGE &&
                  static_cast<int>(ReplyKind::kUnknown) == ZF_REPLY_UNKNOWN &&
                  static_cast<int>(ReplyKind::kError) == ZF_REPLY_ERROR &&
                  static_cast<int>(ReplyKind::kBanner) == ZF_REPLY_BANNER,
              "line.h's reply kinds are the text path's");
static_assert(kNoteNotANumber == ZF_NOTE_NOT_A_NUMBER && kNoteRatePercent == ZF_NOTE_RATE_PERCENT,
              "line.h's note flags are the text path's");
static_assert(sizeof(TokenNote) == sizeof(zf_token_note) &&
                  offsetof(TokenNote, offset) == offsetof(zf_token_note, offset) &&
                  offsetof(TokenNote, length) == offsetof(zf_token_note, length) &&
                  offsetof(TokenNote, value) == offsetof(zf_token_note, value) &&
                  offsetof(TokenNote, flags) == offsetof(zf_token_note, flags),
              "a zf_token_note is laid out as the text path's TokenNote");

// The line's length up to its first zero byte, looking at no more than n
// bytes, and whether those are all ASCII: eight bytes at a time while no
// zero byte is among them.
std::size_t measure(const char *line, std::size_t n, bool &ascii) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  std::uint64_t seen = 0;  // every byte's bits, or'd: no high bit only if all are ASCII
  std::size_t i = 0;
  for (; n - i >= 8; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, line + i, 8);
    if (((word - kOnes) & ~word & kHighs) != 0) {
      break;  // a zero byte in it
    }
    seen |= word;
  }
  for (; i < n && line[i] != '\0'; ++i) {
    seen |= static_cast<unsigned char>(line[i]);
  }
  ascii = (seen & kHighs) == 0;
  return i;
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
  bool ascii = true;
  const std::size_t n = line == nullptr ? 0 : measure(line, length < kLineSize ? length : kLineSize, ascii);
  if (n > ZELKORA_FINANCE_LINE_MAX) {
    return refuse(reply);
  }
  LineAnswer answer;
  answer.notes = reply.notes;
  std::size_t written = 0;
  if (ascii) {
    written = answer_line(line, n, answer, reply.text);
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
      zf_token_note &note = reply.notes[i];
      const std::size_t end = source[note.offset + note.length];
      note.offset = source[note.offset];
      note.length = end - note.offset;
    }
  }
  if (answer.kind == ReplyKind::kUnknown) {
    written = utf8::prefix_of_units(reply.text, written, ZELKORA_FINANCE_LINE_MAX);
  }
  reply.kind = static_cast<zf_reply_kind>(answer.kind);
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
