/*
 * Binds each command name to its formula and reply texts in one constant table, built by the
 * compiler. command_row takes the token count from the formula's type and the rate slots from the
 * usage text, and stops the build when the two disagree on the number of arguments. Two static
 * assertions then check the finished table for repeated names and against kCommandNames. At run
 * time the table is only read, either whole as a span or one row at a time by name.
 */
#include "command_table.hpp"

#include <array>

#include "command_names.hpp"
#include "ratios.hpp"
#include "time_value.hpp"

namespace zelkora {
namespace {

namespace f = finance;

// The one list of commands: name, usage reply, title and description, in the
// order lookup walks them. Each formula's arguments are the numbers in the
// order its usage reply names them.
constexpr CommandRow kCommandTable[] = {
    command_row<f::pv>("pv", "Usage: pv future_value rate periods", "Present Value", "Value today of future cash flow"),
    command_row<f::fv>("fv", "Usage: fv present_value rate periods", "Future Value", "Value at future date"),
    command_row<f::pmt>("pmt", "Usage: pmt principal rate periods", "Payment", "Regular payment amount"),
    command_row<f::ci>("ci", "Usage: ci principal rate time compounding_periods", "Compound Interest",
                       "Total amount with compound interest"),
    command_row<f::si>("si", "Usage: si principal rate time", "Simple Interest", "Total amount with simple interest"),
    command_row<f::mortgage>("mortgage", "Usage: mortgage principal annual_rate years", "Mortgage Payment",
                             "Monthly mortgage payment"),
    command_row<f::eff_rate>("eff_rate", "Usage: eff_rate nominal_rate compounding_periods", "Effective Rate",
                             "Effective annual rate"),
    command_row<f::annuity_pv>("annuity_pv", "Usage: annuity_pv payment rate periods", "Annuity Present Value",
                               "Present value of annuity"),
    command_row<f::annuity_fv>("annuity_fv", "Usage: annuity_fv payment rate periods", "Annuity Future Value",
                               "Future value of annuity"),
    command_row<f::loan_balance>("loan_balance", "Usage: loan_balance principal rate periods payments_made",
                                 "Loan Balance", "Remaining loan balance"),
    command_row<f::depreciation_sl>("depreciation_sl", "Usage: depreciation_sl cost salvage_value life_years",
                                    "Straight Line Depreciation", "Annual depreciation amount"),
    command_row<f::depreciation_db>("depreciation_db", "Usage: depreciation_db cost rate year",
                                    "Declining Balance Depreciation", "Depreciation for specified year"),
    command_row<f::break_even>("break_even", "Usage: break_even fixed_costs price_per_unit variable_cost_per_unit",
                               "Break Even Units", "Units needed to break even"),
    command_row<f::roe>("roe", "Usage: roe net_income shareholders_equity", "Return on Equity", "ROE percentage"),
    command_row<f::roi>("roi", "Usage: roi gain cost", "Return on Investment", "ROI percentage"),
    command_row<f::debt_equity>("debt_equity", "Usage: debt_equity total_debt total_equity", "Debt to Equity Ratio",
                                "Debt/Equity ratio"),
    command_row<f::bond_price>("bond_price", "Usage: bond_price face_value coupon_rate market_rate periods",
                               "Bond Price", "Current bond price"),
};

// Lookup takes the first row of a name, so a second row of the same name
// could never answer.
constexpr bool names_are_unique() {
  for (std::size_t i = 0; i < std::size(kCommandTable); ++i) {
    // Comparing row i only with the rows before it meets each pair once: 17 rows give 136
    // comparisons, and row 0 has none.
    for (std::size_t j = 0; j < i; ++j) {
      if (kCommandTable[i].name == kCommandTable[j].name) {
        return false;
      }
    }
  }
  return true;
}
static_assert(names_are_unique(), "each command name has one row");

// The names-only list hosts take the names from is the table's, in its order.
constexpr bool names_match_the_list() {
  // The sizes must agree before the loop indexes both arrays: a shorter table would be read past
  // its end, and a longer one would pass with its extra rows unchecked.
  if (std::size(kCommandTable) != kCommandCount) {
    return false;
  }
  for (std::size_t i = 0; i < kCommandCount; ++i) {
    if (kCommandTable[i].name != kCommandNames[i]) {
      return false;
    }
  }
  return true;
}
// A new command therefore needs its name in kCommandNames at the same position as its row here, or
// the build stops.
static_assert(names_match_the_list(), "command_names.hpp lists the table's names in table order");

}  // namespace

// The span refers to static storage, so it stays valid for the whole run.
std::span<const CommandRow> command_table() noexcept { return kCommandTable; }

// Walks the rows in order and needs the whole name to match, case included: "PV" and "pv2" find
// nothing, nor does an empty token. The returned row belongs to the table and must not be freed.
const CommandRow *find_command(std::string_view token) noexcept {
  for (const CommandRow &row : kCommandTable) {
    if (row.name == token) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace zelkora
