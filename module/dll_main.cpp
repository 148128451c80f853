// Load and unload hooks of the Windows DLL. No class-library framework is
// there to join; the hooks keep each thread's reply storage
// (command/reply_storage_win32.cpp).
#include <windows.h>

#include "reply_storage.hpp"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      // A failed attach is followed by a detach, which undoes what was done.
      return zelkora::reply_storage_load() ? TRUE : FALSE;
    case DLL_THREAD_DETACH:
      zelkora::reply_storage_thread_exit();
      break;
    case DLL_PROCESS_DETACH:
      // At process exit the other threads are already gone and the system
      // takes back everything; only an unload gives the storage back.
      if (reserved == nullptr) {
        zelkora::reply_storage_unload();
      }
      break;
    default:
      break;
  }
  return TRUE;
}
