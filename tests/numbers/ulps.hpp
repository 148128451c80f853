// How far apart two doubles are, in units in the last place: the number of
// doubles between them (0 for equal values, both NaN, or +0 and -0).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace zelkora::test {

inline std::int64_t ordered(double x) {
  std::int64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits < 0 ? INT64_MIN - bits : bits;
}

inline std::uint64_t ulps_apart(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) {
    return std::isnan(a) && std::isnan(b) ? 0 : UINT64_MAX;
  }
  const std::int64_t x = ordered(a);
  const std::int64_t y = ordered(b);
  return x > y ? static_cast<std::uint64_t>(x) - static_cast<std::uint64_t>(y)
               : static_cast<std::uint64_t>(y) - static_cast<std::uint64_t>(x);
}

}  // namespace zelkora::test
