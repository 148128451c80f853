// What the program says on standard error about how a line's numbers were
// read: a token that is not wholly a number, a rate that looks like a
// percentage. The reply itself stays the library's.
#pragma once

#include <ZelkoraCalculatorFinance/line.h>

#include <cstddef>
#include <cstdio>

namespace zelkora::cli {

// Longest text format_shortest writes, with its terminator.
inline constexpr std::size_t kShortestBytes = 32;

// The shortest decimal text that reads back as value ("0.06", "600",
// "1e+300", "inf"), with the decimal point moved shift places (2: value times
// 100, -2: value divided by 100) on the digits, so that no binary rounding
// noise comes in. Returns out.
const char *format_shortest(double value, int shift, char (&out)[kShortestBytes]) noexcept;

// One line per number token of reply that has a note, for the line it was
// given:
//   note: "1,000" was read as 1
//   note: a rate of 6 means 600 %; write 0.06 for 6 %
// Returns false when the stream refused them.
bool write_notes(std::FILE *stream, const char *line, const zf_line_reply &reply) noexcept;

}  // namespace zelkora::cli
