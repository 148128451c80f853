#include "formulas/power.hpp"

#include "zelkora_musl_pow.h"

namespace zelkora::formulas {

double power(double base, double exponent) noexcept {
  return zelkora_musl_pow(base, exponent);
}

}  // namespace zelkora::formulas
