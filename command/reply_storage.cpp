#include "reply_storage.hpp"

#include "command_row.hpp"

namespace zelkora {

// The C library's thread-local storage: set aside with the thread, freed
// with it, whether the thread was started before or after the library was
// loaded.
wchar_t *reply_storage() noexcept {
  static thread_local wchar_t ReplyText[kLineSize];
  return ReplyText;
}

}  // namespace zelkora
