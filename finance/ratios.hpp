// Depreciation and ratio formulas: pure functions of doubles.
//
// Every formula computes one IEEE double operation at a time, grouped exactly
// as its comment writes it; x ^ y is power() (power/power.hpp). None keeps state, reads text,
// reports errors or calls another formula: a zero divisor gives the infinity
// or NaN of the arithmetic.
#pragma once

namespace zelkora::finance {

// Straight-line depreciation: the same amount every year.
//   (cost - salvage_value) / life_years
// depreciation_sl(500, 50, 5) == 90
double depreciation_sl(double cost, double salvage_value, double life_years);

// Declining-balance depreciation charged in the given year (year 1 is cost * rate).
// rate is a fraction per year (0.2 is twenty per cent); year is not rounded.
//   e = year - 1; (((1 - rate) ^ e) * cost) * rate
// depreciation_db(500, 0.2, 3) == 64
double depreciation_db(double cost, double rate, double year);

// Units needed to break even, not rounded up to a whole unit.
//   fixed_costs / (price_per_unit - variable_cost_per_unit)
// break_even(500, 25, 15) == 50
double break_even(double fixed_costs, double price_per_unit, double variable_cost_per_unit);

// Return on equity, as a percentage.
//   (net_income / shareholders_equity) * 100
// roe(50, 250) == 20
double roe(double net_income, double shareholders_equity);

// Return on investment, as a percentage; gain is the whole amount returned.
//   ((gain - cost) / cost) * 100
// roi(150, 100) == 50
double roi(double gain, double cost);

// Debt to equity, as a plain ratio.
//   total_debt / total_equity
// debt_equity(300, 200) == 1.5
double debt_equity(double total_debt, double total_equity);

}  // namespace zelkora::finance
