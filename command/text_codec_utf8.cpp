/*
 * Both conversions give the UTF-8 codec cap - 1 units and keep the last for the terminator, so cap
 * must be at least 1.
 */
#include "text_codec.hpp"
#include "utf8.hpp"

namespace zelkora {

Narrowed to_8bit(const wchar_t *src, char *dst, std::size_t cap, std::size_t *length) noexcept {
  std::size_t consumed = 0;
  const std::size_t written = utf8::encode(src, dst, cap - 1, &consumed);
  // Input left over means dst filled up first; the partial text is dropped and *length stays
  // unwritten.
  if (src[consumed] != 0) {
    dst[0] = '\0';
    return Narrowed::too_long;
  }
  dst[written] = '\0';
  if (length != nullptr) {
    *length = written;
  }
  return Narrowed::ok;
}

std::size_t to_wide(const char *src, std::size_t n, wchar_t *dst, std::size_t cap) noexcept {
  const std::size_t written = utf8::decode(src, n, dst, cap - 1);
  dst[written] = 0;
  return written;
}

}  // namespace zelkora
