// Batch mode: one command line per input line, one reply line per command line.
#pragma once

#include <cstddef>
#include <cstdio>

namespace zelkora::cli {

// Bytes read from the input, and gathered for the output, at a time.
inline constexpr std::size_t kBatchBlockSize = 1 << 16;

// Reads UTF-8 lines from in until its end ("\r\n" counts as "\n"; invalid
// bytes become U+FFFD) and writes exactly one UTF-8 reply line to out for
// each, in order. A line with no token is answered "ERROR!" without the help
// banner, so replies stay aligned with their lines. Works in large blocks and
// allocates nothing per line. Returns the exit status: 0 at the end of input,
// 1 if reading or writing failed.
int run_batch(std::FILE *in, std::FILE *out);

}  // namespace zelkora::cli
