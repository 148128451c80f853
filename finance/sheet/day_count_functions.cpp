/*
 * Answers the year-fraction and coupon-date worksheet calls by reading the raw doubles through
 * Arguments and handing the results to the day_count.hpp routines. The six coupon calls share
 * coupon(), differing only in the figure they pick. Arguments are read first, and failed() is
 * tested before any date arithmetic runs.
 */
#include "day_count_functions.hpp"

#include "arguments.hpp"
#include "day_count.hpp"

namespace zelkora::finance::sheet {
namespace {

enum class Coupon { kDaysBefore, kDays, kDaysAfter, kNext, kCount, kPrevious };

Result coupon(Coupon what, double settlement, double maturity, double frequency, double basis) {
  Arguments in;
  const long s = in.date(settlement);
  const long m = in.date(maturity);
  const int f = in.frequency(frequency);
  const int b = in.basis(basis);
  // Strictly before: at s == m the period index would be 0, giving a count of 0 and a next date
  // past maturity.
  in.require(s < m);
  if (in.failed()) return fail(in.error());
  const Coupons c = coupons(s, m, f);
  const PeriodDays d = period_days(c.previous, s, c.next, f, b);
  switch (what) {
    case Coupon::kDaysBefore:
      return ok(d.before);
    case Coupon::kDays:
      return ok(d.period);
    case Coupon::kDaysAfter:
      return ok(d.after);
    case Coupon::kNext:
      return ok(static_cast<double>(c.next));
    case Coupon::kCount:
      return ok(c.count);
    case Coupon::kPrevious:
      return ok(static_cast<double>(c.previous));
  }
  return num_error();
}

}  // namespace

Result yearfrac(double start_date, double end_date, double basis) {
  Arguments in;
  const long a = in.date(start_date);
  const long b = in.date(end_date);
  const int base = in.basis(basis);
  if (in.failed()) return fail(in.error());
  // Either date order is accepted, as year_fraction() swaps them; the division below is the only
  // rounding.
  const Fraction y = year_fraction(a, b, base);
  return ok(y.numerator / y.denominator);
}

Result coupdaybs(double s, double m, double f, double b) { return coupon(Coupon::kDaysBefore, s, m, f, b); }
Result coupdays(double s, double m, double f, double b) { return coupon(Coupon::kDays, s, m, f, b); }
Result coupdaysnc(double s, double m, double f, double b) { return coupon(Coupon::kDaysAfter, s, m, f, b); }
// The basis does not affect this date, but it is still read with the other arguments.
Result coupncd(double s, double m, double f, double b) { return coupon(Coupon::kNext, s, m, f, b); }
Result coupnum(double s, double m, double f, double b) { return coupon(Coupon::kCount, s, m, f, b); }
Result couppcd(double s, double m, double f, double b) { return coupon(Coupon::kPrevious, s, m, f, b); }

}  // namespace zelkora::finance::sheet
