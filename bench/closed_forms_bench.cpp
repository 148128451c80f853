// The typed library's closed forms against the same equations written
// plainly in C with the C library's pow and log, one rounded operation at a
// time (numpy-financial's way), in one run:
//
//   zelkora-closed-forms-bench   # ns a call for each, then a table of ratios
//
// Inputs are 4096 seeded cases of loans and savings (rates per period from
// 1e-4 to 0.03, 12 to 480 whole periods, amounts with cents, payments at
// either end), the same for both; every result is consumed. The array forms
// (fv[], pv[], pmt[]) run over the same cases as columns, when 0, against
// the plain formula in a loop over the same columns. Before timing, both sides are
// run once over the cases and compared (they may differ in the last bits,
// never by more than 1e-9 of the amounts involved: a check that the plain
// forms are the same equations).
#include <ZelkoraCalculatorFinance/numbers.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "annuity_array.hpp"
#include "splitmix64.hpp"

namespace {

using Generator = zelkora::test::SplitMix64;

struct Case {
  double rate, nper, per, pmt, pv, fv;
  int when;
};

constexpr std::size_t kCases = 4096;

const std::vector<Case> &cases() {
  static const std::vector<Case> all = [] {
    Generator rng(20261218);
    std::vector<Case> v;
    for (std::size_t i = 0; i < kCases; ++i) {
      Case c{};
      c.rate = 1e-4 * std::pow(300.0, rng.unit());
      c.nper = std::floor(12.0 + (rng.unit() * 469.0));
      c.per = std::floor(1.0 + (rng.unit() * c.nper));
      c.pv = std::round(rng.unit() * 5e7) / 100.0;
      c.fv = i % 4 == 0 ? -c.pv * 0.1 : 0.0;
      c.pmt = -std::round(rng.unit() * 2e5) / 100.0;
      c.when = static_cast<int>(i % 2);
      v.push_back(c);
    }
    return v;
  }();
  return all;
}

// ---- The plain forms ------------------------------------------------------

double plain_factor(double rate, double t, int when) { return (1.0 + rate * when) * (t - 1.0) / rate; }

double plain_fv(double rate, double nper, double pmt, double pv, int when) {
  if (rate == 0.0) return -(pv + pmt * nper);
  const double t = std::pow(1.0 + rate, nper);
  return -(pv * t + pmt * plain_factor(rate, t, when));
}

double plain_pv(double rate, double nper, double pmt, double fv, int when) {
  if (rate == 0.0) return -(fv + pmt * nper);
  const double t = std::pow(1.0 + rate, nper);
  return -(fv + pmt * plain_factor(rate, t, when)) / t;
}

double plain_pmt(double rate, double nper, double pv, double fv, int when) {
  if (rate == 0.0) return -(fv + pv) / nper;
  const double t = std::pow(1.0 + rate, nper);
  return -(fv + pv * t) / plain_factor(rate, t, when);
}

double plain_nper(double rate, double pmt, double pv, double fv, int when) {
  if (rate == 0.0) return -(fv + pv) / pmt;
  const double z = pmt * (1.0 + rate * when) / rate;
  return std::log((-fv + z) / (pv + z)) / std::log(1.0 + rate);
}

double plain_ipmt(double rate, double per, double nper, double pv, double fv, int when) {
  if (!(per >= 1.0 && per <= nper)) return NAN;
  if (when == 1 && per == 1.0) return 0.0;
  const double total = plain_pmt(rate, nper, pv, fv, when);
  double i = plain_fv(rate, per - 1.0, total, pv, when) * rate;
  if (when == 1) i = i / (1.0 + rate);
  return i;
}

double plain_ppmt(double rate, double per, double nper, double pv, double fv, int when) {
  return plain_pmt(rate, nper, pv, fv, when) - plain_ipmt(rate, per, nper, pv, fv, when);
}

// ---- One call shape for all ------------------------------------------------

using Call = double (*)(const Case &);

struct Pair {
  const char *name;
  Call ours;
  Call plain;
};

const Pair kPairs[] = {
    {"fv", [](const Case &c) { return zf_fv(c.rate, c.nper, c.pmt, c.pv, c.when); },
     [](const Case &c) { return plain_fv(c.rate, c.nper, c.pmt, c.pv, c.when); }},
    {"pv", [](const Case &c) { return zf_pv(c.rate, c.nper, c.pmt, c.fv, c.when); },
     [](const Case &c) { return plain_pv(c.rate, c.nper, c.pmt, c.fv, c.when); }},
    {"pmt", [](const Case &c) { return zf_pmt(c.rate, c.nper, c.pv, c.fv, c.when); },
     [](const Case &c) { return plain_pmt(c.rate, c.nper, c.pv, c.fv, c.when); }},
    // a payment that repays pv: pmt's own, so that nper has an answer
    {"nper", [](const Case &c) { return zf_nper(c.rate, c.pmt - c.pv * c.rate, c.pv, 0.0, c.when); },
     [](const Case &c) { return plain_nper(c.rate, c.pmt - c.pv * c.rate, c.pv, 0.0, c.when); }},
    {"ipmt", [](const Case &c) { return zf_ipmt(c.rate, c.per, c.nper, c.pv, c.fv, c.when); },
     [](const Case &c) { return plain_ipmt(c.rate, c.per, c.nper, c.pv, c.fv, c.when); }},
    {"ppmt", [](const Case &c) { return zf_ppmt(c.rate, c.per, c.nper, c.pv, c.fv, c.when); },
     [](const Case &c) { return plain_ppmt(c.rate, c.per, c.nper, c.pv, c.fv, c.when); }},
};

void run(benchmark::State &state, Call call) {
  const std::vector<Case> &all = cases();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(call(all[i]));
    i = (i + 1) & (kCases - 1);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// ---- The array forms ------------------------------------------------------
//
// fv, pv and pmt over all cases at once, per element: the columns as
// contiguous arrays (as NumPy hands them over), when 0 for all; the plain
// side is the plain formula in a loop over the same arrays.

struct Columns {
  std::vector<double> rate, nper, pmt, pv, fv;
};

const Columns &columns() {
  static const Columns all = [] {
    Columns c;
    for (const Case &k : cases()) {
      c.rate.push_back(k.rate);
      c.nper.push_back(k.nper);
      c.pmt.push_back(k.pmt);
      c.pv.push_back(k.pv);
      c.fv.push_back(k.fv);
    }
    return c;
  }();
  return all;
}

using ArrayCall = void (*)(size_t, const double *, ptrdiff_t, const double *, ptrdiff_t, const double *, ptrdiff_t,
                           const double *, ptrdiff_t, int, double *);
using PlainCall = double (*)(double, double, double, double, int);

struct ArrayPair {
  const char *name;
  zelkora::finance::annuity::ArrayForm form;
  ArrayCall ours;
  PlainCall plain;
  const std::vector<double> Columns::*x;
  const std::vector<double> Columns::*y;
};

const ArrayPair kArrayPairs[] = {
    {"fv[]", zelkora::finance::annuity::ArrayForm::kFv, zf_fv_array, plain_fv, &Columns::pmt, &Columns::pv},
    {"pv[]", zelkora::finance::annuity::ArrayForm::kPv, zf_pv_array, plain_pv, &Columns::pmt, &Columns::fv},
    {"pmt[]", zelkora::finance::annuity::ArrayForm::kPmt, zf_pmt_array, plain_pmt, &Columns::pv, &Columns::fv},
};

void run_array(benchmark::State &state, const ArrayPair *p) {
  const Columns &c = columns();
  const double *x = (c.*(p->x)).data();
  const double *y = (c.*(p->y)).data();
  std::vector<double> out(kCases);
  for (auto _ : state) {
    p->ours(kCases, c.rate.data(), 1, c.nper.data(), 1, x, 1, y, 1, 0, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kCases));
}

void run_plain_array(benchmark::State &state, const ArrayPair *p) {
  const Columns &c = columns();
  const double *x = (c.*(p->x)).data();
  const double *y = (c.*(p->y)).data();
  std::vector<double> out(kCases);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kCases; ++i) out[i] = p->plain(c.rate[i], c.nper[i], x[i], y[i], 0);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kCases));
}

// fv through the four AVX2 lanes even where AVX-512 is there (the scalar
// function elsewhere), per element.
void fv_array_four(benchmark::State &state) {
  namespace a = zelkora::finance::annuity;
  const Columns &c = columns();
  std::vector<double> out(kCases);
  for (auto _ : state) {
    a::closed_form_array_counted(a::Lanes::kFour, a::ArrayForm::kFv, kCases, c.rate.data(), 1, c.nper.data(), 1,
                                 c.pmt.data(), 1, c.pv.data(), 1, 0, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kCases));
}

// How many of the cases the lanes hand to the scalar function, with either
// when (those past the last whole group of lanes among them).
void print_fallbacks() {
  namespace a = zelkora::finance::annuity;
  const Columns &c = columns();
  std::vector<double> out(kCases);
  for (const ArrayPair &p : kArrayPairs) {
    for (const int when : {0, 1}) {
      const a::ArrayCount n =
          a::closed_form_array_counted(a::Lanes::kBest, p.form, kCases, c.rate.data(), 1, c.nper.data(), 1,
                                       (c.*(p.x)).data(), 1, (c.*(p.y)).data(), 1, when, out.data());
      std::printf("%-6s when %d: %zu of %zu elements (%.2f %%) to the scalar function, %d lanes\n", p.name, when,
                  n.fallbacks, n.elements, 100.0 * static_cast<double>(n.fallbacks) / static_cast<double>(n.elements),
                  n.width);
    }
  }
}

// fv over the cases where they lie (a stride of a whole Case), per element.
void fv_array_strided(benchmark::State &state) {
  const std::vector<Case> &all = cases();
  std::vector<double> out(kCases);
  for (auto _ : state) {
    zf_fv_array(kCases, &all[0].rate, sizeof(Case) / sizeof(double), &all[0].nper, sizeof(Case) / sizeof(double),
                &all[0].pmt, sizeof(Case) / sizeof(double), &all[0].pv, sizeof(Case) / sizeof(double), 0, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kCases));
}

bool same_equations() {
  bool ok = true;
  for (const Pair &p : kPairs) {
    for (const Case &c : cases()) {
      const double a = p.ours(c);
      const double b = p.plain(c);
      // Relative to the amounts: where they cancel, the plain forms lose
      // digits that ours keep.
      const double scale = std::fabs(c.pv) + std::fabs(c.fv) + std::fabs(c.pmt) * c.nper;
      if (!(std::fabs(a - b) <= 1e-9 * (std::fabs(b) + scale)) && !(std::isnan(a) && std::isnan(b))) {
        std::fprintf(stderr, "%s differs: %.17g against %.17g\n", p.name, a, b);
        ok = false;
        break;
      }
    }
  }
  return ok;
}

// ns per call, from each run's items per second, for the table at the end
// (with --benchmark_repetitions, their median).
class Table : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With repetitions, the median of them; otherwise the one run.
    for (const Run &r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      const auto it = r.counters.find("items_per_second");
      if (it != r.counters.end() && it->second.value > 0) ns_[r.run_name.function_name] = 1e9 / it->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-6s %10s %10s %7s\n", "", "ours ns", "plain ns", "ratio");
    for (const Pair &p : kPairs) {
      const double ours = ns_[std::string("ours/") + p.name];
      const double plain = ns_[std::string("plain/") + p.name];
      std::printf("%-6s %10.1f %10.1f %7.2f\n", p.name, ours, plain, plain > 0 ? ours / plain : 0.0);
    }
    for (const ArrayPair &p : kArrayPairs) {
      const double ours = ns_[std::string("ours/") + p.name];
      const double plain = ns_[std::string("plain/") + p.name];
      std::printf("%-6s %10.1f %10.1f %7.2f  (per element, contiguous arrays)\n", p.name, ours, plain,
                  plain > 0 ? ours / plain : 0.0);
    }
    const double strided = ns_["ours/fv[]strided"];
    const double plain = ns_["plain/fv[]"];
    std::printf("%-6s %10.1f %10.1f %7.2f  (per element, every input at a stride of 7)\n", "fv[]", strided, plain,
                plain > 0 ? strided / plain : 0.0);
    const double four = ns_["ours/fv[]four"];
    std::printf("%-6s %10.1f %10.1f %7.2f  (per element, four AVX2 lanes where AVX-512 is there)\n", "fv[]", four,
                plain, plain > 0 ? four / plain : 0.0);
    std::printf("\n");
    print_fallbacks();
  }

 private:
  std::map<std::string, double> ns_;
};

}  // namespace

int main(int argc, char **argv) {
  if (!same_equations()) return 1;
  for (const Pair &p : kPairs) {
    benchmark::RegisterBenchmark((std::string("ours/") + p.name).c_str(), run, p.ours);
    benchmark::RegisterBenchmark((std::string("plain/") + p.name).c_str(), run, p.plain);
  }
  for (const ArrayPair &p : kArrayPairs) {
    benchmark::RegisterBenchmark((std::string("ours/") + p.name).c_str(), run_array, &p);
    benchmark::RegisterBenchmark((std::string("plain/") + p.name).c_str(), run_plain_array, &p);
  }
  benchmark::RegisterBenchmark("ours/fv[]strided", fv_array_strided);
  benchmark::RegisterBenchmark("ours/fv[]four", fv_array_four);
  benchmark::Initialize(&argc, argv);
  Table table;
  benchmark::RunSpecifiedBenchmarks(&table);
  benchmark::Shutdown();
  return 0;
}
