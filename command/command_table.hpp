// The command table: seventeen rows in a fixed order, and its lookup.
#pragma once

#include <iterator>
#include <span>
#include <string_view>

#include "command/command_spec.hpp"
#include "formulas/ratio_commands.hpp"
#include "formulas/time_value_commands.hpp"

namespace zelkora {

// Ten time-value rows, the six ratio rows, then bond_price. In the header so
// that what is built from the rows when the library is compiled (the wide
// pieces of result lines) can see them.
inline constexpr CommandSpec kCommandTable[] = {
    formulas::kTimeValueCommands[0], formulas::kTimeValueCommands[1], formulas::kTimeValueCommands[2],
    formulas::kTimeValueCommands[3], formulas::kTimeValueCommands[4], formulas::kTimeValueCommands[5],
    formulas::kTimeValueCommands[6], formulas::kTimeValueCommands[7], formulas::kTimeValueCommands[8],
    formulas::kTimeValueCommands[9], formulas::kRatioCommands[0],     formulas::kRatioCommands[1],
    formulas::kRatioCommands[2],     formulas::kRatioCommands[3],     formulas::kRatioCommands[4],
    formulas::kRatioCommands[5],     formulas::kTimeValueCommands[10],
};

static_assert(std::size(kCommandTable) ==
              std::size(formulas::kTimeValueCommands) + std::size(formulas::kRatioCommands));

// All rows, in table order.
std::span<const CommandSpec> command_table() noexcept;

// The first row whose name equals token byte for byte (case matters, no
// abbreviations), or nullptr.
const CommandSpec *find_command(std::string_view token) noexcept;

}  // namespace zelkora
