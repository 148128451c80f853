/*
 * Turns rates and periods into prices, payments and balances, in plain double arithmetic with no
 * shared state. Compound growth comes from power(), and pmt, pv and annuity_pv also serve as steps
 * of the larger formulas. A zero rate is caught only where the formula would divide by zero, so
 * callers such as mortgage and loan_balance rely on those branches.
 */
#include "time_value.hpp"

#include "power.hpp"

namespace zelkora::finance {

double pv(double future_value, double rate, double periods) { return future_value / power(rate + 1.0, periods); }

double fv(double present_value, double rate, double periods) { return power(rate + 1.0, periods) * present_value; }

double pmt(double principal, double rate, double periods) {
  // A zero rate would make A - 1 zero below; the payment is then a plain share.
  if (rate == 0.0) {
    return principal / periods;
  }
  const double a = power(rate + 1.0, periods);
  // Each operation rounds, so regrouping these factors can change the last bits of the result.
  return ((a * principal) * rate) / (a - 1.0);
}

double ci(double principal, double rate, double time, double compounding_periods) {
  return power((rate / compounding_periods) + 1.0, time * compounding_periods) * principal;
}

double si(double principal, double rate, double time) { return ((rate * time) + 1.0) * principal; }

double mortgage(double principal, double annual_rate, double years) {
  const double n = years * 12.0;
  const double r = annual_rate * (1.0 / 12.0);
  return pmt(principal, r, n);
}

double eff_rate(double nominal_rate, double compounding_periods) {
  return power((nominal_rate / compounding_periods) + 1.0, compounding_periods) - 1.0;
}

double annuity_pv(double payment, double rate, double periods) {
  // Checked before the division by rate that it avoids.
  if (rate == 0.0) {
    return payment * periods;
  }
  return ((1.0 - power(rate + 1.0, -periods)) / rate) * payment;
}

double annuity_fv(double payment, double rate, double periods) {
  // Checked before the division by rate that it avoids.
  if (rate == 0.0) {
    return payment * periods;
  }
  return ((power(rate + 1.0, periods) - 1.0) / rate) * payment;
}

// Values the payments still to come: 120 at rate 0 over 12 periods pays 10 each, so after 5
// payments 10 * 7 = 70 is owed. More payments than periods make the count negative.
double loan_balance(double principal, double rate, double periods, double payments_made) {
  const double p = pmt(principal, rate, periods);
  return annuity_pv(p, rate, periods - payments_made);
}

// At a zero market rate nothing is discounted: face 1000, coupon 0.05 and 10 periods give 500 +
// 1000 = 1500.
double bond_price(double face_value, double coupon_rate, double market_rate, double periods) {
  const double c = face_value * coupon_rate;
  const double a = annuity_pv(c, market_rate, periods);
  const double f = pv(face_value, market_rate, periods);
  return f + a;
}

}  // namespace zelkora::finance
