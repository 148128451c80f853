// The cost of power() against the C library's pow, and how often its slow
// steps run:
//
//   zelkora-power-bench      # ns a call: finance pairs, exact cases, the accurate path
//
// Before timing, it counts over a million seeded finance pairs (bases 1 + r,
// r from 1e-6 to 0.5, exponents -1000..1000, whole and fractional) how many
// the fast path leaves to its precise form, to the exact cases and to the
// accurate path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "mix.hpp"
#include "power.hpp"

namespace zelkora::bench {
namespace {

using formulas::power;
using formulas::PowerPath;

struct Operands {
  double base;
  double exponent;
};

constexpr std::size_t kPairs = 4096;  // a power of two: cycling costs a mask

double unit(Generator &rng) { return static_cast<double>(rng.next() >> 11) * 0x1p-53; }

std::vector<Operands> finance_pairs(std::size_t count, std::uint64_t seed) {
  Generator rng(seed);
  std::vector<Operands> pairs;
  for (std::size_t i = 0; i < count; ++i) {
    const double r = 1e-6 * std::pow(5e5, unit(rng));
    double y = (unit(rng) * 2000.0) - 1000.0;
    if (i % 2 == 0) y = std::nearbyint(y);
    pairs.push_back({1.0 + r, y});
  }
  return pairs;
}

// Results that are midpoints between two doubles: squares of odd numbers
// from 2^26.5 to 2^27, which have 54 bits.
std::vector<Operands> exact_pairs() {
  constexpr std::uint64_t kLow = 94906267;  // the least odd number above 2^26.5
  Generator rng(7);
  std::vector<Operands> pairs;
  for (std::size_t i = 0; i < kPairs; ++i) {
    const std::uint64_t odd = kLow + (2 * rng.between(0, ((std::uint64_t{1} << 27) - kLow) / 2 - 1));
    pairs.push_back({static_cast<double>(odd), 2.0});
  }
  return pairs;
}

// Pairs that the fast path cannot decide: results within 2^-51 ulp of a
// midpoint, and results in the subnormal range.
std::vector<Operands> accurate_pairs() {
  const Operands hard[] = {{0x1.fffffffffffffp-1, -1.0},        {0x1.0000000000001p+0, 0.5},
                           {0x1.fffffffffffffp-1, 0.5},         {0x1.fffffffffffffp-1, 1.5},
                           {0x1.0000000000001p+0, 1.5},         {0x1.fffffffffffffp-1, 2.5},
                           {0x1.7254afa18e1dep+20, -0x1.98p+5}, {0x1.43d500b62db91p+50, -0x1.44dbd9f772e01p+4}};
  std::vector<Operands> pairs;
  for (std::size_t i = 0; i < kPairs; ++i) pairs.push_back(hard[i % std::size(hard)]);
  return pairs;
}

template <typename Function>
void run(benchmark::State &state, const std::vector<Operands> &pairs, Function function) {
  const std::size_t mask = pairs.size() - 1;
  std::size_t i = 0;
  for (auto _ : state) {
    const double v = function(pairs[i].base, pairs[i].exponent);
    benchmark::DoNotOptimize(v);
    i = (i + 1) & mask;
  }
  state.SetItemsProcessed(state.iterations());
}

double c_library_pow(double x, double y) { return std::pow(x, y); }

void BM_PowerFinance(benchmark::State &state) {
  static const std::vector<Operands> pairs = finance_pairs(kPairs, 1);
  run(state, pairs, power);
}

void BM_CLibraryPowFinance(benchmark::State &state) {
  static const std::vector<Operands> pairs = finance_pairs(kPairs, 1);
  run(state, pairs, c_library_pow);
}

void BM_PowerExactCases(benchmark::State &state) {
  static const std::vector<Operands> pairs = exact_pairs();
  run(state, pairs, power);
}

// The fast path's misses, decided by its precise form.
void BM_PowerPrecisePath(benchmark::State &state) {
  static const std::vector<Operands> pairs = [] {
    std::vector<Operands> found;
    for (const Operands &p : finance_pairs(kPairs * 256, 3)) {
      if (formulas::power_path(p.base, p.exponent) == PowerPath::kPrecise) found.push_back(p);
    }
    std::vector<Operands> cycled;
    for (std::size_t i = 0; i < kPairs && !found.empty(); ++i) cycled.push_back(found[i % found.size()]);
    return cycled;
  }();
  if (pairs.empty()) {
    state.SkipWithError("no finance pair takes the precise path");
    return;
  }
  run(state, pairs, power);
}

void BM_PowerAccuratePath(benchmark::State &state) {
  static const std::vector<Operands> pairs = accurate_pairs();
  run(state, pairs, power);
}

BENCHMARK(BM_PowerFinance);
BENCHMARK(BM_CLibraryPowFinance);
BENCHMARK(BM_PowerPrecisePath);
BENCHMARK(BM_PowerExactCases);
BENCHMARK(BM_PowerAccuratePath);

// Every timed set takes the path it is meant to; then the finance counts.
bool report_paths() {
  for (const Operands &p : accurate_pairs()) {
    if (formulas::power_path(p.base, p.exponent) != PowerPath::kAccurate) {
      std::fprintf(stderr, "power(%a, %a) does not take the accurate path\n", p.base, p.exponent);
      return false;
    }
  }
  for (const Operands &p : exact_pairs()) {
    if (formulas::power_path(p.base, p.exponent) != PowerPath::kExact) {
      std::fprintf(stderr, "power(%a, %a) is not an exact case\n", p.base, p.exponent);
      return false;
    }
  }
  constexpr std::size_t kCounted = 1000000;
  std::size_t precise = 0;
  std::size_t exact = 0;
  std::size_t accurate = 0;
  for (const Operands &p : finance_pairs(kCounted, 2)) {
    const PowerPath path = formulas::power_path(p.base, p.exponent);
    precise += path == PowerPath::kPrecise ? 1 : 0;
    exact += path == PowerPath::kExact ? 1 : 0;
    accurate += path == PowerPath::kAccurate ? 1 : 0;
  }
  const double total = static_cast<double>(kCounted);
  std::printf(
      "finance pairs: %zu; decided by the precise double-double path %zu (%.2g), exact cases %zu, "
      "accurate path %zu (%.2g)\n",
      kCounted, precise, static_cast<double>(precise) / total, exact, accurate, static_cast<double>(accurate) / total);
  return true;
}

}  // namespace
}  // namespace zelkora::bench

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (!zelkora::bench::report_paths()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
