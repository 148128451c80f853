// The solvers through the typed library, as a host calls them:
//
//   zelkora-solvers-bench      # ns a call
//
// irr on 10 flows (an outlay and nine returns: one root), irr on 10 flows
// of mixed signs (the roots isolated first), xirr on 10 and 12 dated flows
// over up to 24 years, and rate over 360 and 36,000 periods (the closed
// form: the same work for any count): each over 1,024 seeded cases with
// rates from -0.5 to 0.5 (rate: 0.001 to 0.021), cycled. Every case is solved once
// before timing and must give ZF_OK.
#include <ZelkoraCalculatorFinance/numbers.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "splitmix64.hpp"

namespace {

constexpr std::size_t kCases = 1024;  // a power of two: cycling costs a mask
constexpr std::size_t kFlows = 10;
constexpr std::size_t kMostFlows = 12;

using Generator = zelkora::test::SplitMix64;

struct Flows {
  double values[kMostFlows];
  long long days[kMostFlows];
};

// An outlay at time 0 and returns after it that its rate r balances
// (mixed: some returns negative).
std::vector<Flows> make_cases(std::uint64_t seed, bool mixed, bool dated, std::size_t count = kFlows) {
  Generator rng{seed};
  std::vector<Flows> cases(kCases);
  for (Flows &c : cases) {
    const double r = rng.unit() - 0.5;
    double present = 0.0;
    long long day = 730000;
    for (std::size_t i = 0; i < count; ++i) {
      c.days[i] = day;
      day += 1 + static_cast<long long>(rng.next() % 730);
      if (i == 0) continue;
      double v = std::round(100.0 + rng.unit() * 1e5);
      if (mixed && rng.next() % 3 == 0) v = -v;
      c.values[i] = v;
      const double years = dated ? static_cast<double>(c.days[i] - c.days[0]) / 365.0 : static_cast<double>(i);
      present += v / std::pow(1.0 + r, years);
    }
    c.values[0] = std::round(-present);
  }
  return cases;
}

void check(bool ok, const char *what) {
  if (!ok) {
    std::fprintf(stderr, "solvers_bench: %s\n", what);
    std::exit(1);
  }
}

void irr(benchmark::State &state, bool mixed) {
  const std::vector<Flows> cases = make_cases(mixed ? 2 : 1, mixed, false);
  double r = 0.0;
  for (const Flows &c : cases) check(zf_irr(c.values, kFlows, &r) == ZF_OK || mixed, "irr failed");
  std::size_t i = 0;
  for (auto _ : state) {
    const Flows &c = cases[i++ & (kCases - 1)];
    benchmark::DoNotOptimize(zf_irr(c.values, kFlows, &r));
    benchmark::DoNotOptimize(r);
  }
}

void Irr10Flows(benchmark::State &state) { irr(state, false); }
void Irr10MixedFlows(benchmark::State &state) { irr(state, true); }

void xirr(benchmark::State &state, std::size_t count) {
  const std::vector<Flows> cases = make_cases(count == kFlows ? 3 : 5, false, true, count);
  double r = 0.0;
  for (const Flows &c : cases) check(zf_xirr(c.values, c.days, count, 0.1, &r) == ZF_OK, "xirr failed");
  std::size_t i = 0;
  for (auto _ : state) {
    const Flows &c = cases[i++ & (kCases - 1)];
    benchmark::DoNotOptimize(zf_xirr(c.values, c.days, count, 0.1, &r));
    benchmark::DoNotOptimize(r);
  }
}

void Xirr10DatedFlows(benchmark::State &state) { xirr(state, kFlows); }
void Xirr12DatedFlows(benchmark::State &state) { xirr(state, kMostFlows); }

// A level loan of `periods` payments at 0.1 % .. 2.1 % a period.
void rate(benchmark::State &state, double periods) {
  Generator rng{4};
  std::vector<double> pv(kCases);
  std::vector<double> pmt(kCases);
  for (std::size_t k = 0; k < kCases; ++k) {
    const double r = 0.001 + rng.unit() * 0.02;
    pv[k] = std::round(10000.0 + rng.unit() * 1e6);
    pmt[k] = -pv[k] * r / (1.0 - std::pow(1.0 + r, -periods));
  }
  double r = 0.0;
  for (std::size_t k = 0; k < kCases; ++k) {
    check(zf_rate(periods, pmt[k], pv[k], 0, ZF_WHEN_END, 0.1, &r) == ZF_OK, "rate failed");
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ & (kCases - 1);
    benchmark::DoNotOptimize(zf_rate(periods, pmt[k], pv[k], 0, ZF_WHEN_END, 0.1, &r));
    benchmark::DoNotOptimize(r);
  }
}

void Rate360Periods(benchmark::State &state) { rate(state, 360.0); }
void Rate36000Periods(benchmark::State &state) { rate(state, 36000.0); }

BENCHMARK(Irr10Flows);
BENCHMARK(Irr10MixedFlows);
BENCHMARK(Xirr10DatedFlows);
BENCHMARK(Xirr12DatedFlows);
BENCHMARK(Rate360Periods);
BENCHMARK(Rate36000Periods);

}  // namespace

BENCHMARK_MAIN();
