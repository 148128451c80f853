// Loads and unloads the library many times, with one call each time, and
// fails if the heap grows with every cycle: a host that opens the library
// per task must not lose memory to it.
//
//   zelkora_dlopen_cycle_test LIBRARY [CYCLES]
//
// Prints the heap growth per cycle. Linux (glibc's mallinfo2) only.
#include <dlfcn.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace {

using CalcFinanceFunction = const wchar_t *(*)(const wchar_t *);

constexpr const wchar_t *kLine = L"pv 1000 0.05 10";
constexpr const wchar_t *kReply = L"Present Value: 613.91 (Value today of future cash flow)";

// Growth per cycle at which the test fails: any block kept per load is more.
constexpr double kLimitBytesPerCycle = 64.0;

bool cycle(const char *library) {
  void *handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "dlopen failed: %s\n", dlerror());
    return false;
  }
  auto *calc = reinterpret_cast<CalcFinanceFunction>(dlsym(handle, "CalcFinance"));
  const bool ok = calc != nullptr && std::wcscmp(calc(kLine), kReply) == 0;
  if (!ok) std::fprintf(stderr, "CalcFinance missing or wrong reply\n");
  if (dlclose(handle) != 0) {
    std::fprintf(stderr, "dlclose failed: %s\n", dlerror());
    return false;
  }
  return ok;
}

// Bytes the heap has handed out and not had back, mapped blocks included.
double heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s LIBRARY [CYCLES]\n", argv[0]);
    return 2;
  }
  const char *library = argv[1];
  const long cycles = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 20000;
  if (cycles <= 0) {
    std::fprintf(stderr, "CYCLES must be positive\n");
    return 2;
  }
  // Warm-up: the loader's own one-time allocations happen here.
  for (int i = 0; i < 100; ++i) {
    if (!cycle(library)) return 1;
  }
  const double before = heap_in_use();
  for (long i = 0; i < cycles; ++i) {
    if (!cycle(library)) return 1;
  }
  const double after = heap_in_use();
  const double per_cycle = (after - before) / static_cast<double>(cycles);
  std::printf("%ld dlopen/CalcFinance/dlclose cycles: heap %.0f -> %.0f bytes, %.1f bytes a cycle\n", cycles, before,
              after, per_cycle);
  if (per_cycle >= kLimitBytesPerCycle) {
    std::fprintf(stderr, "FAIL: the heap grows by %.1f bytes a cycle (limit %.0f)\n", per_cycle, kLimitBytesPerCycle);
    return 1;
  }
  return 0;
}
