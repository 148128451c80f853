// Command rows of the depreciation and ratio formulas.
#pragma once

#include "command/command_spec.hpp"
#include "formulas/ratios.hpp"

namespace zelkora::formulas {

// Each row passes its function as a template argument, beside the command name, usage line, title
// and description. The usage text names the arguments in the function's parameter order. Since the
// parameters are all doubles, swapping two still compiles, so text and declaration must change
// together. Roe of 50 and 250 reads "Return on Equity: 20.00 (ROE percentage)".
inline constexpr CommandSpec kRatioCommands[] = {
    command_row<depreciation_sl>("depreciation_sl", L"Usage: depreciation_sl cost salvage_value life_years",
                                 "Straight Line Depreciation", "Annual depreciation amount"),
    command_row<depreciation_db>("depreciation_db", L"Usage: depreciation_db cost rate year",
                                 "Declining Balance Depreciation", "Depreciation for specified year"),
    command_row<break_even>("break_even", L"Usage: break_even fixed_costs price_per_unit variable_cost_per_unit",
                            "Break Even Units", "Units needed to break even"),
    command_row<roe>("roe", L"Usage: roe net_income shareholders_equity", "Return on Equity", "ROE percentage"),
    command_row<roi>("roi", L"Usage: roi gain cost", "Return on Investment", "ROI percentage"),
    command_row<debt_equity>("debt_equity", L"Usage: debt_equity total_debt total_equity", "Debt to Equity Ratio",
                             "Debt/Equity ratio"),
};

}  // namespace zelkora::formulas
