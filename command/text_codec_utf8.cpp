#include "command/text_codec.hpp"

#include <cwchar>
#include <type_traits>

#include "command/utf8.hpp"

namespace zelkora {
namespace {

// Narrows the n units of src to one byte each, and says whether they were
// all ASCII, which nearly every command line is (if not, dst holds garbage
// for the general path to overwrite). The loop does not branch per unit, so
// the compiler vectorizes it.
bool narrow_ascii(const wchar_t *src, std::size_t n, char *dst) noexcept {
  using Unit = std::make_unsigned_t<wchar_t>;
  Unit seen = 0;  // every unit's bits, or'd: below 0x80 only if all are ASCII
  for (std::size_t i = 0; i < n; ++i) {
    seen |= static_cast<Unit>(src[i]);
    dst[i] = static_cast<char>(src[i]);
  }
  return seen < 0x80;
}

}  // namespace

Narrowed to_8bit(const wchar_t *src, char *dst, std::size_t cap) noexcept {
  // wcsnlen reads no further than cap units; a text that long, or one with a
  // unit beyond ASCII, takes the general path, which refuses or encodes it.
  const std::size_t units = wcsnlen(src, cap);
  if (units < cap && narrow_ascii(src, units, dst)) {
    dst[units] = '\0';
    return Narrowed::ok;
  }
  std::size_t consumed = 0;
  const std::size_t written = utf8::encode(src, static_cast<std::size_t>(-1), dst, cap - 1, &consumed);
  if (src[consumed] != 0) {
    dst[0] = '\0';
    return Narrowed::too_long;
  }
  dst[written] = '\0';
  return Narrowed::ok;
}

std::size_t to_wide(const char *src, std::size_t n, wchar_t *dst, std::size_t cap) noexcept {
  const std::size_t written = utf8::decode(src, n, dst, cap - 1);
  dst[written] = 0;
  return written;
}

}  // namespace zelkora
