// Load and unload hooks of the Windows DLL. The module has no global objects
// and no start-up or shut-down work, and no host framework to join here, so
// every notification succeeds without doing anything.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
