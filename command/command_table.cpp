#include "command/command_table.hpp"

namespace zelkora {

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
