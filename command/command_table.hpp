// The command table: seventeen rows in a fixed order, and its lookup.
#pragma once

#include <span>
#include <string_view>

#include "command_row.hpp"

namespace zelkora {

// All rows, in table order.
std::span<const CommandRow> command_table() noexcept;

// The first row whose name equals token byte for byte (case matters, no
// abbreviations), or nullptr.
const CommandRow *find_command(std::string_view token) noexcept;

}  // namespace zelkora
