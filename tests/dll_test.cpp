// The Windows DLL as a host meets it: loaded by name, CalcFinance found under
// its undecorated name, the version record a host reads, lines holding
// characters the ANSI code page lacks, and calls from threads started before
// and after the load.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <latch>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ansi_code_page.hpp"
#include "reply_check.hpp"
#include "thread_check.hpp"

namespace {

constexpr const wchar_t *kDll = L"ZelkoraCalculatorFinance.dll";

using CalcFinanceFunction = const wchar_t *(__cdecl *)(const wchar_t *);

CalcFinanceFunction find_calc(HMODULE module) {
  const FARPROC address = GetProcAddress(module, "CalcFinance");
  CalcFinanceFunction calc = nullptr;
  static_assert(sizeof calc == sizeof address);
  std::memcpy(&calc, &address, sizeof calc);
  return calc;
}

// Bytes in use in every heap of the process: the C runtime's, the system's,
// the module's own.
std::size_t heap_bytes_in_use() {
  HANDLE heaps[256];
  const DWORD count = GetProcessHeaps(256, heaps);
  std::size_t total = 0;
  for (DWORD i = 0; i < count && i < 256; ++i) {
    PROCESS_HEAP_ENTRY entry{};
    HeapLock(heaps[i]);
    while (HeapWalk(heaps[i], &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
        total += entry.cbData;
      }
    }
    HeapUnlock(heaps[i]);
  }
  return total;
}

TEST(Dll, LoadsAndAnswersThroughItsUndecoratedExport) {
  HMODULE module = LoadLibraryW(kDll);
  ASSERT_NE(module, nullptr) << "error " << GetLastError();
  const CalcFinanceFunction calc = find_calc(module);
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(std::wstring(calc(L"pv 1000 0.05 10")), L"Present Value: 613.91 (Value today of future cash flow)");
  EXPECT_EQ(GetProcAddress(module, "_CalcFinance"), nullptr);
  EXPECT_EQ(GetProcAddress(module, "CalcFinance@4"), nullptr);
  EXPECT_EQ(GetProcAddress(module, "_CalcFinance@4"), nullptr);
  EXPECT_EQ(GetProcAddress(module, "DllMain"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
}

// A character the code page lacks is read as its default character, '?',
// never as a lookalike of it (U+2212 as '-', U+221E as '8', fullwidth "pv").
struct CodePageLine {
  UINT code_page;
  const wchar_t *line;
  const wchar_t *reply;
};

std::ostream &operator<<(std::ostream &out, const CodePageLine &c) {
  return out << c.code_page << ": " << zelkora::test::narrow_for_message(c.line);
}

class UnderCodePage : public ::testing::TestWithParam<CodePageLine> {
 protected:
  void SetUp() override {
    zelkora::test::require_ansi_code_page(GetParam().code_page);
    if (IsSkipped() || HasFatalFailure()) return;
    module_ = LoadLibraryW(kDll);
    ASSERT_NE(module_, nullptr) << "error " << GetLastError();
    const FARPROC address = GetProcAddress(module_, "CalcFinance");
    ASSERT_NE(address, nullptr);
    std::memcpy(&calc_, &address, sizeof calc_);
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  HMODULE module_ = nullptr;
  CalcFinanceFunction calc_ = nullptr;
};

TEST_P(UnderCodePage, ReadsWhatItLacksAsItsDefaultCharacter) {
  EXPECT_EQ(std::wstring(calc_(GetParam().line)), GetParam().reply);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UnderCodePage,
    ::testing::Values(
        CodePageLine{1252, L"pv 1000 \u22120.05 10", L"Present Value: 1000.00 (Value today of future cash flow)"},
        CodePageLine{1252, L"pv \u221e 0.05 10", L"Present Value: 0.00 (Value today of future cash flow)"},
        CodePageLine{1252, L"\uff50\uff56 \uff11\uff10\uff10\uff10 0.05 10", L"Unknown function: ??"},
        CodePageLine{1252, L"\uff50\uff56 1000 0.05 10", L"Unknown function: ??"},
        CodePageLine{1252, L"caf\u00e9 1", L"Unknown function: caf\u00e9"},
        CodePageLine{932, L"pv 1000 \u22120.05 10", L"Present Value: 1000.00 (Value today of future cash flow)"},
        CodePageLine{932, L"\uff50\uff56 1000 0.05 10", L"Unknown function: \uff50\uff56"},
        CodePageLine{932, L"caf\u00e9 1", L"Unknown function: caf?"}));

// The module's version record: 1, 0, 0, 1, U.S. English with the Unicode
// code page (translation 0409 04B0).
TEST(Dll, CarriesItsVersionRecord) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(kDll, &handle);
  ASSERT_GT(size, 0u) << "error " << GetLastError();
  std::string data(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoW(kDll, 0, size, data.data()));

  VS_FIXEDFILEINFO *fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

  WORD *translation = nullptr;
  ASSERT_TRUE(
      VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation), &length));
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 0x04B0);

  const auto text = [&](const wchar_t *name) {
    wchar_t *value = nullptr;
    UINT chars = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void **>(&value), &chars)) return std::wstring();
    return std::wstring(value);
  };
  EXPECT_EQ(text(L"FileVersion"), L"1, 0, 0, 1");
  EXPECT_EQ(text(L"ProductVersion"), L"1, 0, 0, 1");
  EXPECT_EQ(text(L"InternalName"), L"ZelkoraCalculatorFinance");
  EXPECT_EQ(text(L"OriginalFilename"), L"ZelkoraCalculatorFinance.dll");
}

// Threads that exist before the load and threads started after it, all
// calling at once, each on its own line.
TEST(Dll, ThreadsFromBeforeAndAfterTheLoadEachGetTheirLinesReply) {
  constexpr std::size_t kEach = 8;
  // Fewer calls than in the native suite by default: Wine is slower at this.
  const std::size_t calls = zelkora::test::calls_per_thread(2000);
  const std::vector<std::wstring> &lines = zelkora::test::thread_lines();
  std::vector<std::wstring> expected;
  CalcFinanceFunction calc = nullptr;
  std::latch loaded(1);
  std::latch done(2 * kEach);
  std::atomic<std::size_t> wrong{0};
  std::vector<std::thread> threads;
  const auto run = [&](std::size_t first) {
    loaded.wait();
    wrong += zelkora::test::check_lines(calc, lines, expected, first, calls, done);
  };
  for (std::size_t t = 0; t < kEach; ++t) {
    threads.emplace_back(run, t);
  }
  HMODULE module = LoadLibraryW(kDll);
  ASSERT_NE(module, nullptr) << "error " << GetLastError();
  calc = find_calc(module);
  ASSERT_NE(calc, nullptr);
  expected = zelkora::test::replies_of(calc, lines);
  loaded.count_down();
  for (std::size_t t = kEach; t < 2 * kEach; ++t) {
    threads.emplace_back(run, t);
  }
  for (std::thread &thread : threads) {
    thread.join();
  }
  EXPECT_EQ(wrong, 0u) << "of " << 2 * kEach * calls << " calls";
  EXPECT_TRUE(FreeLibrary(module));
}

DWORD WINAPI call_once(void *calc) {
  return (*static_cast<CalcFinanceFunction *>(calc))(L"pv 1000 0.05 10")[0] == L'P' ? 0 : 1;
}

// A thread's reply storage is given back when the thread ends.
TEST(Dll, EndedThreadsLeaveNothingBehind) {
  HMODULE module = LoadLibraryW(kDll);
  ASSERT_NE(module, nullptr) << "error " << GetLastError();
  CalcFinanceFunction calc = find_calc(module);
  const auto run_threads = [&](int count) {
    for (int i = 0; i < count; ++i) {
      HANDLE thread = CreateThread(nullptr, 0, call_once, &calc, 0, nullptr);
      ASSERT_NE(thread, nullptr);
      WaitForSingleObject(thread, INFINITE);
      DWORD code = 1;
      GetExitCodeThread(thread, &code);
      EXPECT_EQ(code, 0u);
      CloseHandle(thread);
    }
  };
  run_threads(10);  // whatever the heaps set up once
  const std::size_t before = heap_bytes_in_use();
  run_threads(2000);
  const std::size_t after = heap_bytes_in_use();
  // Kept, each thread's 160 bytes would add up to 320,000.
  EXPECT_LT(after, before + 16 * 1024) << "grew by " << after - before << " bytes over 2000 threads";
  EXPECT_TRUE(FreeLibrary(module));
}

struct HeldReply {
  CalcFinanceFunction calc;
  HANDLE called;   // set once the thread has its reply
  HANDLE release;  // set once the module is unloaded
};

DWORD WINAPI call_and_wait(void *argument) {
  auto *held = static_cast<HeldReply *>(argument);
  held->calc(L"roe 50 250");
  SetEvent(held->called);
  return WaitForSingleObject(held->release, INFINITE);
}

// Unloads, each with a thread still holding its reply, as a host that loads
// the module for each task does: more of them than a process has TLS slots
// (1,088), so a slot kept at each unload would fail a load, and the memory
// stays flat.
TEST(Dll, LoadAndUnloadKeepNothing) {
  constexpr int kCycles = 1100;
  std::size_t after_first = 0;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    HMODULE module = LoadLibraryW(kDll);
    ASSERT_NE(module, nullptr) << "load " << cycle << ": error " << GetLastError();
    HeldReply held{find_calc(module), CreateEventW(nullptr, TRUE, FALSE, nullptr),
                   CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    ASSERT_STREQ(held.calc(L"roi 150 100"), L"Return on Investment: 50.00 (ROI percentage)");
    HANDLE thread = CreateThread(nullptr, 0, call_and_wait, &held, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(held.called, INFINITE);
    EXPECT_TRUE(FreeLibrary(module));
    SetEvent(held.release);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(held.called);
    CloseHandle(held.release);
    if (cycle == 0) {
      after_first = heap_bytes_in_use();
    }
  }
  const std::size_t after_all = heap_bytes_in_use();
  EXPECT_LT(after_all, after_first + 64 * 1024)
      << "grew by " << after_all - after_first << " bytes over " << kCycles - 1 << " loads";
  const DWORD slot = TlsAlloc();
  EXPECT_NE(slot, TLS_OUT_OF_INDEXES);
  TlsFree(slot);
}

}  // namespace
