// Per-thread reply storage through the system's thread-local slots.
//
// The compiler's thread_local would serve here too, but MinGW-w64 builds it
// on emulated TLS over the winpthread library linked into the DLL, which
// takes a TLS slot at each load and never gives it back: a host that loads
// and unloads the module a thousand times runs out of slots and dies. Here
// one slot is taken at load and given back at unload, and the blocks live in
// a heap of the module's own, destroyed at unload with whatever blocks the
// threads still running held.
#include <windows.h>

#include "command_row.hpp"
#include "reply_storage.hpp"

namespace zelkora {
namespace {

DWORD ReplySlot = TLS_OUT_OF_INDEXES;
HANDLE ReplyHeap = nullptr;

}  // namespace

bool reply_storage_load() noexcept {
  ReplySlot = TlsAlloc();
  if (ReplySlot == TLS_OUT_OF_INDEXES) {
    return false;
  }
  ReplyHeap = HeapCreate(0, 0, 0);
  return ReplyHeap != nullptr;
}

void reply_storage_thread_exit() noexcept {
  // Threads that never called, or that started before the load and never
  // called since, have nothing in the slot.
  void *const block = TlsGetValue(ReplySlot);
  if (block != nullptr) {
    HeapFree(ReplyHeap, 0, block);
  }
}

void reply_storage_unload() noexcept {
  // A failed load comes here too, with either part missing.
  if (ReplyHeap != nullptr) {
    HeapDestroy(ReplyHeap);
    ReplyHeap = nullptr;
  }
  if (ReplySlot != TLS_OUT_OF_INDEXES) {
    TlsFree(ReplySlot);
    ReplySlot = TLS_OUT_OF_INDEXES;
  }
}

wchar_t *reply_storage() noexcept {
  // TlsGetValue clears the thread's last-error code; the host's is kept.
  const DWORD host_error = GetLastError();
  void *block = TlsGetValue(ReplySlot);
  if (block == nullptr) {
    block = HeapAlloc(ReplyHeap, 0, kLineSize * sizeof(wchar_t));
    if (block != nullptr && !TlsSetValue(ReplySlot, block)) {
      HeapFree(ReplyHeap, 0, block);
      block = nullptr;
    }
  }
  SetLastError(host_error);
  return static_cast<wchar_t *>(block);
}

}  // namespace zelkora
