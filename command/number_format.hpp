// Double to text, as printf's "%.2f" writes it in the C locale.
#pragma once

#include <cstddef>

namespace zelkora {

// Longest text format_fixed2 writes: a sign, 309 integer digits, '.' and two decimals.
inline constexpr std::size_t kFixed2MaxLength = 1 + 309 + 1 + 2;

// Writes value in fixed point with two decimals into out (at least
// kFixed2MaxLength bytes, not terminated) and returns the length. The digits
// are those of the exact binary value, rounded to nearest with ties to even
// (0.125 gives "0.12"); a negative value keeps its sign even when it rounds to
// zero ("-0.00"); no grouping, decimal point '.'. Infinities give "inf" and
// "-inf"; a NaN gives "nan" whatever its sign bit, so that a reply is the same
// on every processor. Allocates nothing, never looks at the locale.
std::size_t format_fixed2(double value, char *out) noexcept;

}  // namespace zelkora
