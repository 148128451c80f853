/*
 * Converts serials to calendar dates and back, and builds on that the month steps, coupon
 * schedules and day counts of the five bases. Nothing is kept between calls. A coupon query takes
 * its anchor date apart once, index_at() finds the period that holds a date, and coupon_at() gives
 * the dates at its ends. coupons() yields the dates that period_days() then measures. Arguments
 * are taken as already checked: a frequency must be a nonzero divisor of 12.
 */
#include "day_count.hpp"

namespace zelkora::finance::sheet {
namespace {

// Serial 0, 1899-12-30, counted from 0000-03-01 as days_from_civil counts.
constexpr long kSerialEpoch = 693899;

// Days from 0000-03-01 (Hinnant's civil calendar algorithms: years begin in
// March, so February's length only matters at a year's end).
long days_from_civil(long y, long m, long d) {
  y -= m <= 2 ? 1 : 0;
  // Floor division, as / truncates toward zero: year -1 must fall in era -1, so that yoe stays
  // within 0 .. 399.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

bool last_of_february(Civil c) { return c.month == 2 && c.day == days_in_month(c.year, 2); }

}  // namespace

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

Civil civil_from_serial(long serial) {
  const long z = serial + kSerialEpoch;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. On an era's last day, doe = 146096, this gives
  // (146096 - 100 + 4 - 1) / 365 = 399, where a plain division would give 400.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const long d = doy - (153 * mp + 2) / 5 + 1;
  const long m = mp < 10 ? mp + 3 : mp - 9;
  const long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

long serial_from_civil(Civil date) { return days_from_civil(date.year, date.month, 1) + date.day - 1 - kSerialEpoch; }

namespace {

// add_months from a date already taken apart, and the coupon dates of one
// anchor without taking it apart again for each.
long add_months_of(Civil c, int months, bool end_of_month) {
  const int index = c.year * 12 + (c.month - 1) + months;
  // Floor division again, to keep month within 1 .. 12: index -1 gives year -1, month 12.
  const int year = index >= 0 ? index / 12 : -((-index + 11) / 12);
  const int month = index - year * 12 + 1;
  const int last = days_in_month(year, month);
  const int day = end_of_month || c.day > last ? last : c.day;
  return serial_from_civil({year, month, day});
}

struct Anchor {
  Civil civil;
  bool month_end;
  int step;  // months between coupons
};
Anchor anchor_of(long anchor, int frequency) {
  const Civil a = civil_from_serial(anchor);
  return {a, a.day == days_in_month(a.year, a.month), 12 / frequency};
}
// Steps from the anchor itself, not from the neighbouring coupon, so a day cut short does not
// carry on: half-yearly from August 30, k = -1 may be February 28, but k = -2 is August 30 again.
long coupon_at(const Anchor &a, long k) { return add_months_of(a.civil, static_cast<int>(k * a.step), a.month_end); }

long index_at(const Anchor &a, long date) {
  const Civil d = civil_from_serial(date);
  const long months = (static_cast<long>(d.year) - a.civil.year) * 12 + (d.month - a.civil.month);
  // A first guess from the months alone, rounded down; the loops then settle the day of the month.
  // With anchor 2024-11-15, two coupons a year and date 2024-05-10, months is -6 and k starts at
  // -1 (May 15), which is after the date, so k becomes -2.
  long k = months >= 0 ? months / a.step : -((-months + a.step - 1) / a.step);
  while (coupon_at(a, k) > date) --k;
  while (coupon_at(a, k + 1) <= date) ++k;
  return k;
}

}  // namespace

long add_months(long from, int months, bool end_of_month) {
  return add_months_of(civil_from_serial(from), months, end_of_month);
}

long basis_days(long a, long b, int basis) {
  if (basis != 0 && basis != 4) return b - a;
  const Civil x = civil_from_serial(a);
  const Civil y = civil_from_serial(b);
  int d1 = x.day;
  int d2 = y.day;
  if (basis == 0) {
    if (last_of_february(x) && last_of_february(y)) d2 = 30;
    // Must come before the test of d2 == 31, which reads the raised d1: 2023-02-28 to 2023-03-31
    // then counts 30 days, not 31.
    if (last_of_february(x)) d1 = 30;
    if (d2 == 31 && d1 >= 30) d2 = 30;
    if (d1 == 31) d1 = 30;
  } else {
    if (d1 == 31) d1 = 30;
    if (d2 == 31) d2 = 30;
  }
  return (static_cast<long>(y.year) - x.year) * 360 + (static_cast<long>(y.month) - x.month) * 30 + (d2 - d1);
}

Fraction year_fraction(long a, long b, int basis) {
  // The US rules treat start and end differently, so swapping the dates is not the same as
  // changing the sign of the count.
  if (a > b) {
    const long t = a;
    a = b;
    b = t;
  }
  switch (basis) {
    case 0:
    case 4:
      return {static_cast<double>(basis_days(a, b, basis)), 360.0};
    case 2:
      return {static_cast<double>(b - a), 360.0};
    case 3:
      return {static_cast<double>(b - a), 365.0};
    default:
      break;
  }
  const Civil x = civil_from_serial(a);
  const Civil y = civil_from_serial(b);
  const double days = static_cast<double>(b - a);
  const bool within_a_year =
      x.year == y.year || (y.year == x.year + 1 && (x.month > y.month || (x.month == y.month && x.day >= y.day)));
  if (within_a_year) {
    bool leap_day = false;
    if (x.year == y.year) {
      leap_day = is_leap(x.year);
    } else {
      // The year is 366 days only if February 29 itself lies in the span: 2023-03-01 to 2024-03-01
      // gives 366 / 366, but ending on 2024-02-01 it is 337 / 365.
      leap_day = (is_leap(x.year) && a <= serial_from_civil({x.year, 2, 29})) ||
                 (is_leap(y.year) && b >= serial_from_civil({y.year, 2, 29}));
    }
    return {days, leap_day ? 366.0 : 365.0};
  }
  // 2022-07-01 to 2024-07-01 is 731 days over 3 calendar years of 1096 days in total: 731 * 3 /
  // 1096, about 2.0009.
  const double years = static_cast<double>(y.year - x.year + 1);
  const double total = static_cast<double>(serial_from_civil({y.year + 1, 1, 1}) - serial_from_civil({x.year, 1, 1}));
  return {days * years, total};
}

long coupon_date(long anchor, long k, int frequency) { return coupon_at(anchor_of(anchor, frequency), k); }

long period_index(long anchor, long date, int frequency) { return index_at(anchor_of(anchor, frequency), date); }

double period_length(long start, long end, int frequency, int basis) {
  if (basis == 1) return static_cast<double>(end - start);
  return (basis == 3 ? 365.0 : 360.0) / frequency;
}

Coupons coupons(long settlement, long maturity, int frequency) {
  const Anchor a = anchor_of(maturity, frequency);
  const long k = index_at(a, settlement);
  // With settlement before maturity k is at most -1, as k = 0 is maturity itself, so the count is
  // at least 1.
  return {coupon_at(a, k), coupon_at(a, k + 1), static_cast<int>(-k)};
}

PeriodDays period_days(long previous, long settlement, long next, int frequency, int basis) {
  const double period = period_length(previous, next, frequency, basis);
  const double before = static_cast<double>(basis_days(previous, settlement, basis));
  // Under basis 2 the parts need not add up to period: 2023-11-15 to 2024-05-15 has 182 actual
  // days against a period of 180.
  const double after = basis == 0 || basis == 4 ? period - before : static_cast<double>(next - settlement);
  return {period, before, after};
}

}  // namespace zelkora::finance::sheet
