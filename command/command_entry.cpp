#include "command/command_entry.h"

#include <cstring>
#include <string_view>

#include "command/command_table.hpp"
#include "command/help_banner.hpp"
#include "command/number_format.hpp"
#include "command/number_parse.hpp"
#include "command/text_codec.hpp"
#include "command/tokenizer.hpp"

namespace zelkora {
namespace {

// A command line holds at most 79 bytes and a reply at most 79 characters,
// each with its terminator.
constexpr std::size_t kLineSize = 80;

constexpr const wchar_t *kErrorReply = L"ERROR!";
constexpr std::string_view kUnknownPrefix = "Unknown function: ";

// The last reply, valid until the next call.
char ResultLine[kLineSize];
wchar_t ReplyText[kLineSize];

void append(char *line, std::size_t &length, std::string_view text) noexcept {
  const std::size_t room = kLineSize - 1 - length;
  const std::size_t n = text.size() < room ? text.size() : room;
  std::memcpy(line + length, text.data(), n);
  length += n;
}

const wchar_t *unknown_command_reply(std::string_view token) noexcept {
  // Room for the prefix and the longest token before the reply is cut.
  char line[kUnknownPrefix.size() + kLineSize];
  std::memcpy(line, kUnknownPrefix.data(), kUnknownPrefix.size());
  std::memcpy(line + kUnknownPrefix.size(), token.data(), token.size());
  to_wide(line, kUnknownPrefix.size() + token.size(), ReplyText, kLineSize);
  return ReplyText;
}

// "Title: value (description)". The description's tail gives way when the
// line is too long; a value that would itself be cut is refused.
const wchar_t *result_reply(const CommandSpec &command, double result) noexcept {
  char number[kFixed2MaxLength];
  const std::size_t number_length = format_fixed2(result, number);
  if (command.title.size() + 2 + number_length > kLineSize - 1) {
    return kErrorReply;
  }
  std::size_t length = 0;
  append(ResultLine, length, command.title);
  append(ResultLine, length, ": ");
  append(ResultLine, length, std::string_view(number, number_length));
  append(ResultLine, length, " (");
  append(ResultLine, length, command.description);
  append(ResultLine, length, ")");
  ResultLine[length] = '\0';
  to_wide(ResultLine, length, ReplyText, kLineSize);
  return ReplyText;
}

const wchar_t *run(const wchar_t *command_line) noexcept {
  char CommandLine[kLineSize];
  CommandLine[0] = '\0';
  if (command_line != nullptr && to_8bit(command_line, CommandLine, kLineSize) == Narrowed::too_long) {
    return kErrorReply;
  }

  char TokenBuffer[kLineSize];
  std::memcpy(TokenBuffer, CommandLine, std::strlen(CommandLine) + 1);
  char *cursor = TokenBuffer;
  const char *const command_token = next_token(cursor);
  if (command_token == nullptr) {
    write_help_banner();
    return kErrorReply;
  }

  ValueSlots slots{};
  int token_count = 1;
  for (double &slot : slots) {
    const char *const token = next_token(cursor);
    if (token == nullptr) {
      break;
    }
    slot = parse_number(token);
    ++token_count;
  }

  const CommandSpec *const command = find_command(command_token);
  if (command == nullptr) {
    return unknown_command_reply(command_token);
  }
  if (token_count < command->minimum) {
    return command->usage;
  }
  return result_reply(*command, command->formula(slots));
}

}  // namespace
}  // namespace zelkora

extern "C" const wchar_t *ZELKORA_FINANCE_CALL CalcFinance(const wchar_t *command_line) {
  return zelkora::run(command_line);
}
