// The help banner written when a command line holds no token.
#pragma once

#include <string_view>

namespace zelkora {

// Writes the banner to standard output and flushes it, so that it comes out
// before anything the host writes next.
void write_help_banner() noexcept;

}  // namespace zelkora
