// Coupon bonds: PRICE, YIELD, DURATION, MDURATION, ACCRINT, ACCRINTM and
// the odd-period ODDFPRICE, ODDFYIELD, ODDLPRICE, ODDLYIELD. The
// spreadsheet's arguments, in its order; dates are serials (arguments.hpp
// says how every argument is read). Coupons, days and periods come from
// day_count.hpp. Notation: f the frequency, C = 100 rate / f the coupon per
// 100 of face, v = 1 / (1 + yld / f), and for settlement's coupon period E
// its days, A the days before settlement, DSC the days after, N the coupons
// still to come (period_days(), coupons()).
//
// Each closed form is evaluated in double-double ((1 + yld / f)^x as
// e^(x log(1 + yld / f))) and rounded once; each yield is the root of the
// price, pinned between adjacent doubles by the price in double-double.
#pragma once

#include "result.hpp"

namespace zelkora::finance::sheet {

// N > 1: v^(DSC/E) (redemption v^(N-1) + C (1 + v + ... + v^(N-1))) - C A/E
// N = 1: (redemption + C) / (1 + DSC/E yld/f) - C A/E
// #NUM!: settlement >= maturity, rate < 0, yld < 0, redemption <= 0.
Result price(double settlement, double maturity, double rate, double yld, double redemption, double frequency,
             double basis);

// The yld at which price() is pr (N = 1: that closed form solved for yld).
// Negative yields are found too (above -f). #NUM!: settlement >= maturity,
// rate < 0, pr <= 0, redemption <= 0, or no yield (none above -f 1023/1024);
// #DIV/0!: N = 1 and DSC = 0 (30/360 counting no days to the coupon).
Result yield(double settlement, double maturity, double rate, double pr, double redemption, double frequency,
             double basis);

// Macaulay duration in years of a bond of coupon rate coupon, redemption
// 100: the cash flows' times (k - 1 + DSC/E, in periods) weighted by their
// present values at yld, divided by f. mduration: duration / (1 + yld / f).
// #NUM!: settlement >= maturity, coupon < 0, yld < 0.
Result duration(double settlement, double maturity, double coupon, double yld, double frequency, double basis);
Result mduration(double settlement, double maturity, double coupon, double yld, double frequency, double basis);

// Interest accrued on a security paying periodic interest:
//   par rate / f sum over the quasi-coupon periods (dated from first_interest)
//   that [start, settlement] meets of days / period length (a whole period 1)
// start = issue; with calc_method == 0 and settlement after first_interest,
// the last coupon date on or before settlement.
// #NUM!: issue >= settlement, rate <= 0, par <= 0.
Result accrint(double issue, double first_interest, double settlement, double rate, double par, double frequency,
               double basis, int calc_method);

// Interest accrued at maturity: par rate yearfrac(issue, settlement, basis).
// #NUM!: issue >= settlement, rate <= 0, par <= 0.
Result accrintm(double issue, double settlement, double rate, double par, double basis);

// A bond with an odd first period (issue to first_coupon, short or long):
//   the odd coupon C sum DC_i/NL_i, discounted to settlement by v^t1, then
//   the N regular coupons and the redemption at t1 + 1 .. t1 + N, less the
//   accrued C sum A_i/NL_i; the sums over the quasi-coupon periods (dated
//   back from first_coupon) that the odd period covers, DC_i their days from
//   issue, A_i their days from issue to settlement, NL_i their lengths; t1 =
//   the whole quasi-periods between settlement and first_coupon + DSC/NL of
//   settlement's quasi-period. N = coupons after first_coupon to maturity.
// #NUM!: unless maturity > first_coupon > settlement > issue; rate < 0,
// yld < 0 (pr <= 0 for the yield), redemption <= 0.
Result oddfprice(double settlement, double maturity, double issue, double first_coupon, double rate, double yld,
                 double redemption, double frequency, double basis);
Result oddfyield(double settlement, double maturity, double issue, double first_coupon, double rate, double pr,
                 double redemption, double frequency, double basis);

// A bond with an odd last period (last_interest to maturity):
//   (redemption + C sum DC_i/NL_i) / (1 + yld/f sum DSC_i/NL_i) - C sum A_i/NL_i
// over the quasi-coupon periods dated forward from last_interest that end
// on or after maturity's: DC_i days to maturity, A_i days to settlement,
// DSC_i days from settlement to maturity within each. oddlyield solves it
// for yld in closed form.
// #NUM!: unless maturity > settlement > last_interest; rate < 0, yld < 0
// (pr <= 0), redemption <= 0. oddlyield's #DIV/0!: 30/360 counts no days
// from settlement to maturity (DSC = 0).
Result oddlprice(double settlement, double maturity, double last_interest, double rate, double yld, double redemption,
                 double frequency, double basis);
Result oddlyield(double settlement, double maturity, double last_interest, double rate, double pr, double redemption,
                 double frequency, double basis);

}  // namespace zelkora::finance::sheet
