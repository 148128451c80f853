// YEARFRAC and the coupon-date functions: the spreadsheet's arguments
// (dates as serials, truncated; see arguments.hpp), its error values.
#pragma once

#include "result.hpp"

namespace zelkora::finance::sheet {

Result yearfrac(double start_date, double end_date, double basis);

// settlement >= maturity: #NUM!.
Result coupdaybs(double settlement, double maturity, double frequency, double basis);
Result coupdays(double settlement, double maturity, double frequency, double basis);
Result coupdaysnc(double settlement, double maturity, double frequency, double basis);
Result coupncd(double settlement, double maturity, double frequency, double basis);
Result coupnum(double settlement, double maturity, double frequency, double basis);
Result couppcd(double settlement, double maturity, double frequency, double basis);

}  // namespace zelkora::finance::sheet
