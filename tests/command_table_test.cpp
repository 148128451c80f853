// The command table's lookup.
#include "command_table.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zelkora {
namespace {

TEST(CommandTable, LookupMatchesWholeNamesExactly) {
  for (const CommandRow &row : command_table()) {
    // Compares addresses, so row must stay a reference into the table; if two rows shared a name,
    // one of them would fail here.
    EXPECT_EQ(find_command(row.name), &row);
    EXPECT_EQ(find_command(std::string(row.name) + "x"), nullptr);
    // Holds only while no command's name is another's plus one last character.
    EXPECT_EQ(find_command(row.name.substr(0, row.name.size() - 1)), nullptr);
  }
  EXPECT_EQ(find_command("PV"), nullptr);
  EXPECT_EQ(find_command(""), nullptr);
}

}  // namespace
}  // namespace zelkora
