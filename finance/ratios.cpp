/*
 * Evaluates six independent accounting formulas directly from their arguments, with no input
 * checks.
 */
#include "ratios.hpp"

#include "power.hpp"

namespace zelkora::finance {

double depreciation_sl(double cost, double salvage_value, double life_years) {
  return (cost - salvage_value) / life_years;
}

double depreciation_db(double cost, double rate, double year) {
  const double e = year - 1.0;
  // For 500, 0.2 and year 3, e is 2: 0.64 * 500 = 320, then 64. Regrouping the products can change
  // the last bit.
  return (power(1.0 - rate, e) * cost) * rate;
}

double break_even(double fixed_costs, double price_per_unit, double variable_cost_per_unit) {
  return fixed_costs / (price_per_unit - variable_cost_per_unit);
}

double roe(double net_income, double shareholders_equity) { return (net_income / shareholders_equity) * 100.0; }

// A gain below cost turns negative: roi(50, 100) is -50.
double roi(double gain, double cost) { return ((gain - cost) / cost) * 100.0; }

double debt_equity(double total_debt, double total_equity) { return total_debt / total_equity; }

}  // namespace zelkora::finance
