// Where a reply that is not a constant text is written: storage of the
// calling thread's own, so that calls from any number of threads at once
// never share it, and a reply stays valid until the same thread's next call.
#pragma once

namespace zelkora {

// The calling thread's reply storage, kLineSize wide characters. Null only on
// Windows, when a thread's first call finds no memory for it.
wchar_t *reply_storage() noexcept;

#if defined(_WIN32)
// The Windows module's load and unload hooks (module/dll_main.cpp) keep the
// storage: a thread's block is taken from the module's own heap on that
// thread's first call and given back when the thread ends; unloading the
// module gives back the blocks of the threads still running.
bool reply_storage_load() noexcept;
void reply_storage_thread_exit() noexcept;
void reply_storage_unload() noexcept;
#endif

}  // namespace zelkora
