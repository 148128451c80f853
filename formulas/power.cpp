#include "power.hpp"

#if defined(_WIN32)
#include "zelkora_musl_pow.h"
#else
#include <cmath>
#endif

namespace zelkora::formulas {

double power(double base, double exponent) noexcept {
#if defined(_WIN32)
  return zelkora_musl_pow(base, exponent);
#else
  return std::pow(base, exponent);
#endif
}

}  // namespace zelkora::formulas
