// Dates and the five day-count bases of the spreadsheet's security
// functions, written once: every function of finance/sheet/ that counts
// days, years or coupon periods goes through these.
//
// A date is a serial day number, days since 1899-12-30 (45292 is
// 2024-01-01), on the proleptic Gregorian calendar; serials 0 .. 2958465
// (9999-12-31) are dates. The callers truncate and check them.
//
// Bases: 0 US (NASD) 30/360, 1 actual/actual, 2 actual/360, 3 actual/365,
// 4 European 30/360.
#pragma once

namespace zelkora::finance::sheet {

inline constexpr long kLastSerial = 2958465;  // 9999-12-31

struct Civil {
  int year;
  int month;  // 1 .. 12
  int day;    // 1 .. 31
};

Civil civil_from_serial(long serial);
long serial_from_civil(Civil date);  // day may exceed the month's length: it carries over
bool is_leap(int year);
int days_in_month(int year, int month);

// The date months months after (before, for a negative count) from, on the
// same day of the month, or the month's last day where it is shorter; with
// end_of_month, always the month's last day.
long add_months(long from, int months, bool end_of_month);

// Days from a to b (a <= b or not) as the basis counts them: 30/360 with the
// US rules for basis 0 (a last day of February counts as the 30th, and so
// does the 31st; an end on the 31st counts as the 30th when the start is on
// the 30th or 31st; an end on February's last day counts as the 30th when
// the start is also on February's last day), 30/360 European for basis 4
// (any 31st counts as the 30th), actual days for the others.
long basis_days(long a, long b, int basis);

// YEARFRAC: the years from a to b (in either order, the result >= 0):
//   basis 0, 4: basis_days / 360; basis 2: days / 360; basis 3: days / 365;
//   basis 1: days / the length of the year: within one year (b no later
//   than a's anniversary) 366 if the span holds a February 29 (or both dates
//   are in one leap year), else 365; over more years, the average length of
//   the calendar years from a's year to b's.
// The result is a quotient of two whole numbers, kept as both (each exact
// in a double) so that callers round only the final result: over several
// years of basis 1 it is days * years / (the days of those years).
struct Fraction {
  double numerator;
  double denominator;
};
Fraction year_fraction(long a, long b, int basis);

// Coupon (or quasi-coupon) dates anchored at anchor: the k-th date is 12 k /
// frequency months from anchor (k < 0 before it), on anchor's day of the
// month, or each month's last day when anchor is the last day of its month.
long coupon_date(long anchor, long k, int frequency);
// The largest k with coupon_date(anchor, k, frequency) <= date.
long period_index(long anchor, long date, int frequency);

// The length of the (quasi-)coupon period from start to end as the basis
// counts it: actual days for basis 1, 365 / frequency for basis 3, 360 /
// frequency for the others.
double period_length(long start, long end, int frequency, int basis);

// The coupon dates around settlement (< maturity) of a bond paying
// frequency (1, 2 or 4) coupons a year that matures at maturity: coupon dates
// fall every 12 / frequency months back from maturity, on maturity's day of
// the month (the last day of each month when maturity is a month's last
// day).
struct Coupons {
  long previous;  // COUPPCD: the last coupon date on or before settlement
  long next;      // COUPNCD: the first after settlement
  int count;      // COUPNUM: coupons from next to maturity, both included
};
Coupons coupons(long settlement, long maturity, int frequency);

// The days of the coupon period, of its part before and after settlement,
// as the basis counts them:
//   period (COUPDAYS): basis 1 the actual days from previous to next;
//     365 / frequency for basis 3; 360 / frequency for the others;
//   before (COUPDAYBS): basis_days(previous, settlement);
//   after (COUPDAYSNC): basis 0 and 4 period - before, so that the two
//     parts fill the period; actual days to next for the others.
struct PeriodDays {
  double period;
  double before;
  double after;
};
PeriodDays period_days(long previous, long settlement, long next, int frequency, int basis);

}  // namespace zelkora::finance::sheet
