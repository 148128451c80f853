#include <ZelkoraCalculatorFinance/command_entry.h>

#include <array>
#include <cstring>
#include <string_view>

#include "command_table.hpp"
#include "help_banner.hpp"
#include "number_format.hpp"
#include "number_parse.hpp"
#include "reply_storage.hpp"
#include "text_codec.hpp"
#include "tokenizer.hpp"

namespace zelkora {
namespace {

constexpr const wchar_t *kErrorReply = ZELKORA_FINANCE_ERROR_REPLY;

// The unknown-command prefix as 8-bit text: it is ASCII, the same in every
// code page, and goes through the conversion with the token.
constexpr std::wstring_view kWideUnknownPrefix = ZELKORA_FINANCE_UNKNOWN_PREFIX;
constexpr auto kUnknownPrefixBytes = [] {
  std::array<char, kWideUnknownPrefix.size()> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(kWideUnknownPrefix[i]);
  }
  return bytes;
}();
constexpr std::string_view kUnknownPrefix(kUnknownPrefixBytes.data(), kUnknownPrefixBytes.size());

// Copies a fixed piece in blocks of a constant size, which the compiler turns
// into a few vector moves rather than a call into the C library. The last
// block may run past the piece into its zero padding, and past the new length
// into room that is written later or left unread; never past either array.
void append(wchar_t *line, std::size_t &length, const WidePiece &piece) noexcept {
  constexpr std::size_t kBlock = 8;
  const std::size_t room = kLineSize - 1 - length;
  const std::size_t take = piece.length < room ? piece.length : room;
  std::size_t i = 0;
  for (; i < take && kLineSize - (length + i) >= kBlock; i += kBlock) {
    std::memcpy(line + length + i, piece.text + i, kBlock * sizeof(wchar_t));
  }
  for (; i < take; ++i) {
    line[length + i] = piece.text[i];
  }
  length += take;
}

const wchar_t *unknown_command_reply(std::string_view token) noexcept {
  wchar_t *const reply = reply_storage();
  if (reply == nullptr) {
    return kErrorReply;
  }
  // Room for the prefix and the longest token before the reply is cut.
  char line[kUnknownPrefix.size() + kLineSize];
  std::memcpy(line, kUnknownPrefix.data(), kUnknownPrefix.size());
  std::memcpy(line + kUnknownPrefix.size(), token.data(), token.size());
  to_wide(line, kUnknownPrefix.size() + token.size(), reply, kLineSize);
  return reply;
}

// "Title: value (description)". The description's tail gives way when the
// line is too long; a value that would itself be cut is refused.
const wchar_t *result_reply(const CommandRow &command, double result) noexcept {
  char number[kFixed2MaxLength];
  const std::size_t number_length = format_fixed2(result, number);
  if (command.head.length + number_length > kLineSize - 1) {
    return kErrorReply;
  }
  wchar_t *const reply = reply_storage();
  if (reply == nullptr) {
    return kErrorReply;
  }
  std::size_t length = 0;
  append(reply, length, command.head);
  // Digits, sign and point, or "inf" and "nan": ASCII, widened one by one.
  for (std::size_t i = 0; i < number_length; ++i) {
    reply[length++] = static_cast<wchar_t>(number[i]);
  }
  append(reply, length, command.tail);
  reply[length] = 0;
  return reply;
}

const wchar_t *run(const wchar_t *command_line) noexcept {
  // The converted line is read only through its tokens, so the tokenizer cuts
  // it where it stands rather than in a second copy.
  char TokenBuffer[kLineSize];
  TokenBuffer[0] = '\0';
  if (command_line != nullptr) {
    switch (to_8bit(command_line, TokenBuffer, kLineSize)) {
      case Narrowed::ok:
        break;
      case Narrowed::too_long:
        return kErrorReply;  // nothing is computed from a cut line
      case Narrowed::failed:
        // Text the system cannot convert is answered as a line without a
        // command: the banner tells the caller what a line holds.
        write_help_banner();
        return kErrorReply;
    }
  }

  char *cursor = TokenBuffer;
  const Token command_token = take_token(cursor);
  if (command_token.text == nullptr) {
    write_help_banner();
    return kErrorReply;
  }

  ValueSlots slots{};
  int token_count = 1;
  for (double &slot : slots) {
    const Token token = take_token(cursor);
    if (token.text == nullptr) {
      break;
    }
    slot = parse_number(token.text, token.text + token.length);
    ++token_count;
  }

  const std::string_view name(command_token.text, command_token.length);
  const CommandRow *const command = find_command(name);
  if (command == nullptr) {
    return unknown_command_reply(name);
  }
  if (token_count < command->minimum) {
    return command->usage.data();
  }
  return result_reply(*command, command->formula(slots));
}

}  // namespace
}  // namespace zelkora

extern "C" const wchar_t *ZELKORA_FINANCE_CALL CalcFinance(const wchar_t *command_line) {
  return zelkora::run(command_line);
}
