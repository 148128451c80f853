#include "command/command_entry.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cwchar>
#include <initializer_list>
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
wchar_t ReplyText[kLineSize];

// The fixed text of a result line, widened when the library is compiled so
// that a call only copies it: "Title: " before the value, " (description)"
// after it. Only ASCII goes in, which is the same in every 8-bit code page,
// so widening byte by byte is the conversion the line would get anyway.
struct WidePiece {
  wchar_t text[kLineSize] = {};
  std::size_t length = 0;
  bool ascii = true;  // and fits: checked for every row below
};

constexpr WidePiece widen(std::initializer_list<std::string_view> parts) {
  WidePiece piece;
  for (const std::string_view part : parts) {
    for (const char c : part) {
      if (static_cast<unsigned char>(c) >= 0x80 || piece.length == kLineSize - 1) {
        piece.ascii = false;
        return piece;
      }
      piece.text[piece.length++] = static_cast<wchar_t>(c);
    }
  }
  return piece;
}

struct ResultPieces {
  WidePiece head;  // "Title: "
  WidePiece tail;  // " (description)"
};

constexpr auto kResultPieces = [] {
  std::array<ResultPieces, std::size(kCommandTable)> pieces{};
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    pieces[i].head = widen({kCommandTable[i].title, ": "});
    pieces[i].tail = widen({" (", kCommandTable[i].description, ")"});
  }
  return pieces;
}();

static_assert(std::all_of(kResultPieces.begin(), kResultPieces.end(),
                          [](const ResultPieces &p) { return p.head.ascii && p.tail.ascii; }),
              "titles and descriptions must be ASCII and fit in a line");

void append(wchar_t *line, std::size_t &length, const wchar_t *text, std::size_t n) noexcept {
  const std::size_t room = kLineSize - 1 - length;
  const std::size_t take = n < room ? n : room;
  std::wmemcpy(line + length, text, take);
  length += take;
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
  const ResultPieces &pieces = kResultPieces[static_cast<std::size_t>(&command - kCommandTable)];
  if (pieces.head.length + number_length > kLineSize - 1) {
    return kErrorReply;
  }
  std::size_t length = 0;
  append(ReplyText, length, pieces.head.text, pieces.head.length);
  // Digits, sign and point, or "inf" and "nan": ASCII, widened one by one.
  for (std::size_t i = 0; i < number_length; ++i) {
    ReplyText[length++] = static_cast<wchar_t>(number[i]);
  }
  append(ReplyText, length, pieces.tail.text, pieces.tail.length);
  ReplyText[length] = 0;
  return ReplyText;
}

const wchar_t *run(const wchar_t *command_line) noexcept {
  // The converted line is read only through its tokens, so the tokenizer cuts
  // it where it stands rather than in a second copy.
  char TokenBuffer[kLineSize];
  TokenBuffer[0] = '\0';
  if (command_line != nullptr && to_8bit(command_line, TokenBuffer, kLineSize) == Narrowed::too_long) {
    return kErrorReply;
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
  const CommandSpec *const command = find_command(name);
  if (command == nullptr) {
    return unknown_command_reply(name);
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
