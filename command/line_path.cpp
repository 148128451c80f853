#include "line_path.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "command_table.hpp"
#include "number_format.hpp"
#include "number_parse.hpp"
#include "tokenizer.hpp"

namespace zelkora {
namespace {

std::size_t copy(char *text, std::string_view piece) noexcept {
  std::memcpy(text, piece.data(), piece.size());
  return piece.size();
}

// Values below this are at most 1 + 40 + 3 characters as "%.2f" writes
// them.
constexpr double kDirectLimit = 1e40;
constexpr std::size_t kDirectLength = 44;

// Copies a fixed piece in blocks of a constant size, which the compiler turns
// into a few vector moves rather than a call into the C library. The last
// block may run past the piece into its zero padding, and past the new length
// into room that is written later or left unread; never past kLineSize bytes
// of text, nor past the piece.
constexpr std::size_t kBlock = 16;

void append(char *text, std::size_t &length, const BytePiece &piece) noexcept {
  const std::size_t room = kLineSize - 1 - length;
  const std::size_t take = piece.length < room ? piece.length : room;
  std::size_t i = 0;
  for (; i < take && kLineSize - (length + i) >= kBlock; i += kBlock) {
    std::memcpy(text + length + i, piece.text + i, kBlock);
  }
  for (; i < take; ++i) {
    text[length + i] = piece.text[i];
  }
  length += take;
}

// A number token starting at p (not a delimiter), read in one pass where it
// is wholly a number: its value, and through token_end and whole where the
// token ends and whether the number took all of it. White space the number
// may start with (\r, \v, \f) is part of the token; a delimiter after it
// ends the token there.
double read_number_token(const char *p, const char *end, const char *&token_end, bool &whole) noexcept {
  const char *lead = p;
  while (lead < end && (*lead == '\r' || *lead == '\v' || *lead == '\f')) {
    ++lead;
  }
  ReadNumber number{0.0, lead};
  if (lead < end && !is_delimiter(*lead)) {
    number = read_number(lead, end);  // a number holds no delimiter: it ends inside the token
  }
  const char *q = number.end;
  whole = number.end != lead && (q == end || is_delimiter(*q));
  while (q < end && !is_delimiter(*q)) {
    ++q;
  }
  token_end = q;
  return number.value;
}

std::size_t refuse(LineAnswer &answer, ReplyKind kind, char *text) noexcept {
  answer.kind = kind;
  answer.value = std::numeric_limits<double>::quiet_NaN();
  answer.note_count = 0;
  return copy(text, kErrorReply);
}

}  // namespace

std::size_t answer_line(const char *line, std::size_t length, LineAnswer &answer, char *text) noexcept {
  const char *cursor = line;
  const char *const end = line + length;
  answer.command = nullptr;
  const Token name = next_token(cursor, end);
  if (name.text == nullptr) {
    return refuse(answer, ReplyKind::kBanner, text);
  }
  const CommandRow *const command = find_command(std::string_view(name.text, name.length));
  if (command == nullptr) {
    answer.kind = ReplyKind::kUnknown;
    answer.value = std::numeric_limits<double>::quiet_NaN();
    answer.note_count = 0;
    const std::size_t prefix = copy(text, kUnknownPrefix);
    return prefix + copy(text + prefix, std::string_view(name.text, name.length));
  }
  answer.command = command;
  ValueSlots slots{};
  const auto count = static_cast<std::size_t>(command->minimum - 1);
  for (std::size_t i = 0; i < count; ++i) {
    while (cursor < end && is_delimiter(*cursor)) {
      ++cursor;
    }
    if (cursor == end) {
      answer.kind = ReplyKind::kUsage;
      answer.value = std::numeric_limits<double>::quiet_NaN();
      answer.note_count = 0;
      return copy(text, command->usage);
    }
    const char *const token = cursor;
    bool whole = false;
    const double value = read_number_token(token, end, cursor, whole);
    slots[i] = value;
    if (answer.notes != nullptr) {
      unsigned flags = whole ? 0u : unsigned{kNoteNotANumber};
      if ((command->rate_slots >> i & 1u) != 0 && value >= 1.0) {
        flags |= kNoteRatePercent;
      }
      const TokenNote note{static_cast<std::size_t>(token - line), static_cast<std::size_t>(cursor - token), value,
                           flags};
      std::memcpy(static_cast<char *>(answer.notes) + (i * sizeof note), &note, sizeof note);
    }
  }
  const double result = command->formula(slots);

  // "Title: value (description)". The description's tail gives way when the
  // line is too long; a value that would itself be cut is refused. A value
  // below kDirectLimit is written in place after the title (its text is
  // short); a larger one, which is seldom, on the stack first.
  std::size_t written = 0;
  append(text, written, command->head);
  std::size_t number_length = 0;
  if (written <= kReplyTextBytes - kDirectLength && (std::fabs(result) < kDirectLimit || !std::isfinite(result))) {
    number_length = format_fixed2(result, text + written);
  } else {
    char number[kFixed2MaxLength];
    number_length = format_fixed2(result, number);
    if (written + number_length <= kLineSize - 1) {
      std::memcpy(text + written, number, number_length);
    }
  }
  if (written + number_length > kLineSize - 1) {
    return refuse(answer, ReplyKind::kError, text);
  }
  answer.value_offset = written;
  answer.value_length = number_length;
  written += number_length;
  append(text, written, command->tail);
  answer.kind = ReplyKind::kResult;
  answer.value = result;
  answer.note_count = count;
  return written;
}

}  // namespace zelkora
