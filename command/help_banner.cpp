#include "help_banner.hpp"

#include <cstdio>

namespace zelkora {

// One piece a line. The first has no line feed of its own, so the second
// continues its line; the two long rows overflow the 38-column field.
constexpr std::string_view kHelpBanner =
    "Zelkora Financial Calculator - Usage:"
    "program function_name value1 value2 [value3] [value4]\n\n"
    "Available functions:\n"
    "  pv future_value rate periods           - Present Value\n"
    "  fv present_value rate periods          - Future Value\n"
    "  pmt principal rate periods             - Payment Calculation\n"
    "  ci principal rate time periods         - Compound Interest\n"
    "  si principal rate time                 - Simple Interest\n"
    "  mortgage principal annual_rate years   - Mortgage Payment\n"
    "  eff_rate nominal_rate periods          - Effective Rate\n"
    "  annuity_pv payment rate periods        - Annuity Present Value\n"
    "  annuity_fv payment rate periods        - Annuity Future Value\n"
    "  loan_balance principal rate periods payments_made - Loan Balance\n"
    "  depreciation_sl cost salvage life      - Straight Line Depreciation\n"
    "  depreciation_db cost rate year         - Declining Balance Depreciation\n"
    "  break_even fixed_costs price variable  - Break Even Analysis\n"
    "  roe net_income equity                  - Return on Equity\n"
    "  roi gain cost                          - Return on Investment\n"
    "  debt_equity total_debt total_equity    - Debt to Equity Ratio\n"
    "  bond_price face_value coupon_rate market_rate periods - Bond Price\n"
    "\nExample: program pv 1000 0.05 10\n";

void write_help_banner() noexcept {
  std::fwrite(kHelpBanner.data(), 1, kHelpBanner.size(), stdout);
  std::fflush(stdout);
}

}  // namespace zelkora
