// Batch mode: one command line per input line, one reply line per command line.
#pragma once

#include <ZelkoraCalculatorFinance/line.h>

#include <cstddef>
#include <cstdio>

namespace zelkora::cli {

// Bytes of one line kept for the library, from standard input, the
// calculator or the arguments. A longer line is cut here, which still leaves
// it far beyond the bytes the library accepts, so the library refuses it as
// it would the whole line.
inline constexpr std::size_t kLineBytes = 1024;

// Longest reply as UTF-8 (each character at most four bytes), with its line
// feed.
inline constexpr std::size_t kReplyBytes = ZF_REPLY_BYTES;

// Bytes read from the input at a time, unless BatchOptions says otherwise.
inline constexpr std::size_t kBatchBlockSize = 1 << 16;

// The most threads batch mode answers on; more is taken for a mistake.
inline constexpr unsigned kMaxJobs = 1024;

struct BatchOptions {
  // Threads answering lines. With 1 everything happens on the calling
  // thread; with more, blocks of whole lines are answered side by side and
  // their replies written in input order, byte for byte as with 1.
  unsigned jobs = 1;
  // Bytes read at a time (at least 1): with several jobs, the size of one
  // job's share of the input.
  std::size_t block_size = kBatchBlockSize;
  // A UTF-8 byte order mark at the very start of the input is dropped.
  bool skip_bom = false;
  // The replies go to a terminal: control characters in them (an unknown
  // command's name echoes the input) are written as '?'.
  bool terminal = false;
  // The input is a person typing: read up to each line end rather than a
  // whole block, and write each reply as soon as it is known.
  bool line_at_a_time = false;
};

enum class BatchFailure { none, read, write };

struct BatchStatus {
  BatchFailure failure = BatchFailure::none;
  int error = 0;  // errno of the failed read or write, when the system set one
};

// Reads UTF-8 lines from in until its end (a line ends with "\n", "\r\n" or
// a "\r" alone, as with universal newlines; invalid bytes are read as
// U+FFFD) and writes exactly one UTF-8 reply line to out for each, in order.
// A line with no token is answered "ERROR!" without the help
// banner, so replies stay aligned with their lines. Works in large blocks and
// allocates nothing per line; with several jobs, memory is a fixed number of
// blocks, whatever the input. Stops at the first failed write; a failed read
// ends the input (the lines read before it are answered). Flushes out but
// does not close it.
BatchStatus run_batch(std::FILE *in, std::FILE *out, const BatchOptions &options);

// Writes the n bytes of a reply (UTF-8, as zf_calc_line gives it) with a
// line feed into out, which holds kReplyBytes; on a terminal, control
// characters become '?', as ls shows them. Returns the bytes written.
std::size_t show_reply(const char *text, std::size_t n, char *out, bool terminal) noexcept;

// run_batch with the default options: one thread, input taken byte for byte.
// Returns 0 at the end of input, 1 if reading or writing failed.
int run_batch(std::FILE *in, std::FILE *out);

}  // namespace zelkora::cli
