// The command names in table order, and nothing else: a host that lists or
// completes commands takes them from here (or from zf_command_name) rather
// than linking the formulas. The table (command_table.cpp) and the help
// banner (help_banner.cpp) are checked against it when they are compiled.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace zelkora {

inline constexpr std::string_view kCommandNames[] = {
    "pv",
    "fv",
    "pmt",
    "ci",
    "si",
    "mortgage",
    "eff_rate",
    "annuity_pv",
    "annuity_fv",
    "loan_balance",
    "depreciation_sl",
    "depreciation_db",
    "break_even",
    "roe",
    "roi",
    "debt_equity",
    "bond_price",
};

inline constexpr std::size_t kCommandCount = std::size(kCommandNames);

}  // namespace zelkora
