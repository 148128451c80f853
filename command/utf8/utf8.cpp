#include "utf8.hpp"

#include <type_traits>

namespace zelkora::utf8 {
namespace {

constexpr bool kWide16 = sizeof(wchar_t) == 2;
constexpr char32_t kReplacement = 0xFFFD;

constexpr bool is_high_surrogate(char32_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool is_low_surrogate(char32_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

constexpr std::size_t encoded_length(char32_t c) noexcept { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Reads one code point from zero-terminated wide text; *units gets 1, or 2 for
// a UTF-16 pair.
char32_t read_code_point(const wchar_t *src, std::size_t *units) noexcept {
  *units = 1;
  // wchar_t is signed on some platforms: go through the unsigned type of its width.
  const char32_t c = kWide16 ? static_cast<char16_t>(src[0]) : static_cast<char32_t>(src[0]);
  if (kWide16 && is_high_surrogate(c)) {  // src[1] is at worst the terminator
    const auto next = static_cast<char32_t>(static_cast<char16_t>(src[1]));
    if (is_low_surrogate(next)) {
      *units = 2;
      return 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
    }
  }
  if (is_high_surrogate(c) || is_low_surrogate(c) || c > 0x10FFFF) {
    return U'?';
  }
  return c;
}

void write_code_point(char32_t c, char *dst) noexcept {
  if (c < 0x80) {
    dst[0] = static_cast<char>(c);
  } else if (c < 0x800) {
    dst[0] = static_cast<char>(0xC0 | (c >> 6));
    dst[1] = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    dst[0] = static_cast<char>(0xE0 | (c >> 12));
    dst[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    dst[2] = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    dst[0] = static_cast<char>(0xF0 | (c >> 18));
    dst[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    dst[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    dst[3] = static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Reads one code point of UTF-8 from [p, end); *length gets the bytes used,
// which for an invalid sequence is its longest valid-looking prefix (at least 1).
char32_t read_utf8(const unsigned char *p, const unsigned char *end, std::size_t *length) noexcept {
  const unsigned char lead = p[0];
  *length = 1;
  if (lead < 0x80) {
    return lead;
  }
  std::size_t needed = 0;
  char32_t c = 0;
  unsigned char low = 0x80;   // bounds of the second byte, which rule out
  unsigned char high = 0xBF;  // overlong forms, surrogates and values past U+10FFFF
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    c = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    c = lead & 0x0Fu;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    c = lead & 0x07u;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return kReplacement;
  }
  for (std::size_t i = 1; i <= needed; ++i) {
    if (p + i >= end) {
      return kReplacement;
    }
    const unsigned char b = p[i];
    if (b < low || b > high) {
      return kReplacement;
    }
    low = 0x80;
    high = 0xBF;
    c = (c << 6) | (b & 0x3Fu);
    *length = i + 1;
  }
  return c;
}

// Nearly all text that passes through here is ASCII. Copies n bytes one for
// one and says whether every byte was ASCII; when one was not, the general
// loop starts again and overwrites dst. It does not branch per byte, so the
// compiler vectorizes it.
bool widen_if_ascii(const char *src, std::size_t n, wchar_t *dst) noexcept {
  unsigned char seen = 0;  // every byte's bits, or'd: below 0x80 only if all are ASCII
  for (std::size_t i = 0; i < n; ++i) {
    seen |= static_cast<unsigned char>(src[i]);
    dst[i] = static_cast<wchar_t>(src[i]);
  }
  return seen < 0x80;
}

}  // namespace

std::size_t encode(const wchar_t *src, char *dst, std::size_t cap, std::size_t *consumed) noexcept {
  // Command lines and replies are nearly all ASCII, one byte a unit, which
  // these loops copy at one comparison a unit (U+0001 to U+007F, so they stop
  // at the terminator too); the general loop takes over where they stop.
  using Unit = std::make_unsigned_t<wchar_t>;
  const auto is_ascii = [](wchar_t unit) { return static_cast<Unit>(static_cast<Unit>(unit) - 1) < 0x7F; };
  std::size_t read = 0;
  // The room is checked once a block of units, which the compiler unrolls;
  // each unit is still read only once the one before it was found to be no
  // terminator. The last units before cap go one at a time.
  constexpr std::size_t kBlock = 8;
  while (cap - read >= kBlock) {
    std::size_t k = 0;
    while (k < kBlock && is_ascii(src[read + k])) {
      dst[read + k] = static_cast<char>(src[read + k]);
      ++k;
    }
    read += k;
    if (k < kBlock) {
      break;
    }
  }
  while (read < cap && is_ascii(src[read])) {
    dst[read] = static_cast<char>(src[read]);
    ++read;
  }
  std::size_t written = read;
  while (src[read] != 0) {
    std::size_t units = 0;
    const char32_t c = read_code_point(src + read, &units);
    const std::size_t length = encoded_length(c);
    if (length > cap - written) {
      break;
    }
    write_code_point(c, dst + written);
    written += length;
    read += units;
  }
  *consumed = read;
  return written;
}

std::size_t decode(const char *src, std::size_t n, wchar_t *dst, std::size_t cap) noexcept {
  const auto *p = reinterpret_cast<const unsigned char *>(src);
  if (n <= cap && widen_if_ascii(src, n, dst)) {
    return n;
  }
  const unsigned char *const end = p + n;
  std::size_t written = 0;
  while (p < end) {
    std::size_t length = 0;
    const char32_t c = read_utf8(p, end, &length);
    if (kWide16 && c >= 0x10000) {
      if (cap - written < 2) {
        break;
      }
      dst[written++] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      dst[written++] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      if (cap - written < 1) {
        break;
      }
      dst[written++] = static_cast<wchar_t>(c);
    }
    p += length;
  }
  return written;
}

std::size_t repair(const char *src, std::size_t n, char *dst, std::size_t cap, std::size_t *source) noexcept {
  const auto *const start = reinterpret_cast<const unsigned char *>(src);
  const unsigned char *p = start;
  const unsigned char *const end = start + n;
  std::size_t written = 0;
  while (p < end) {
    std::size_t length = 0;
    const char32_t c = read_utf8(p, end, &length);
    const std::size_t bytes = c == kReplacement ? 3 : length;  // a U+FFFD in the text is 3 bytes as well
    if (bytes > cap - written) {
      return cap + 1;
    }
    if (c == kReplacement) {
      write_code_point(c, dst + written);
    } else {
      for (std::size_t i = 0; i < length; ++i) {
        dst[written + i] = static_cast<char>(p[i]);
      }
    }
    for (std::size_t i = 0; i < bytes; ++i) {
      source[written + i] = static_cast<std::size_t>(p - start);
    }
    written += bytes;
    p += length;
  }
  source[written] = n;
  return written;
}

std::size_t prefix_of_units(const char *src, std::size_t n, std::size_t units) noexcept {
  const auto *p = reinterpret_cast<const unsigned char *>(src);
  std::size_t bytes = 0;
  while (bytes < n) {
    const unsigned char lead = p[bytes];
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::size_t needed = kWide16 && length == 4 ? 2 : 1;
    if (needed > units || length > n - bytes) {
      break;
    }
    units -= needed;
    bytes += length;
  }
  return bytes;
}

}  // namespace zelkora::utf8
