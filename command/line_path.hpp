// The one path from a command line to its reply, on 8-bit text: CalcFinance
// (wide text, converted at its boundary) and zf_calc_line (UTF-8) both answer
// through it. The command is looked up first, then only its own numbers are
// read, each with a note of how it was read. Its types are its own: the
// typed line API (line.h, numbers/line.cpp) maps them to its C ones, so the
// text path depends on nothing above it.
#pragma once

#include <cstddef>

#include "command_row.hpp"

namespace zelkora {

// Bytes of a reply before the unknown-command reply is cut to a line: the
// prefix and a whole command line.
inline constexpr std::size_t kReplyTextBytes = kUnknownPrefix.size() + kLineSize;
static_assert(kReplyTextBytes >= kLineSize + 16, "a result line is assembled in blocks of 16 bytes");

enum class ReplyKind {
  kResult,   // "Title: value (description)"; value is set
  kUsage,    // the command's usage line: too few numbers
  kUnknown,  // "Unknown function: NAME"
  kError,    // "ERROR!": the line too long, or the value too wide
  kBanner,   // "ERROR!" for a line with no token: a host shows the help banner
};

// What was read from one number token: its flags are these bits, 0 for a
// token read wholly as a number.
inline constexpr unsigned kNoteNotANumber = 1u;   // the token is not wholly a number: "1,000" read as 1, "abc" as 0
inline constexpr unsigned kNoteRatePercent = 2u;  // a rate argument of 1 or more: 6 means 600 %
struct TokenNote {
  std::size_t offset;  // where the token starts in the line, in bytes
  std::size_t length;  // its length in bytes
  double value;        // what it was read as
  unsigned flags;
};

struct LineAnswer {
  ReplyKind kind;
  double value;               // the result for kResult, NaN otherwise
  const CommandRow *command;  // the row, for a result and a usage reply
  std::size_t note_count;     // the command's numbers, for a result only
  // Room for kValueSlotCount notes laid out as TokenNote, the caller's,
  // written (as bytes, so that the caller may give a struct of the same
  // layout, as numbers/line.cpp gives line.h's) for each number read; or null.
  void *notes;
  std::size_t value_offset;  // where a result's value stands in its text,
  std::size_t value_length;  // and its length
};

// Answers the line [line, line + length): 8-bit text of at most
// ZELKORA_FINANCE_LINE_MAX bytes holding no zero byte (the caller has refused
// a longer line and ended the line at its first zero byte). Writes the reply
// to text, which holds kReplyTextBytes, and returns its length; no
// terminator. An unknown command's reply is not cut: each caller cuts it to
// ZELKORA_FINANCE_LINE_MAX characters of its own text. A banner reply is
// "ERROR!"; nothing is written to any stream. Any thread, no allocation.
std::size_t answer_line(const char *line, std::size_t length, LineAnswer &answer, char *text) noexcept;

}  // namespace zelkora
