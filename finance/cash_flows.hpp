// Cash flows: net present values and the rates that make them zero.
//
// Callers pass valid pointers and counts (the C boundary in numbers/ checks
// them); these functions allocate nothing, keep no state and use at most a
// few tens of kilobytes of stack.
#pragma once

#include <cstddef>

namespace zelkora::finance {

// How a solver ended; the same meanings and order as the C header's zf_status.
enum class Solved { kOk, kNoRoot, kTooFewFlows, kOneSign, kNotFinite, kDatesOutOfOrder, kBadArgument, kTooSmall };

// The largest day difference xnpv and xirr take (about 2.7 million years), so
// that every difference is an exact double and its exponent finite.
inline constexpr long long kMaxDaySpan = 1000000000;

// sum of values[t] / (1 + rate) ^ t, t = 0 .. n - 1, as
// (((values[n-1] / (1 + rate) + values[n-2]) / (1 + rate) + ...) + values[0]
// in double-double: Horner's scheme dividing by the exact 1 + rate rather
// than multiplying by its rounded reciprocal, then rounded once. n >= 1.
double npv(double rate, const double *values, std::size_t n) noexcept;

// numpy-financial's modified internal rate of return; NaN unless the flows
// have both signs. n >= 1.
double mirr(const double *values, std::size_t n, double finance_rate, double reinvest_rate) noexcept;

// sum of values[i] / (1 + rate) ^ ((days[i] - days[0]) / 365); NaN when a
// day comes before days[0] or more than kMaxDaySpan after it. n >= 1.
double xnpv(double rate, const double *values, const long long *days, std::size_t n) noexcept;

// The solvers, as documented in numbers.h. On anything but kOk *result is
// NaN (irr_all: *count roots are set).
Solved irr(const double *values, std::size_t n, double *result) noexcept;
Solved irr_all(const double *values, std::size_t n, double *roots, std::size_t capacity, std::size_t *count) noexcept;
Solved rate(double nper, double pmt, double pv, double fv, int when, double guess, double *result) noexcept;
Solved xirr(const double *values, const long long *days, std::size_t n, double guess, double *result) noexcept;

// xirr without its fast path (Newton's steps proven at the midpoints around
// the double they end on): the certified isolation alone, which xirr falls
// back to. For tests: the fast path most often answers first, and would
// hide a root the isolation loses.
Solved xirr_by_isolation(const double *values, const long long *days, std::size_t n, double guess,
                         double *result) noexcept;

}  // namespace zelkora::finance
