// The command table: seventeen rows in a fixed order, and its lookup.
#pragma once

#include <span>
#include <string_view>

#include "command/command_spec.hpp"

namespace zelkora {

// All rows, in table order.
std::span<const CommandSpec> command_table() noexcept;

// The first row whose name equals token byte for byte (case matters, no
// abbreviations), or nullptr.
const CommandSpec *find_command(std::string_view token) noexcept;

}  // namespace zelkora
