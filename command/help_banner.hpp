// The help banner written when a command line holds no token.
#pragma once

#include <string_view>

namespace zelkora {

// The banner's text, byte for byte.
extern const std::string_view kHelpBanner;

// Writes the banner to standard output and flushes it, so that it comes out
// before anything the host writes next.
void write_help_banner() noexcept;

}  // namespace zelkora
