// The array forms of fv, pv and pmt (finance/annuity_array.hpp) against
// the scalar functions, bit for bit, through each set of lanes this
// processor has (AVX-512 and AVX2 on x86-64, NEON on AArch64, none
// elsewhere): seeded classes of inputs, each a run of elements that the
// lanes must decide or hand on.
#include "annuity_array.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "splitmix64.hpp"

namespace {

namespace a = zelkora::finance::annuity;
using Generator = zelkora::test::SplitMix64;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kEnd = 0;
constexpr int kBegin = 1;

// Seeded classes of inputs: every element must have the scalar function's
// bits. Lengths that are no multiple of a lane count, arrays one
// element past an aligned start, strides of 1, 3 and 0, out in place of the
// rate, payments at either end.
struct SweepClass {
  const char *name;
  std::size_t n;  // no multiple of 2, 4 or 8; fewer where the scalar function takes its wide path
  // rate, nper, x, y of element i
  void (*make)(Generator &g, double *v);
};

double signed_unit(Generator &g) { return g.below(2) == 0 ? 1.0 : -1.0; }
double log_between(Generator &g, double low, double high) { return low * std::pow(high / low, g.unit()); }
double amount(Generator &g) {
  return g.below(5) == 0 ? 0.0 : signed_unit(g) * std::round(log_between(g, 1.0, 1e9)) / 100.0;
}

void PrintTo(const SweepClass &c, std::ostream *os) { *os << c.name; }

const SweepClass kSweepClasses[] = {
    {"ordinary", 1003,
     [](Generator &g, double *v) {
       v[0] = signed_unit(g) * log_between(g, 1e-4, 0.03);
       v[1] = static_cast<double>(g.between(1, 480));
       v[2] = amount(g);
       v[3] = amount(g);
     }},
    {"fractional", 1003,
     [](Generator &g, double *v) {
       v[0] = log_between(g, 1e-6, 2.0) * (g.below(4) == 0 ? -0.4 : 1.0);
       v[1] = signed_unit(g) * log_between(g, 1e-3, 2000.0);
       v[2] = amount(g);
       v[3] = amount(g);
     }},
    {"tiny_rate", 403,
     [](Generator &g, double *v) {
       v[0] = signed_unit(g) * log_between(g, 1e-300, 1e-10);
       v[1] = static_cast<double>(g.between(1, 1000000));
       v[2] = amount(g);
       v[3] = amount(g);
     }},
    {"huge_nper", 203,
     [](Generator &g, double *v) {
       v[0] = signed_unit(g) * log_between(g, 1e-6, 0.5);
       v[1] = log_between(g, 1e2, 1e15);
       v[2] = amount(g);
       v[3] = amount(g);
     }},
    {"extreme_amounts", 403,
     [](Generator &g, double *v) {
       v[0] = log_between(g, 1e-4, 0.1);
       v[1] = static_cast<double>(g.between(1, 480));
       v[2] = signed_unit(g) * std::ldexp(1.0 + g.unit(), static_cast<int>(g.between(0, 2070)) - 1074);
       v[3] = signed_unit(g) * std::ldexp(1.0 + g.unit(), static_cast<int>(g.between(0, 2070)) - 1074);
     }},
    {"subnormal", 403,
     [](Generator &g, double *v) {
       v[0] = log_between(g, 1e-3, 0.5);
       v[1] = static_cast<double>(g.between(1, 800));
       v[2] = g.below(2) == 0 ? 0.0 : signed_unit(g) * log_between(g, 1e-318, 1e-290);
       v[3] = signed_unit(g) * log_between(g, 1e-318, 1e-290);
     }},
    {"special", 1003,
     [](Generator &g, double *v) {
       const double odd[] = {0.0, -0.0, kNaN, kInf, -kInf, -1.0, -2.5, 1e308, 4.9e-324, -1e-300, 0.05, 12.0};
       for (int k = 0; k < 4; ++k) v[k] = g.below(3) == 0 ? odd[g.below(12)] : (k == 1 ? 12.0 : 0.05 * (k + 1));
     }},
    // one period at a rate of 1/2, 1 or 3, amounts of 53 bits: ties and
    // values within 2^-70 or so of one, which a bound too small misrounds
    {"near_tie", 1003,
     [](Generator &g, double *v) {
       const double rates[] = {0.5, 1.0, 3.0};
       v[0] = rates[g.below(3)];
       v[1] = 1.0;
       v[2] = g.below(2) == 0 ? 0.0 : signed_unit(g) * std::ldexp(1.0, -static_cast<int>(g.below(40)));
       v[3] = signed_unit(g) * static_cast<double>((g.next() >> 11) | 1U);
     }},
    // pv near the value that makes fv 0: the terms cancel
    {"cancelling", 1003,
     [](Generator &g, double *v) {
       v[0] = log_between(g, 1e-4, 0.03);
       v[1] = static_cast<double>(g.between(1, 480));
       v[2] = -std::round(log_between(g, 100.0, 1e6)) / 100.0;
       v[3] = -v[2] * (std::pow(1.0 + v[0], v[1]) - 1.0) / v[0] / std::pow(1.0 + v[0], v[1]);
     }},
};

using a::Lanes;

struct Form {
  const char *name;
  a::ArrayForm form;
  double (*scalar)(double, double, double, double, int, a::Path *);
};

const Form kForms[] = {
    {"fv", a::ArrayForm::kFv, a::fv}, {"pv", a::ArrayForm::kPv, a::pv}, {"pmt", a::ArrayForm::kPmt, a::pmt}};

class ArraySweep : public testing::TestWithParam<std::tuple<SweepClass, Lanes>> {};

TEST_P(ArraySweep, EveryElementIsTheScalarFunctions) {
  const SweepClass &sweep = std::get<0>(GetParam());
  const Lanes lanes = std::get<1>(GetParam());
  const std::size_t n = sweep.n;
  Generator g(20270104);
  // Four columns, each one element past the start of its storage, the x
  // column at a stride of 3; y broadcast from its first element in one run.
  std::vector<double> storage(1 + (6 * n));
  double *rate = storage.data() + 1;
  double *nper = rate + n;
  double *x = nper + n;  // stride 3
  double *y = x + (3 * n);
  for (std::size_t i = 0; i < n; ++i) {
    double v[4];
    sweep.make(g, v);
    rate[i] = v[0];
    nper[i] = v[1];
    x[3 * i] = v[2];
    y[i] = v[3];
  }
  std::size_t elements = 0;
  std::size_t fallbacks = 0;
  for (const Form &f : kForms) {
    for (const int when : {kEnd, kBegin}) {
      for (const bool in_place : {false, true}) {
        const ptrdiff_t y_stride = in_place ? 0 : 1;
        std::vector<double> out_storage(n + 1);
        std::vector<double> rate_copy(rate, rate + n);
        double *out = in_place ? rate_copy.data() : out_storage.data() + 1;
        const a::ArrayCount count =
            a::closed_form_array_counted(lanes, f.form, n, rate_copy.data(), 1, nper, 1, x, 3, y, y_stride, when, out);
        elements += count.elements;
        fallbacks += count.fallbacks;
        int differ = 0;
        for (std::size_t i = 0; i < n; ++i) {
          const double yi = y[y_stride == 0 ? 0 : i];
          const double expected = f.scalar(rate[i], nper[i], x[3 * i], yi, when, nullptr);
          if (std::memcmp(&expected, &out[i], sizeof expected) != 0 && ++differ <= 5) {
            ADD_FAILURE() << f.name << "(" << rate[i] << ", " << nper[i] << ", " << x[3 * i] << ", " << yi << ", "
                          << when << "): array " << out[i] << ", scalar " << expected << " (element " << i << ")";
          }
        }
      }
    }
  }
  // (Which share the lanes decided, for whoever reads the log.)
  std::printf("  %s: %zu of %zu elements to the scalar function\n", sweep.name, fallbacks, elements);
}

INSTANTIATE_TEST_SUITE_P(Classes, ArraySweep,
                         testing::Combine(testing::ValuesIn(kSweepClasses),
                                          testing::Values(Lanes::kBest, Lanes::kFour)),
                         [](const testing::TestParamInfo<std::tuple<SweepClass, Lanes>> &p) {
                           return std::string(std::get<0>(p.param).name) +
                                  (std::get<1>(p.param) == Lanes::kBest ? "_best" : "_four");
                         });

}  // namespace
