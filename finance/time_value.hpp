// Time-value-of-money formulas: pure functions of doubles.
//
// Every formula computes one IEEE double operation at a time, grouped exactly
// as its comment writes it; x ^ y is power() (power/power.hpp). Nothing here keeps state,
// reads text or reports errors: a zero divisor or a negative base raised to a
// fractional power gives the infinity or NaN of the arithmetic.
//
// Rates are fractions per period (0.05 is five per cent). Periods, time and
// years are plain doubles and are never rounded to whole numbers.
#pragma once

namespace zelkora::finance {

// Present value of a single future amount.
//   future_value / ((rate + 1) ^ periods)
// pv(1000, 0.05, 10) == 613.91...
double pv(double future_value, double rate, double periods);

// Future value of a single present amount.
//   ((rate + 1) ^ periods) * present_value
// fv(100, 0.05, 10) == 162.89...
double fv(double present_value, double rate, double periods);

// Regular payment that repays principal over periods.
//   rate == 0: principal / periods
//   otherwise, with A = (rate + 1) ^ periods: ((A * principal) * rate) / (A - 1)
// pmt(500, 0.01, 12) == 44.42...; pmt(120, 0, 12) == 10
double pmt(double principal, double rate, double periods);

// Total amount (principal included) with compound interest.
//   ((rate / compounding_periods) + 1) ^ (time * compounding_periods), then * principal
// ci(100, 0.05, 10, 12) == 164.70...
double ci(double principal, double rate, double time, double compounding_periods);

// Total amount (principal included) with simple interest.
//   ((rate * time) + 1) * principal
// si(100, 0.05, 10) == 150
double si(double principal, double rate, double time);

// Monthly payment of a mortgage: pmt on monthly terms.
//   n = years * 12; r = annual_rate * (1.0 / 12.0); pmt(principal, r, n)
// The rate is multiplied by the double nearest one twelfth, not divided by 12.
// mortgage(500, 0.06, 1) == 43.03...
double mortgage(double principal, double annual_rate, double years);

// Effective annual rate, as a fraction.
//   ((nominal_rate / compounding_periods) + 1) ^ compounding_periods, then - 1
// eff_rate(0.12, 12) == 0.1268...
double eff_rate(double nominal_rate, double compounding_periods);

// Present value of an ordinary annuity.
//   rate == 0: payment * periods
//   otherwise: ((1 - ((rate + 1) ^ (-periods))) / rate) * payment
// annuity_pv(100, 0.05, 10) == 772.17...
double annuity_pv(double payment, double rate, double periods);

// Future value of an ordinary annuity.
//   rate == 0: payment * periods
//   otherwise: ((((rate + 1) ^ periods) - 1) / rate) * payment
// annuity_fv(10, 0.05, 10) == 125.78...
double annuity_fv(double payment, double rate, double periods);

// Balance still owed after payments_made regular payments.
//   p = pmt(principal, rate, periods); annuity_pv(p, rate, periods - payments_made)
// loan_balance(500, 0.01, 12, 6) == 257.46...
double loan_balance(double principal, double rate, double periods, double payments_made);

// Price of a bond paying face_value * coupon_rate each period.
//   c = face_value * coupon_rate; a = annuity_pv(c, market_rate, periods);
//   f = pv(face_value, market_rate, periods); f + a
// Both rates are per period. bond_price(1000, 0.05, 0.06, 10) == 926.39...
double bond_price(double face_value, double coupon_rate, double market_rate, double periods);

}  // namespace zelkora::finance
