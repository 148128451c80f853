// What a host relies on at the boundary: no allocation, a small bounded
// stack, no dependence on the host's locale or strtok state.
#include <ZelkoraCalculatorFinance/command_entry.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define ZELKORA_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZELKORA_SANITIZED 1
#endif

// The sanitizers bring allocators of their own, which the counter below would bypass.
#if defined(__GLIBC__) && !defined(ZELKORA_SANITIZED)
#define ZELKORA_COUNT_ALLOCATIONS 1
#endif

#if defined(__GLIBC__)
#include <pthread.h>
#endif

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(ZELKORA_COUNT_ALLOCATIONS)

// Counts every malloc of the process while armed: glibc lets the program
// interpose malloc, and its calloc and realloc go through here too when
// defined below.
extern "C" void *__libc_malloc(std::size_t);
extern "C" void *__libc_calloc(std::size_t, std::size_t);
extern "C" void *__libc_realloc(void *, std::size_t);

namespace {
volatile bool g_counting = false;
volatile long g_allocations = 0;
}  // namespace

extern "C" void *malloc(std::size_t n) {
  if (g_counting) {
    g_allocations = g_allocations + 1;
  }
  return __libc_malloc(n);
}
extern "C" void *calloc(std::size_t count, std::size_t n) {
  if (g_counting) {
    g_allocations = g_allocations + 1;
  }
  return __libc_calloc(count, n);
}
extern "C" void *realloc(void *p, std::size_t n) {
  if (g_counting) {
    g_allocations = g_allocations + 1;
  }
  return __libc_realloc(p, n);
}
#endif

namespace {

const std::vector<std::wstring> &lines_of_every_kind() {
  static const std::vector<std::wstring> lines = {
      L"pv 1000 0.05 10",
      L"ci 100 0.05 10 12",
      L"bond_price 1000 0.05 0.06 10",
      L"roe 50 250",
      L"pv 1000",
      L"NOPE 1 2",
      L"debt_equity 1e400 1e-400",
      L"fv 1e300 0 1",
      L"debt_equity 12345678901234567890123456789012345678901234567890e-40 3",
      std::wstring(5000, L'7'),
      L"\u00e9\U0001F4B6 1",
      L"",
  };
  return lines;
}

#if defined(ZELKORA_COUNT_ALLOCATIONS)
TEST(Boundary, NoCallAllocates) {
  for (const std::wstring &line : lines_of_every_kind()) {
    g_allocations = 0;
    g_counting = true;
    const wchar_t *reply = CalcFinance(line.c_str());
    g_counting = false;
    EXPECT_EQ(g_allocations, 0) << "allocated for a line of " << line.size() << " characters";
    EXPECT_NE(reply, nullptr);
  }
}

#endif

#if defined(__GLIBC__)
struct HugeLineRun {
  const wchar_t *line;
  std::wstring reply;
};

void *run_on_small_stack(void *argument) {
  auto *run = static_cast<HugeLineRun *>(argument);
  run->reply = CalcFinance(run->line);
  return nullptr;
}

TEST(Boundary, HugeLineIsRefusedOnASixtyFourKibibyteStack) {
  // Scratch sized from the input would need tens of megabytes here.
  std::wstring huge(10'000'000, L'9');
  huge.replace(0, 3, L"pv ");
  HugeLineRun run{huge.c_str(), {}};
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  // 64 KiB, or the least stack a thread may have where that is more
  // (128 KiB with AArch64's glibc).
  const long least = sysconf(_SC_THREAD_STACK_MIN);
  const std::size_t size = least > 64 * 1024 ? static_cast<std::size_t>(least) : 64 * 1024;
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, size), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, run_on_small_stack, &run), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(run.reply, L"ERROR!");
}
#endif

// Two pages, the second one inaccessible: text placed at the end of the
// first shows whether a call reads past where it must stop.
class GuardedPages {
 public:
  GuardedPages() {
#if defined(_WIN32)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    page_ = info.dwPageSize;
    base_ = static_cast<char *>(VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    guarded_ = base_ != nullptr && VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old) != 0;
#else
    page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void *base = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = base == MAP_FAILED ? nullptr : static_cast<char *>(base);
    guarded_ = base_ != nullptr && mprotect(base_ + page_, page_, PROT_NONE) == 0;
#endif
  }
  ~GuardedPages() {
    if (base_ != nullptr) {
#if defined(_WIN32)
      VirtualFree(base_, 0, MEM_RELEASE);
#else
      munmap(base_, 2 * page_);
#endif
    }
  }
  GuardedPages(const GuardedPages &) = delete;
  GuardedPages &operator=(const GuardedPages &) = delete;

  bool guarded() const { return guarded_; }

  // Copies text, as it is (no terminator is added), so that its last
  // character is the last one before the inaccessible page.
  const wchar_t *place(const std::wstring &text) {
    wchar_t *end = reinterpret_cast<wchar_t *>(base_ + page_);
    wchar_t *start = end - text.size();
    std::wmemcpy(start, text.data(), text.size());
    return start;
  }

 private:
  std::size_t page_ = 0;
  char *base_ = nullptr;
  bool guarded_ = false;
};

TEST(Boundary, LineIsReadNoFurtherThanItsTerminator) {
  GuardedPages pages;
  ASSERT_TRUE(pages.guarded());
  const std::pair<std::wstring, std::wstring> cases[] = {
    {L"pv 1000 0.05 10", L"Present Value: 613.91 (Value today of future cash flow)"},
    {L"roe 50", L"Usage: roe net_income shareholders_equity"},
    {L"nope \u00e9", L"Unknown function: nope"},
#if !defined(_WIN32)  // beyond an ANSI code page
    {L"\U0001F4B6", L"Unknown function: \U0001F4B6"},
#endif
    {std::wstring(79, L'x'), (L"Unknown function: " + std::wstring(79, L'x')).substr(0, 79)},
  };
  for (const auto &[line, reply] : cases) {
    const wchar_t *placed = pages.place(line + L'\0');
    EXPECT_EQ(std::wstring(CalcFinance(placed)), reply);
  }
}

TEST(Boundary, LongLineIsRefusedWithoutReadingToItsEnd) {
  // No terminator: the line runs into the inaccessible page after its 100th
  // character, so a call that looked for the end of the line would crash.
  GuardedPages pages;
  ASSERT_TRUE(pages.guarded());
  const std::wstring lines[] = {
      L"pv 1000 0.05 " + std::wstring(87, L'0'),
      std::wstring(100, L' '),
      std::wstring(100, L'\u00e9'),
      std::wstring(100, L'\u20ac'),
  };
  for (const std::wstring &line : lines) {
    EXPECT_EQ(std::wstring(CalcFinance(pages.place(line))), L"ERROR!");
  }
}

TEST(Boundary, CommaDecimalLocaleChangesNothing) {
  std::vector<std::wstring> in_c;
  for (const std::wstring &line : lines_of_every_kind()) {
    in_c.emplace_back(CalcFinance(line.c_str()));
  }
#if defined(_WIN32)
  const char *locale = std::setlocale(LC_ALL, "German_Germany.1252");
#else
  const char *locale = std::setlocale(LC_ALL, "de_DE.UTF-8");
#endif
  if (locale == nullptr) {
    GTEST_SKIP() << "no German locale is installed";
  }
  ASSERT_EQ(std::strcmp(std::localeconv()->decimal_point, ","), 0);
  for (std::size_t i = 0; i < in_c.size(); ++i) {
    EXPECT_EQ(std::wstring(CalcFinance(lines_of_every_kind()[i].c_str())), in_c[i]);
  }
  EXPECT_EQ(std::wstring(CalcFinance(L"debt_equity 1,5 1")), L"Debt to Equity Ratio: 1.00 (Debt/Equity ratio)");
  std::setlocale(LC_ALL, "C");
}

TEST(Boundary, HostStrtokKeepsItsPlace) {
  char text[] = "alpha beta gamma";
  ASSERT_STREQ(std::strtok(text, " "), "alpha");
  CalcFinance(L"pv 1000 0.05 10");
  EXPECT_STREQ(std::strtok(nullptr, " "), "beta");
  EXPECT_STREQ(std::strtok(nullptr, " "), "gamma");
}

TEST(Boundary, EveryReplyIsTerminatedWithinEightyCharacters) {
  for (const std::wstring &line : lines_of_every_kind()) {
    const wchar_t *reply = CalcFinance(line.c_str());
    EXPECT_LE(std::wcslen(reply), 79u);
  }
}

}  // namespace
