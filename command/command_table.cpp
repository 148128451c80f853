#include "command_table.hpp"

#include <array>

#include "command_names.hpp"
#include "ratios.hpp"
#include "time_value.hpp"

namespace zelkora {
namespace {

namespace f = formulas;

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
static_assert(names_match_the_list(), "command_names.hpp lists the table's names in table order");

// Lookup by a hash of a name's length, first and last two bytes, with a
// factor found when the table is compiled that gives each name a slot of its
// own: one slot looked at, one name compared, whatever the command.
constexpr std::size_t kSlotCount = 64;
constexpr std::size_t kShortestName = 2;

constexpr std::size_t slot_of(std::string_view name, unsigned factor) {
  const std::size_t n = name.size();
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(name[i]); };
  return (byte(0) + byte(n - 1) + factor * byte(n - 2) + n) % kSlotCount;
}

constexpr unsigned slot_factor() {
  for (const CommandRow &row : kCommandTable) {
    if (row.name.size() < kShortestName) {
      return 0;
    }
  }
  for (unsigned factor = 1; factor < 4 * kSlotCount; ++factor) {
    bool taken[kSlotCount] = {};
    bool unique = true;
    for (const CommandRow &row : kCommandTable) {
      const std::size_t slot = slot_of(row.name, factor);
      unique = unique && !taken[slot];
      taken[slot] = true;
    }
    if (unique) {
      return factor;
    }
  }
  return 0;
}
constexpr unsigned kSlotFactor = slot_factor();
static_assert(kSlotFactor != 0, "every name has two bytes or more and a slot of its own");

// Row index + 1 of each slot's name; 0 for a slot no name has.
constexpr auto kRowOfSlot = [] {
  std::array<unsigned char, kSlotCount> rows{};
  for (std::size_t i = 0; i < std::size(kCommandTable); ++i) {
    rows[slot_of(kCommandTable[i].name, kSlotFactor)] = static_cast<unsigned char>(i + 1);
  }
  return rows;
}();

}  // namespace

std::span<const CommandRow> command_table() noexcept { return kCommandTable; }

const CommandRow *find_command(std::string_view token) noexcept {
  if (token.size() < kShortestName) {
    return nullptr;
  }
  const unsigned row = kRowOfSlot[slot_of(token, kSlotFactor)];
  if (row == 0) {
    return nullptr;
  }
  const CommandRow &candidate = kCommandTable[row - 1];
  if (candidate.name.size() != token.size()) {
    return nullptr;
  }
  // The few bytes of a name compared here rather than through the C library.
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (candidate.name[i] != token[i]) {
      return nullptr;
    }
  }
  return &candidate;
}

}  // namespace zelkora
