// The interactive calculator: a prompt on a terminal, line editing, history
// and completion of command names (libedit).
#pragma once

namespace zelkora::cli {

// True where the program was built with libedit and libedit could be loaded
// (on first call: ask only when the calculator is wanted).
bool has_interactive_mode() noexcept;

// Reads lines from the terminal on standard input and answers each on
// standard output until Ctrl-D or "quit". An empty line or "help" shows the
// library's banner; Ctrl-C drops the line being typed. Notes on how numbers
// were read go to standard error unless quiet. Error replies are in
// colour where the terminal has it and NO_COLOR is not set. The history is
// kept in $XDG_STATE_HOME/zelkora-finance/history (~/.local/state without
// it), readable by its owner only. Returns 0, or 1 when writing a reply
// failed (after a message on standard error). Call only with a terminal on
// both standard input and standard output.
int run_interactive(bool quiet);

}  // namespace zelkora::cli
