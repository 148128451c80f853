// The spreadsheet functions PRICE, YIELD and XIRR against the same formulas
// written plainly in C (the C library's pow, one rounded operation at a
// time; the yields by Newton's method to 1e-10, as spreadsheets iterate):
//
//   zelkora-sheet-bench   # ns a call for each
//
// 1024 seeded bonds (settlement 2000-2030, maturities 1 to 30 years, every
// frequency and basis, coupons 0-10 %, yields 0-12 %) and 256 seeded sets of
// 2 to 40 dated flows, the same for both sides; the plain bond formulas take
// their day counts (E, A, DSC, N) from the library, computed once beforehand,
// so only the formula is timed there. Every result is consumed.
#include <ZelkoraCalculatorFinance/sheet.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "splitmix64.hpp"

namespace {

using Generator = zelkora::test::SplitMix64;

struct Bond {
  double settlement, maturity, rate, yld, price, frequency, basis;
  double e, a, dsc, n;  // the day counts the plain formula takes
};

const std::vector<Bond> &bonds() {
  static const std::vector<Bond> all = [] {
    Generator g(20270104);
    std::vector<Bond> v;
    const double freqs[] = {1, 2, 4};
    while (v.size() < 1024) {
      Bond b{};
      b.settlement = 36526 + static_cast<int>(g.below(11000));
      b.maturity = b.settlement + 365 + g.below(29 * 365);
      b.rate = std::round(g.unit() * 1000) / 10000;
      b.yld = std::round(g.unit() * 1200) / 10000;
      b.frequency = freqs[static_cast<int>(g.below(3))];
      b.basis = static_cast<int>(g.below(5));
      zf_sheet_coupdays(b.settlement, b.maturity, b.frequency, b.basis, &b.e);
      zf_sheet_coupdaybs(b.settlement, b.maturity, b.frequency, b.basis, &b.a);
      zf_sheet_coupdaysnc(b.settlement, b.maturity, b.frequency, b.basis, &b.dsc);
      zf_sheet_coupnum(b.settlement, b.maturity, b.frequency, b.basis, &b.n);
      zf_sheet_price(b.settlement, b.maturity, b.rate, b.yld, 100, b.frequency, b.basis, &b.price);
      v.push_back(b);
    }
    return v;
  }();
  return all;
}

double plain_price(const Bond &b, double yld) {
  const double c = 100 * b.rate / b.frequency;
  const double w = b.dsc / b.e;
  if (b.n == 1) return (100 + c) / (1 + w * yld / b.frequency) - c * b.a / b.e;
  const double base = 1 + yld / b.frequency;
  double p = 100 / std::pow(base, b.n - 1 + w);
  for (int k = 1; k <= static_cast<int>(b.n); ++k) p += c / std::pow(base, k - 1 + w);
  return p - c * b.a / b.e;
}

double plain_yield(const Bond &b) {
  double y = 0.1;
  for (int i = 0; i < 100; ++i) {
    const double f = plain_price(b, y) - b.price;
    const double h = 1e-7;
    const double d = (plain_price(b, y + h) - plain_price(b, y)) / h;
    const double next = y - f / d;
    if (std::fabs(next - y) < 1e-10) return next;
    y = next;
  }
  return y;
}

struct Flows {
  std::vector<double> values;
  std::vector<long long> dates;
};

const std::vector<Flows> &flows() {
  static const std::vector<Flows> all = [] {
    Generator g(7);
    std::vector<Flows> v;
    while (v.size() < 256) {
      Flows f;
      const int n = 2 + static_cast<int>(g.below(39));
      long long day = 36526 + static_cast<int>(g.below(8000));
      f.values.push_back(-1000 - std::round(g.unit() * 1e6) / 100);
      f.dates.push_back(day);
      for (int i = 1; i < n; ++i) {
        day += 1 + static_cast<int>(g.below(400));
        f.values.push_back(std::round(g.unit() * 1e5) / 100 + 1);
        f.dates.push_back(day);
      }
      f.values.back() -= f.values[0];  // a root well above -1
      v.push_back(f);
    }
    return v;
  }();
  return all;
}

double plain_xirr(const Flows &f) {
  double r = 0.1;
  for (int i = 0; i < 100; ++i) {
    double v = 0;
    double d = 0;
    for (std::size_t k = 0; k < f.values.size(); ++k) {
      const double t = static_cast<double>(f.dates[k] - f.dates[0]) / 365;
      v += f.values[k] / std::pow(1 + r, t);
      d -= t * f.values[k] / std::pow(1 + r, t + 1);
    }
    const double next = r - v / d;
    if (std::fabs(next - r) < 1e-10) return next;
    r = next;
  }
  return r;
}

void BM_price(benchmark::State &state) {
  const auto &b = bonds();
  std::size_t i = 0;
  for (auto _ : state) {
    const Bond &x = b[i++ & 1023];
    double p;
    zf_sheet_price(x.settlement, x.maturity, x.rate, x.yld, 100, x.frequency, x.basis, &p);
    benchmark::DoNotOptimize(p);
  }
}
void BM_price_plain(benchmark::State &state) {
  const auto &b = bonds();
  std::size_t i = 0;
  for (auto _ : state) {
    const Bond &x = b[i++ & 1023];
    benchmark::DoNotOptimize(plain_price(x, x.yld));
  }
}
void BM_yield(benchmark::State &state) {
  const auto &b = bonds();
  std::size_t i = 0;
  for (auto _ : state) {
    const Bond &x = b[i++ & 1023];
    double y;
    zf_sheet_yield(x.settlement, x.maturity, x.rate, x.price, 100, x.frequency, x.basis, &y);
    benchmark::DoNotOptimize(y);
  }
}
void BM_yield_plain(benchmark::State &state) {
  const auto &b = bonds();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(plain_yield(b[i++ & 1023]));
}
void BM_xirr(benchmark::State &state) {
  const auto &f = flows();
  std::size_t i = 0;
  for (auto _ : state) {
    const Flows &x = f[i++ & 255];
    double r;
    zf_sheet_xirr(x.values.data(), x.dates.data(), x.values.size(), 0.1, &r);
    benchmark::DoNotOptimize(r);
  }
}
void BM_xirr_plain(benchmark::State &state) {
  const auto &f = flows();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(plain_xirr(f[i++ & 255]));
}

BENCHMARK(BM_price);
BENCHMARK(BM_price_plain);
BENCHMARK(BM_yield);
BENCHMARK(BM_yield_plain);
BENCHMARK(BM_xirr);
BENCHMARK(BM_xirr_plain);

}  // namespace

BENCHMARK_MAIN();
