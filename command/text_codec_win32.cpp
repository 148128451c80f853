// The 8-bit text is the ANSI code page (CP_ACP), converted by the system with
// no flags and no substitute character given, so the code page's own default
// character stands for what it cannot map. Wide text is UTF-16.
#include "text_codec.hpp"

#include <windows.h>

namespace zelkora {
namespace {

// Bytes of 8-bit text looked at by to_wide; longer texts are cut there. Every
// character of a Windows code page takes at most 4 bytes, so a cap of up to
// kScanBytes / 4 - 1 wide characters is always filled as far as it can be.
constexpr std::size_t kScanBytes = 1024;

bool is_high_surrogate(wchar_t c) noexcept {
  return c >= 0xD800 && c <= 0xDBFF;
}

bool is_low_surrogate(wchar_t c) noexcept {
  return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

Narrowed to_8bit(const wchar_t *src, char *dst, std::size_t cap) noexcept {
  dst[0] = '\0';
  // Each wide character, or surrogate pair, becomes at least one byte, so a
  // text of more than 2 * (cap - 1) wide characters cannot fit: it is not
  // measured further.
  const std::size_t limit = 2 * (cap - 1) + 1;
  std::size_t length = 0;
  while (length < limit && src[length] != 0) {
    ++length;
  }
  if (length == limit) {
    return Narrowed::too_long;
  }
  if (length == 0) {
    return Narrowed::ok;
  }
  // A buffer too small for the whole text makes the conversion fail as a
  // whole; that is the one failure that means "too long".
  const int written = WideCharToMultiByte(CP_ACP, 0, src, static_cast<int>(length), dst,
                                          static_cast<int>(cap - 1), nullptr, nullptr);
  if (written <= 0) {
    const bool too_long = GetLastError() == ERROR_INSUFFICIENT_BUFFER;
    dst[0] = '\0';
    return too_long ? Narrowed::too_long : Narrowed::failed;
  }
  dst[written] = '\0';
  return Narrowed::ok;
}

std::size_t to_wide(const char *src, std::size_t n, wchar_t *dst, std::size_t cap) noexcept {
  dst[0] = 0;
  if (n == 0 || cap < 2) {
    return 0;
  }
  // The system refuses a destination too small for the whole text, so the
  // text is converted whole into scratch space (one byte never gives more
  // than one UTF-16 unit) and cut afterwards. A character split at the end of
  // a text longer than kScanBytes lies past every cut this module makes.
  wchar_t scratch[kScanBytes];
  const std::size_t bytes = n < kScanBytes ? n : kScanBytes;
  const int converted = MultiByteToWideChar(CP_ACP, 0, src, static_cast<int>(bytes), scratch,
                                            static_cast<int>(kScanBytes));
  if (converted <= 0) {
    return 0;
  }
  const auto units = static_cast<std::size_t>(converted);
  std::size_t keep = units < cap - 1 ? units : cap - 1;
  // Never part of a surrogate pair.
  if (keep < units && keep > 0 && is_high_surrogate(scratch[keep - 1]) && is_low_surrogate(scratch[keep])) {
    --keep;
  }
  for (std::size_t i = 0; i < keep; ++i) {
    dst[i] = scratch[i];
  }
  dst[keep] = 0;
  return keep;
}

}  // namespace zelkora
