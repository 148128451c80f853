// Depreciation: SLN, SYD, DB, DDB, VDB and the French AMORLINC and
// AMORDEGRC. The spreadsheet's arguments in its order; each result evaluated
// in double-double and rounded once (DB and AMORDEGRC round where their
// definitions do).
#pragma once

#include "result.hpp"

namespace zelkora::finance::sheet {

// (cost - salvage) / life. #DIV/0!: life == 0.
Result sln(double cost, double salvage, double life);

// (cost - salvage) (life - per + 1) 2 / (life (life + 1)).
// #NUM!: life <= 0, per <= 0, per > life.
Result syd(double cost, double salvage, double life, double per);

// Fixed-declining balance: rate = 1 - (salvage / cost)^(1 / life) rounded to
// three decimals (of its value in double-double); period 1 cost rate month
// / 12, then (cost - depreciation so far) rate, and in period life + 1
// (month < 12) that times (12 - month) / 12. period and month truncated.
// #NUM!: cost < 0, salvage < 0, life <= 0, month outside 1 .. 12, period < 1
// or beyond life (life + 1 when month < 12). cost == 0: 0.
Result db(double cost, double salvage, double life, double period, double month);

// Double-declining balance with factor: with k = factor / life and the
// value before the period V = max(cost (1 - k)^(period - 1), salvage),
// min(V k, V - salvage), never below 0 (period need not be whole).
// #NUM!: cost < 0, salvage < 0, life <= 0, period <= 0, period > life,
// factor <= 0.
Result ddb(double cost, double salvage, double life, double period, double factor);

// Depreciation from start_period to end_period: the whole periods' amounts
// of DDB at factor, switching to straight line over the rest of life (the
// value less salvage shared evenly) from the first period where that is
// larger (unless no_switch), and a fractional part of a period counted as
// that fraction of the period's amount.
// #NUM!: cost < 0, salvage < 0, life <= 0, start_period < 0, end_period <
// start_period, end_period > life, factor <= 0, more than 10^6 periods.
Result vdb(double cost, double salvage, double life, double start_period, double end_period, double factor,
           int no_switch);

// French linear depreciation: period 0 cost rate yearfrac(date_purchased,
// first_period, basis), then cost rate a period until cost - salvage is
// used up. period truncated.
// #NUM!: cost < 0, salvage < 0, salvage > cost, period < 0, rate <= 0,
// date_purchased > first_period, basis 2.
Result amorlinc(double cost, double date_purchased, double first_period, double salvage, double period, double rate,
                double basis);

// French declining depreciation: the rate times a coefficient by the life
// 1 / rate (1.5 for 3 .. 4 years, 2 for 5 .. 6, 2.5 above 6), each period's
// amount rounded to a whole number (halves away from zero): period 0
// cost rate' yearfrac(date_purchased, first_period, basis), then value
// rate'; from the period where that would take the value below salvage,
// half the value then, in that period and the next, and 0 after.
// #NUM!: as amorlinc, and a life 1 / rate below 3 or between 4 and 5.
Result amordegrc(double cost, double date_purchased, double first_period, double salvage, double period, double rate,
                 double basis);

}  // namespace zelkora::finance::sheet
