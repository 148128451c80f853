// The cost of power() against the C library's pow, with either of its
// kernels, and how often its slow steps run:
//
//   zelkora-power-bench      # ns a call, then a table of them
//
// Each set of inputs is timed three ways: our kernel with the fused
// multiply-add (where the processor has one), our kernel with Dekker's
// product, and the C library's pow; each both for throughput (independent
// calls) and latency (each call's operands wait for the previous result).
// The sets: finance pairs (bases 1 + r, r from 1e-6 to 0.5, exponents
// -1000..1000, whole and fractional), random pairs with a result in range,
// finance pairs that the fast path leaves to its precise form, subnormal
// results, hard normal results (within 2^-60 of a midpoint: the accurate
// path), exact cases, and power_array over finance pairs.
//
// Before timing, it counts over a million seeded finance pairs how many the
// fast path leaves to its precise form, to the exact cases and to the
// accurate path.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "mix.hpp"
#include "power.hpp"
#include "power_detail.hpp"

namespace zelkora::bench {
namespace {

using power_detail::KernelKind;
using zelkora::PowerPath;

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

// Positive bases of random bits, exponents that put the result among the
// normal doubles.
std::vector<Operands> in_range_pairs() {
  Generator rng(5);
  std::vector<Operands> pairs;
  while (pairs.size() < kPairs) {
    const double x = std::bit_cast<double>(rng.next() >> 1);
    if (!std::isfinite(x) || x == 0.0 || x == 1.0) continue;
    pairs.push_back({x, ((unit(rng) * 2.0) - 1.0) * 700.0 / std::fabs(std::log(x))});
  }
  return pairs;
}

// Results between 2^-1074 and 2^-1022.
std::vector<Operands> subnormal_pairs() {
  Generator rng(11);
  std::vector<Operands> pairs;
  while (pairs.size() < kPairs) {
    const double x = std::ldexp(1.0 + unit(rng), static_cast<int>(rng.between(0, 60)) - 30);
    if (x == 1.0) continue;
    const double t = -708.5 - (unit(rng) * 35.5);  // ln of the result
    pairs.push_back({x, t / std::log(x)});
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

// Normal results within 2^-60 or so of a midpoint, which only the accurate
// path decides.
std::vector<Operands> hard_pairs() {
  const Operands hard[] = {{0x1.fffffffffffffp-1, -1.0}, {0x1.0000000000001p+0, 0.5}, {0x1.fffffffffffffp-1, 0.5},
                           {0x1.fffffffffffffp-1, 1.5},  {0x1.0000000000001p+0, 1.5}, {0x1.fffffffffffffp-1, 2.5}};
  std::vector<Operands> pairs;
  for (std::size_t i = 0; i < kPairs; ++i) pairs.push_back(hard[i % std::size(hard)]);
  return pairs;
}

// Finance pairs that the fast path leaves to its precise form.
std::vector<Operands> precise_pairs() {
  std::vector<Operands> found;
  for (const Operands &p : finance_pairs(kPairs * 256, 3)) {
    if (power_path(p.base, p.exponent) == PowerPath::kPrecise) found.push_back(p);
  }
  std::vector<Operands> cycled;
  for (std::size_t i = 0; i < kPairs && !found.empty(); ++i) cycled.push_back(found[i % found.size()]);
  return cycled;
}

using Power = double (*)(double, double);

double fma_kernel(double x, double y) {
  static const auto power = power_detail::kernel_of(KernelKind::kFma).power;
  return power(x, y, nullptr);
}
double plain_kernel(double x, double y) {
  static const auto power = power_detail::kernel_of(KernelKind::kPlain).power;
  return power(x, y, nullptr);
}
double c_library_pow(double x, double y) { return std::pow(x, y); }

// An opaque zero: latency runs add it, masked from each result's bits, to
// the next index, so that each call waits for the one before.
volatile std::uint64_t zero_mask = 0;

void throughput(benchmark::State &state, const std::vector<Operands> *pairs, Power power) {
  const std::size_t mask = pairs->size() - 1;
  std::size_t i = 0;
  for (auto _ : state) {
    const double v = power((*pairs)[i].base, (*pairs)[i].exponent);
    benchmark::DoNotOptimize(v);
    i = (i + 1) & mask;
  }
  state.SetItemsProcessed(state.iterations());
}

void latency(benchmark::State &state, const std::vector<Operands> *pairs, Power power) {
  const std::size_t mask = pairs->size() - 1;
  const std::uint64_t zero = zero_mask;
  std::size_t i = 0;
  for (auto _ : state) {
    const double v = power((*pairs)[i].base, (*pairs)[i].exponent);
    i = (i + 1 + static_cast<std::size_t>(std::bit_cast<std::uint64_t>(v) & zero)) & mask;
  }
  state.SetItemsProcessed(state.iterations());
}

// power_array over kPairs finance pairs: the time of one element.
void array_throughput(benchmark::State &state, const std::vector<Operands> *pairs) {
  std::vector<double> base;
  std::vector<double> exponent;
  for (const Operands &p : *pairs) {
    base.push_back(p.base);
    exponent.push_back(p.exponent);
  }
  std::vector<double> result(base.size());
  for (auto _ : state) {
    power_array(base.data(), exponent.data(), result.data(), base.size());
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(base.size()));
}

struct Set {
  const char *name;
  std::vector<Operands> pairs;
};

std::vector<Set> &sets() {
  static std::vector<Set> all = {{"finance", finance_pairs(kPairs, 1)}, {"in-range", in_range_pairs()},
                                 {"precise-form", precise_pairs()},     {"subnormal", subnormal_pairs()},
                                 {"hard-normal", hard_pairs()},         {"exact", exact_pairs()}};
  return all;
}

struct Way {
  const char *name;
  Power power;
};

std::vector<Way> ways() {
  std::vector<Way> all;
  if (power_detail::kernel_available(KernelKind::kFma)) all.push_back({"fma", fma_kernel});
  all.push_back({"plain", plain_kernel});
  all.push_back({"libc", c_library_pow});
  return all;
}

void register_all() {
  for (Set &set : sets()) {
    if (set.pairs.empty()) continue;
    for (const Way &way : ways()) {
      benchmark::RegisterBenchmark((std::string(set.name) + "/throughput/" + way.name).c_str(), throughput, &set.pairs,
                                   way.power);
      benchmark::RegisterBenchmark((std::string(set.name) + "/latency/" + way.name).c_str(), latency, &set.pairs,
                                   way.power);
    }
  }
  benchmark::RegisterBenchmark("finance/array/power_array", array_throughput, &sets()[0].pairs);
}

// The console's report, and the same figures as one table at the end.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      double ns = run.GetAdjustedRealTime();
      if (run.counters.count("items_per_second") != 0) ns = 1e9 / run.counters.at("items_per_second");
      figures_[run.benchmark_name()] = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void print_table() const {
    std::printf("\nns a call (throughput / latency)\n%-14s", "inputs");
    for (const Way &way : ways()) std::printf(" %17s", way.name);
    std::printf("\n");
    for (const Set &set : sets()) {
      std::printf("%-14s", set.name);
      for (const Way &way : ways()) {
        const std::string tail = std::string("/") + way.name;
        const double t = figure(std::string(set.name) + "/throughput" + tail);
        const double l = figure(std::string(set.name) + "/latency" + tail);
        std::printf(" %8.1f /%7.1f", t, l);
      }
      std::printf("\n");
    }
    std::printf("%-14s %8.1f (power_array, ns an element, finance pairs)\n", "array",
                figure("finance/array/power_array"));
  }

 private:
  double figure(const std::string &name) const {
    const auto found = figures_.find(name);
    return found == figures_.end() ? 0.0 : found->second;
  }
  std::map<std::string, double> figures_;
};

// Every timed set takes the path it is meant to; then the finance counts.
bool report_paths() {
  for (const Operands &p : hard_pairs()) {
    if (power_path(p.base, p.exponent) != PowerPath::kAccurate) {
      std::fprintf(stderr, "power(%a, %a) does not take the accurate path\n", p.base, p.exponent);
      return false;
    }
  }
  for (const Operands &p : exact_pairs()) {
    if (power_path(p.base, p.exponent) != PowerPath::kExact) {
      std::fprintf(stderr, "power(%a, %a) is not an exact case\n", p.base, p.exponent);
      return false;
    }
  }
  for (const Operands &p : subnormal_pairs()) {
    const double v = power(p.base, p.exponent);
    if (!(v < 0x1p-1022) || v == 0.0) {
      std::fprintf(stderr, "power(%a, %a) = %a is not subnormal\n", p.base, p.exponent, v);
      return false;
    }
  }
  constexpr std::size_t kCounted = 1000000;
  std::size_t precise = 0;
  std::size_t exact = 0;
  std::size_t accurate = 0;
  for (const Operands &p : finance_pairs(kCounted, 2)) {
    const PowerPath path = power_path(p.base, p.exponent);
    precise += path == PowerPath::kPrecise ? 1 : 0;
    exact += path == PowerPath::kExact ? 1 : 0;
    accurate += path == PowerPath::kAccurate ? 1 : 0;
  }
  std::size_t in_range_slow = 0;
  for (const Operands &p : in_range_pairs()) {
    in_range_slow += power_path(p.base, p.exponent) != PowerPath::kFast ? 1u : 0u;
  }
  const double total = static_cast<double>(kCounted);
  std::printf(
      "finance pairs: %zu; decided by the precise double-double path %zu (%.2g), exact cases %zu, "
      "accurate path %zu (%.2g); random in-range pairs past the fast path: %zu of %zu\n",
      kCounted, precise, static_cast<double>(precise) / total, exact, accurate, static_cast<double>(accurate) / total,
      in_range_slow, kPairs);
  return true;
}

}  // namespace
}  // namespace zelkora::bench

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (!zelkora::bench::report_paths()) return 1;
  zelkora::bench::register_all();
  zelkora::bench::TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_table();
  benchmark::Shutdown();
  return 0;
}
