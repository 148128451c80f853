// The command table: its order, its lookup and the rows' minimums.
#include "command/command_table.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zelkora {
namespace {

TEST(CommandTable, HoldsTheSeventeenCommandsInOrderWithTheirMinimums) {
  const struct {
    const char *name;
    int minimum;
  } expected[] = {{"pv", 4},         {"fv", 4},           {"pmt", 4},           {"ci", 5},
                  {"si", 4},         {"mortgage", 4},     {"eff_rate", 3},      {"annuity_pv", 4},
                  {"annuity_fv", 4}, {"loan_balance", 5}, {"depreciation_sl", 4}, {"depreciation_db", 4},
                  {"break_even", 4}, {"roe", 3},          {"roi", 3},           {"debt_equity", 3},
                  {"bond_price", 5}};
  const auto table = command_table();
  ASSERT_EQ(table.size(), std::size(expected));
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].name, expected[i].name);
    EXPECT_EQ(table[i].minimum, expected[i].minimum) << expected[i].name;
  }
}

TEST(CommandTable, LookupMatchesWholeNamesExactly) {
  for (const CommandSpec &row : command_table()) {
    EXPECT_EQ(find_command(row.name), &row);
    EXPECT_EQ(find_command(std::string(row.name) + "x"), nullptr);
    EXPECT_EQ(find_command(row.name.substr(0, row.name.size() - 1)), nullptr);
  }
  EXPECT_EQ(find_command("PV"), nullptr);
  EXPECT_EQ(find_command(""), nullptr);
}

}  // namespace
}  // namespace zelkora
