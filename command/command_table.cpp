#include "command/command_table.hpp"

#include "formulas/ratio_commands.hpp"
#include "formulas/time_value_commands.hpp"

namespace zelkora {
namespace {

using formulas::kRatioCommands;
using formulas::kTimeValueCommands;

// Ten time-value rows, the six ratio rows, then bond_price.
constexpr CommandSpec kCommandTable[] = {
    kTimeValueCommands[0], kTimeValueCommands[1], kTimeValueCommands[2], kTimeValueCommands[3],
    kTimeValueCommands[4], kTimeValueCommands[5], kTimeValueCommands[6], kTimeValueCommands[7],
    kTimeValueCommands[8], kTimeValueCommands[9], kRatioCommands[0],     kRatioCommands[1],
    kRatioCommands[2],     kRatioCommands[3],     kRatioCommands[4],     kRatioCommands[5],
    kTimeValueCommands[10],
};

static_assert(std::size(kCommandTable) == std::size(kTimeValueCommands) + std::size(kRatioCommands));

}  // namespace

std::span<const CommandSpec> command_table() noexcept {
  return kCommandTable;
}

const CommandSpec *find_command(std::string_view token) noexcept {
  for (const CommandSpec &row : kCommandTable) {
    if (row.name == token) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace zelkora
