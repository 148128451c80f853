// The seventeen typed commands against CalcFinance and the oracle: for the
// reference comparison's lines (clean lines over every command, lines near a
// cent's rounding tie, lines resting on a power), zf_command_<name> must give
// the very bits of the oracle's formula (tests/oracle: its own arithmetic,
// MPFR's power), and CalcFinance's reply must show that double as "%.2f"
// writes it (the oracle's snprintf, not the library's writer), unless it is
// too wide for a reply (ERROR!).
#include <ZelkoraCalculatorFinance/command_entry.h>
#include <ZelkoraCalculatorFinance/numbers.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "case_generator.hpp"
#include "oracle.hpp"

namespace {

namespace oracle = zelkora::oracle;

struct Typed {
  const char *name;
  double (*call)(const double *v);
};

// One row a command, in the usage lines' argument order.
const Typed kTyped[] = {
    {"pv", [](const double *v) { return zf_command_pv(v[0], v[1], v[2]); }},
    {"fv", [](const double *v) { return zf_command_fv(v[0], v[1], v[2]); }},
    {"pmt", [](const double *v) { return zf_command_pmt(v[0], v[1], v[2]); }},
    {"ci", [](const double *v) { return zf_command_ci(v[0], v[1], v[2], v[3]); }},
    {"si", [](const double *v) { return zf_command_si(v[0], v[1], v[2]); }},
    {"mortgage", [](const double *v) { return zf_command_mortgage(v[0], v[1], v[2]); }},
    {"eff_rate", [](const double *v) { return zf_command_eff_rate(v[0], v[1]); }},
    {"annuity_pv", [](const double *v) { return zf_command_annuity_pv(v[0], v[1], v[2]); }},
    {"annuity_fv", [](const double *v) { return zf_command_annuity_fv(v[0], v[1], v[2]); }},
    {"loan_balance", [](const double *v) { return zf_command_loan_balance(v[0], v[1], v[2], v[3]); }},
    {"depreciation_sl", [](const double *v) { return zf_command_depreciation_sl(v[0], v[1], v[2]); }},
    {"depreciation_db", [](const double *v) { return zf_command_depreciation_db(v[0], v[1], v[2]); }},
    {"break_even", [](const double *v) { return zf_command_break_even(v[0], v[1], v[2]); }},
    {"roe", [](const double *v) { return zf_command_roe(v[0], v[1]); }},
    {"roi", [](const double *v) { return zf_command_roi(v[0], v[1]); }},
    {"debt_equity", [](const double *v) { return zf_command_debt_equity(v[0], v[1]); }},
    {"bond_price", [](const double *v) { return zf_command_bond_price(v[0], v[1], v[2], v[3]); }},
};

const Typed *typed_named(const std::string &name) {
  for (const Typed &t : kTyped) {
    if (name == t.name) return &t;
  }
  return nullptr;
}

TEST(TypedCommands, OneForEachCommand) {
  ASSERT_EQ(std::size(kTyped), oracle::commands().size());
  for (const oracle::Command &c : oracle::commands()) {
    EXPECT_NE(typed_named(std::string(c.name)), nullptr) << c.name;
  }
}

enum class Lines { clean, boundary, power };

struct Run {
  const char *name;
  Lines lines;
  std::uint64_t seed;
  int count;
};

void PrintTo(const Run &run, std::ostream *os) { *os << run.name; }

class TypedCommand : public testing::TestWithParam<Run> {};

TEST_P(TypedCommand, IsTheValueCalcFinanceShows) {
  oracle::CaseGenerator generator(GetParam().seed);
  int differ = 0;
  int checked = 0;
  for (int i = 0; i < GetParam().count; ++i) {
    const std::string line = GetParam().lines == Lines::clean      ? generator.clean_line()
                             : GetParam().lines == Lines::boundary ? generator.boundary_line()
                                                                   : generator.power_line();
    // These lines are a name and its numbers, one space apart.
    std::istringstream words(line);
    std::string name;
    words >> name;
    const oracle::Command *command = oracle::find_command(name);
    const Typed *typed = typed_named(name);
    ASSERT_TRUE(command != nullptr && typed != nullptr) << line;
    std::vector<double> values;
    for (std::string word; words >> word;) values.push_back(oracle::read_number(word));
    if (values.size() != command->arity) {
      continue;
    }
    const double value = typed->call(values.data());
    const double expected = command->formula(values.data());
    const std::wstring wide(line.begin(), line.end());
    const std::string reply = oracle::encode_utf8(CalcFinance(wide.c_str()));
    // A value too wide for a reply line shows as ERROR!; a long one leaves
    // the description out, or part of it.
    const std::string shown = ": " + oracle::fixed2(value);
    const std::size_t at = reply.find(shown);
    const std::size_t after = at + shown.size();
    const bool shows = reply == "ERROR!" || (at != std::string::npos && (after == reply.size() || reply[after] == ' '));
    ++checked;
    if ((std::memcmp(&value, &expected, sizeof value) != 0 || !shows) && ++differ <= 5) {
      ADD_FAILURE() << "line: " << line << "\ntyped:  " << value << " (oracle " << expected << ")\nreply:  " << reply;
    }
  }
  EXPECT_EQ(differ, 0) << "of " << checked << " lines";
  EXPECT_GT(checked, GetParam().count / 2);
}

INSTANTIATE_TEST_SUITE_P(Seeded, TypedCommand,
                         testing::Values(Run{"Clean", Lines::clean, 20261218, 5000},
                                         Run{"RoundingBoundary", Lines::boundary, 7, 5000},
                                         Run{"Power", Lines::power, 53, 3000}),
                         [](const testing::TestParamInfo<Run> &p) { return std::string(p.param.name); });

}  // namespace
