// Command rows of the time-value-of-money formulas.
#pragma once

#include "command/command_spec.hpp"
#include "formulas/time_value.hpp"

namespace zelkora::formulas {

// In the order they take in the command table; bond_price comes last there.
inline constexpr CommandSpec kTimeValueCommands[] = {
    command_row<pv>("pv", L"Usage: pv future_value rate periods", "Present Value",
                    "Value today of future cash flow"),
    command_row<fv>("fv", L"Usage: fv present_value rate periods", "Future Value", "Value at future date"),
    command_row<pmt>("pmt", L"Usage: pmt principal rate periods", "Payment", "Regular payment amount"),
    command_row<ci>("ci", L"Usage: ci principal rate time compounding_periods", "Compound Interest",
                    "Total amount with compound interest"),
    command_row<si>("si", L"Usage: si principal rate time", "Simple Interest", "Total amount with simple interest"),
    command_row<mortgage>("mortgage", L"Usage: mortgage principal annual_rate years", "Mortgage Payment",
                          "Monthly mortgage payment"),
    command_row<eff_rate>("eff_rate", L"Usage: eff_rate nominal_rate compounding_periods", "Effective Rate",
                          "Effective annual rate"),
    command_row<annuity_pv>("annuity_pv", L"Usage: annuity_pv payment rate periods", "Annuity Present Value",
                            "Present value of annuity"),
    command_row<annuity_fv>("annuity_fv", L"Usage: annuity_fv payment rate periods", "Annuity Future Value",
                            "Future value of annuity"),
    command_row<loan_balance>("loan_balance", L"Usage: loan_balance principal rate periods payments_made",
                              "Loan Balance", "Remaining loan balance"),
    command_row<bond_price>("bond_price", L"Usage: bond_price face_value coupon_rate market_rate periods",
                            "Bond Price", "Current bond price"),
};

}  // namespace zelkora::formulas
