// The help banner written when a command line holds no token.
#pragma once

#include <string_view>

namespace zelkora {

// The banner's text, for a host that shows it itself (the WebAssembly module
// hands it to JavaScript rather than printing it).
std::string_view help_banner_text() noexcept;

// Writes the banner to standard output, whole and in the stream's own
// orientation (wide text to a wide-oriented stdout), and flushes it, so that
// it comes out before anything the host writes next. A reader that is gone
// costs the host no signal: SIGPIPE is blocked on the calling thread for the
// write and one it raised is taken back, leaving the signal mask, the
// pending signals and errno as they were.
void write_help_banner() noexcept;

}  // namespace zelkora
