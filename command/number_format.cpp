#include "number_format.hpp"

#include <charconv>

namespace zelkora {

std::size_t format_fixed2(double value, char *out) noexcept {
  // to_chars writes the exact decimal expansion, rounded half to even, and
  // never looks at the locale: the same digits as printf's "%.2f".
  const std::to_chars_result result = std::to_chars(out, out + kFixed2MaxLength, value, std::chars_format::fixed, 2);
  return static_cast<std::size_t>(result.ptr - out);
}

}  // namespace zelkora
