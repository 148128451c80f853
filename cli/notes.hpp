// What the program says on standard error about how a line's numbers were
// read: a token that is not wholly a number, a rate that looks like a
// percentage; why a line too long got ERROR!. The reply and the notes'
// words are the library's.
#pragma once

#include <ZelkoraCalculatorFinance/line.h>

#include <cstddef>
#include <cstdio>

namespace zelkora::cli {

// One line per number token of reply that has a note, for the line of
// `length` bytes it was given, "note: " and the library's message
// (zf_note_text):
//   note: "1,000" was read as 1
//   note: a rate of 6 means 600 %; write 0.06 for 6 %
// and for a line longer than a command line may be, the reason for its
// ERROR!:
//   note: a command line holds at most 79 bytes; this one is longer
// Returns false when the stream refused them.
bool write_notes(std::FILE *stream, const char *line, std::size_t length, const zf_line_reply &reply) noexcept;

}  // namespace zelkora::cli
