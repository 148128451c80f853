// Securities without periodic coupons: the discount functions and the
// Treasury bills. Y below is yearfrac(settlement, maturity, basis), the
// year fraction of day_count.hpp, so that each function's "DSM / B" is the
// same quotient of whole numbers as YEARFRAC's; each closed form is
// evaluated in double-double and rounded once.
#pragma once

#include "result.hpp"

namespace zelkora::finance::sheet {

// Every one: #NUM! for settlement >= maturity, a bad basis, and as listed.
// (redemption - pr) / redemption / Y. #NUM!: pr <= 0, redemption <= 0;
// #DIV/0!: Y == 0 (30/360 from the 30th to the 31st).
Result disc(double settlement, double maturity, double pr, double redemption, double basis);
// (redemption - investment) / investment / Y. #NUM!: investment <= 0,
// redemption <= 0; #DIV/0!: Y == 0.
Result intrate(double settlement, double maturity, double investment, double redemption, double basis);
// investment / (1 - discount Y). #NUM!: investment <= 0, discount <= 0, or
// 1 - discount Y <= 0.
Result received(double settlement, double maturity, double investment, double discount, double basis);
// redemption (1 - discount Y). #NUM!: discount <= 0, redemption <= 0.
Result pricedisc(double settlement, double maturity, double discount, double redemption, double basis);
// (redemption - pr) / pr / Y. #NUM!: pr <= 0, redemption <= 0; #DIV/0!: Y == 0.
Result yielddisc(double settlement, double maturity, double pr, double redemption, double basis);
// With Yim = yearfrac(issue, maturity), Yis = yearfrac(issue, settlement):
// (100 + 100 rate Yim) / (1 + yld Y) - 100 rate Yis.
// #NUM!: issue > settlement, rate < 0, yld < 0.
Result pricemat(double settlement, double maturity, double issue, double rate, double yld, double basis);
// ((100 + 100 rate Yim) - (pr + 100 rate Yis)) / (pr + 100 rate Yis) / Y.
// #NUM!: issue > settlement, rate < 0, pr <= 0; #DIV/0!: Y == 0.
Result yieldmat(double settlement, double maturity, double issue, double rate, double pr, double basis);

// Treasury bills, DSM the actual days from settlement to maturity. #NUM!:
// settlement >= maturity, maturity more than one year (12 months) after
// settlement, and as listed.
// 365 discount / (360 - discount DSM). #NUM!: discount <= 0, or the
// denominator <= 0.
Result tbilleq(double settlement, double maturity, double discount);
// 100 (1 - discount DSM / 360). #NUM!: discount <= 0, or a price <= 0.
Result tbillprice(double settlement, double maturity, double discount);
// (100 - pr) / pr * 360 / DSM. #NUM!: pr <= 0.
Result tbillyield(double settlement, double maturity, double pr);

}  // namespace zelkora::finance::sheet
