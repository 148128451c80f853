// The seventeen commands as numbers: the formulas CalcFinance's table calls.
#include <ZelkoraCalculatorFinance/numbers.h>

#include "ratios.hpp"
#include "time_value.hpp"

namespace f = zelkora::finance;

extern "C" {

// C linkage allows no overloads, so the prefix keeps this apart from zf_pv, which takes five
// arguments and calls the annuity namespace instead. In this group the arguments go on in the
// order given and the result comes back untouched; nothing is checked at this level, so any
// handling of odd input belongs to the called formula.
double zf_command_pv(double a, double b, double c) { return f::pv(a, b, c); }
double zf_command_fv(double a, double b, double c) { return f::fv(a, b, c); }
double zf_command_pmt(double a, double b, double c) { return f::pmt(a, b, c); }
// This one takes four numbers, as do the loan balance and the bond price; a table calling through
// function pointers must match each command's own count.
double zf_command_ci(double a, double b, double c, double d) { return f::ci(a, b, c, d); }
double zf_command_si(double a, double b, double c) { return f::si(a, b, c); }
double zf_command_mortgage(double a, double b, double c) { return f::mortgage(a, b, c); }
double zf_command_eff_rate(double a, double b) { return f::eff_rate(a, b); }
double zf_command_annuity_pv(double a, double b, double c) { return f::annuity_pv(a, b, c); }
double zf_command_annuity_fv(double a, double b, double c) { return f::annuity_fv(a, b, c); }
double zf_command_loan_balance(double a, double b, double c, double d) { return f::loan_balance(a, b, c, d); }
double zf_command_depreciation_sl(double a, double b, double c) { return f::depreciation_sl(a, b, c); }
double zf_command_depreciation_db(double a, double b, double c) { return f::depreciation_db(a, b, c); }
double zf_command_break_even(double a, double b, double c) { return f::break_even(a, b, c); }
double zf_command_roe(double a, double b) { return f::roe(a, b); }
double zf_command_roi(double a, double b) { return f::roi(a, b); }
double zf_command_debt_equity(double a, double b) { return f::debt_equity(a, b); }
double zf_command_bond_price(double a, double b, double c, double d) { return f::bond_price(a, b, c, d); }

}  // extern "C"
