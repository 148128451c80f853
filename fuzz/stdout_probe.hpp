// Catches what the code under test writes to standard output (the help
// banner), so that a fuzz target can tell whether it was written.
#pragma once

#include <string>

namespace zelkora::fuzz {

// Points file descriptor 1 at a non-blocking pipe, once per process; the
// fuzzing engine reports on standard error, so nothing of its own is lost.
void capture_stdout();

// Everything written to standard output since the last call (and flushed).
std::string take_stdout();

}  // namespace zelkora::fuzz
