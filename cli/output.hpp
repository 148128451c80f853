// Writing to standard output and standard error with every failure seen.
#pragma once

#include <cstddef>
#include <cstdio>

namespace zelkora::cli {

// Writes n bytes; false when the stream refused them (errno says why).
bool write_bytes(std::FILE *stream, const char *text, std::size_t n) noexcept;

// True when stream is a terminal.
bool is_terminal(std::FILE *stream) noexcept;

// Writes the library's help banner to standard output and flushes it, as
// CalcFinance does for a line with no token; false when that failed.
bool write_banner() noexcept;

// Reports a failed write of standard output and returns the exit status 1;
// with an error of 0 it finds out whether standard output is open at all. A
// closed pipe ends the program at once, quietly, by SIGPIPE, as it ends any
// filter whose reader went away.
int write_failed(int error) noexcept;

// Flushes and closes standard output, the last check that everything
// written reached it; returns status, or 1 after a message if it failed.
// A status of 1 says a failure was reported already.
int finish(int status) noexcept;

}  // namespace zelkora::cli
