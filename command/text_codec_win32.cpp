// The 8-bit text is the ANSI code page (CP_ACP), converted by the system with
// no substitute character given, so the code page's own default character
// stands for what it cannot map. Wide text is UTF-16.
#include <windows.h>

#include "text_codec.hpp"

namespace zelkora {
namespace {

// Bytes of 8-bit text looked at by to_wide; longer texts are cut there. Every
// character of a Windows code page takes at most 4 bytes, so a cap of up to
// kScanBytes / 4 - 1 wide characters is always filled as far as it can be.
constexpr std::size_t kScanBytes = 1024;

bool is_high_surrogate(wchar_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }

bool is_low_surrogate(wchar_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

// Left to itself the system writes a lookalike for a character the code page
// lacks ("best fit": U+2212 MINUS SIGN as '-', U+221E INFINITY as '8',
// fullwidth letters as ASCII ones), which would turn text the module cannot
// read into a different command. WC_NO_BEST_FIT_CHARS makes every such
// character the default one. UTF-8 and a few other code pages take no flags
// and have no lookalikes to give.
int narrow(DWORD flags, const wchar_t *src, int length, char *dst, int cap) noexcept {
  return WideCharToMultiByte(CP_ACP, flags, src, length, dst, cap, nullptr, nullptr);
}

}  // namespace

Narrowed to_8bit(const wchar_t *src, char *dst, std::size_t cap, std::size_t *written_length) noexcept {
  dst[0] = '\0';
  if (written_length != nullptr) {
    *written_length = 0;
  }
  // Each character, a surrogate pair included, becomes at least one byte, so
  // a text of more than cap - 1 characters cannot fit: reading stops at the
  // first character past that, never further into the caller's text.
  std::size_t length = 0;
  for (std::size_t characters = 0; src[length] != 0; ++characters) {
    if (characters == cap - 1) {
      return Narrowed::too_long;
    }
    length += is_high_surrogate(src[length]) && is_low_surrogate(src[length + 1]) ? 2u : 1u;
  }
  if (length == 0) {
    return Narrowed::ok;
  }
  // A buffer too small for the whole text makes the conversion fail as a
  // whole; that is the one failure that means "too long".
  const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  int written = narrow(flags, src, static_cast<int>(length), dst, static_cast<int>(cap - 1));
  if (written <= 0 && flags != 0 && GetLastError() == ERROR_INVALID_FLAGS) {
    written = narrow(0, src, static_cast<int>(length), dst, static_cast<int>(cap - 1));
  }
  if (written <= 0) {
    const bool too_long = GetLastError() == ERROR_INSUFFICIENT_BUFFER;
    dst[0] = '\0';
    return too_long ? Narrowed::too_long : Narrowed::failed;
  }
  dst[written] = '\0';
  if (written_length != nullptr) {
    *written_length = static_cast<std::size_t>(written);
  }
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
  // No flags: the bytes come from the caller's own line narrowed above, and a
  // byte the code page leaves undefined still becomes a character rather than
  // failing the whole reply, as MB_ERR_INVALID_CHARS would.
  wchar_t scratch[kScanBytes];
  const std::size_t bytes = n < kScanBytes ? n : kScanBytes;
  const int converted =
      MultiByteToWideChar(CP_ACP, 0, src, static_cast<int>(bytes), scratch, static_cast<int>(kScanBytes));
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
