// CalcFinance: the line path (line_path.hpp) behind wide text, converted at
// the boundary.
#include <ZelkoraCalculatorFinance/command_entry.h>

#include "help_banner.hpp"
#include "line_path.hpp"
#include "reply_storage.hpp"
#include "text_codec.hpp"

namespace zelkora {
namespace {

constexpr const wchar_t *kWideErrorReply = ZELKORA_FINANCE_ERROR_REPLY;

// Widens ASCII text[from, to) into reply at the same places.
void widen(const char *text, std::size_t from, std::size_t to, wchar_t *reply) noexcept {
  for (std::size_t i = from; i < to; ++i) {
    reply[i] = static_cast<wchar_t>(text[i]);
  }
}

const wchar_t *run(const wchar_t *command_line) noexcept {
  char line[kLineSize];
  std::size_t length = 0;
  if (command_line != nullptr) {
    switch (to_8bit(command_line, line, kLineSize, &length)) {
      case Narrowed::ok:
        break;
      case Narrowed::too_long:
        return kWideErrorReply;  // nothing is computed from a cut line
      case Narrowed::failed:
        // Text the system cannot convert is answered as a line without a
        // command: the banner tells the caller what a line holds.
        write_help_banner();
        return kWideErrorReply;
    }
  }

  LineAnswer answer;
  answer.notes = nullptr;  // CalcFinance's reply has no notes
  char text[kReplyTextBytes];
  const std::size_t text_length = answer_line(line, length, answer, text);
  switch (answer.kind) {
    case ReplyKind::kResult: {
      wchar_t *const reply = reply_storage();
      if (reply == nullptr) {
        return kWideErrorReply;
      }
      // A result line is ASCII, which widens byte for byte in every code
      // page; it never passes a line. The title and the description were
      // copied in blocks and are widened in blocks from the same places;
      // the value, written a byte or two at a time, is widened byte by byte,
      // so that no wide load waits on the narrow stores.
      const std::size_t value_end = answer.value_offset + answer.value_length;
      widen(text, 0, answer.value_offset, reply);
      for (std::size_t i = answer.value_offset; i < value_end; ++i) {
        reply[i] = static_cast<wchar_t>(text[i]);
      }
      widen(text, value_end, text_length, reply);
      reply[text_length] = 0;
      return reply;
    }
    case ReplyKind::kUnknown: {
      wchar_t *const reply = reply_storage();
      if (reply == nullptr) {
        return kWideErrorReply;
      }
      // The token goes back through the codec with the prefix, cut there to
      // a line of whole characters.
      to_wide(text, text_length, reply, kLineSize);
      return reply;
    }
    case ReplyKind::kUsage:
      return answer.command->wide_usage.text;
    case ReplyKind::kBanner:
      write_help_banner();
      return kWideErrorReply;
    case ReplyKind::kError:
      break;
  }
  return kWideErrorReply;
}

}  // namespace
}  // namespace zelkora

extern "C" const wchar_t *ZELKORA_FINANCE_CALL CalcFinance(const wchar_t *command_line) {
  return zelkora::run(command_line);
}
