// The closed forms through the typed library's C interface: numpy-financial's
// documented examples, its conventions at the edges, and the array forms bit
// for bit against the scalar ones.
#include <ZelkoraCalculatorFinance/numbers.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "ulps.hpp"

namespace {

using zelkora::test::ulps_apart;

// Used both as an input and, in Edge, as the mark for an expected NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kEnd = ZF_WHEN_END;
constexpr int kBegin = ZF_WHEN_BEGIN;

// The call is held as a function so that it runs inside the test and not while the parameter list
// is built. In the first row exact and printed differ by about 7e-11, some 40 ulps at that size,
// which is why the two get separate tolerances.
struct Example {
  const char *call;
  std::function<double()> value;
  double exact;    // the exact value for these doubles, rounded (mpmath, 50 digits)
  double printed;  // numpy-financial's documentation, as it prints it
  double places;   // how far printed may be from exact: half a unit of its last digit
};

// googletest finds this overload by argument-dependent lookup and names the failing call with it;
// without it a parameter of this type would be printed as raw bytes.
void PrintTo(const Example &e, std::ostream *os) { *os << e.call; }

class NumpyFinancialExample : public testing::TestWithParam<Example> {};

// numpy-financial computes one rounded operation at a time, so its printed
// results can be a few ulps off; these are the exact ones, with numpy's
// within its printed digits.
TEST_P(NumpyFinancialExample, IsTheExactValueRounded) {
  const Example &e = GetParam();
  const double value = e.value();
  // One ulp of slack admits the doubles next to the correctly rounded one. The check against
  // printed is much looser and ties the reference value to the documentation, so a mistyped exact
  // value would show up there.
  EXPECT_LE(ulps_apart(value, e.exact), 1U) << e.call << " = " << value;
  EXPECT_NEAR(value, e.printed, e.places) << e.call;
}

const double r1 = 0.07 / 12;
// Kept as a sum of two quotients: 0.08 / 12 is rounded differently on its way and need not be the
// same double, while the exact values below belong to this one.
const double r2 = 0.07 / 12 + 0.01 / 12;  // numpy.ogrid's second rate

// Amounts received are positive and amounts paid negative, so a loan of 200000 has a negative
// payment. The tests are named by row number because the call texts hold parentheses, commas and
// slashes, which googletest does not accept in a test name.
INSTANTIATE_TEST_SUITE_P(
    Documented, NumpyFinancialExample,
    testing::Values(
        Example{"fv(0.05/12, 120, -100, -100)", [] { return zf_fv(0.05 / 12, 10 * 12, -100, -100, kEnd); },
                15692.92889433582, 15692.928894335748, 1e-10},
        Example{"fv(0.06/12, 120, -100, -100)", [] { return zf_fv(0.06 / 12, 10 * 12, -100, -100, kEnd); },
                16569.874354049494, 16569.87435405, 5e-9},
        Example{"fv(0.07/12, 120, -100, -100)", [] { return zf_fv(0.07 / 12, 10 * 12, -100, -100, kEnd); },
                17509.446881023174, 17509.44688102, 5e-9},
        Example{"pv(0.05/12, 120, -100, 15692.93)", [] { return zf_pv(0.05 / 12, 10 * 12, -100, 15692.93, kEnd); },
                -100.00067131621329, -100.00067131625819, 1e-10},
        Example{"pv(0.04/12, 120, -100, 15692.93)", [] { return zf_pv(0.04 / 12, 10 * 12, -100, 15692.93, kEnd); },
                -649.2677138540197, -649.26771385, 5e-9},
        Example{"pv(0.03/12, 120, -100, 15692.93)", [] { return zf_pv(0.03 / 12, 10 * 12, -100, 15692.93, kEnd); },
                -1273.7863371278377, -1273.78633713, 5e-9},
        Example{"pmt(0.075/12, 180, 200000)", [] { return zf_pmt(0.075 / 12, 12 * 15, 200000, 0, kEnd); },
                -1854.0247200054762, -1854.0247200054619, 1e-10},
        Example{"nper(0.07/12, -150, 8000)", [] { return zf_nper(0.07 / 12, -150, 8000, 0, kEnd); }, 64.07334877066212,
                64.07334877066185, 1e-11},
        Example{"nper(r1, -150, 9000)", [] { return zf_nper(r1, -150, 9000, 0, kEnd); }, 74.06368255977506, 74.06368256,
                5e-9},
        Example{"nper(r1, -100, 8000)", [] { return zf_nper(r1, -100, 8000, 0, kEnd); }, 108.07548411644167,
                108.07548412, 5e-9},
        Example{"nper(r1, -100, 9000)", [] { return zf_nper(r1, -100, 9000, 0, kEnd); }, 127.99022654214603,
                127.99022654, 5e-9},
        Example{"nper(r2, -150, 8000)", [] { return zf_nper(r2, -150, 8000, 0, kEnd); }, 66.1244390151028, 66.12443902,
                5e-9},
        Example{"nper(r2, -150, 9000)", [] { return zf_nper(r2, -150, 9000, 0, kEnd); }, 76.87897352676649, 76.87897353,
                5e-9},
        Example{"nper(r2, -100, 8000)", [] { return zf_nper(r2, -100, 8000, 0, kEnd); }, 114.70165582735737,
                114.70165583, 5e-9},
        Example{"nper(r2, -100, 9000)", [] { return zf_nper(r2, -100, 9000, 0, kEnd); }, 137.9012477863578,
                137.90124779, 5e-9},
        Example{"ipmt(0.0824/12, 1, 12, 2500)", [] { return zf_ipmt(0.0824 / 12, 1, 12, 2500, 0, kEnd); },
                -17.166666666666668, -17.17, 0.005},
        Example{"ipmt(0.0824/12, 12, 12, 2500)", [] { return zf_ipmt(0.0824 / 12, 12, 12, 2500, 0, kEnd); },
                -1.4850099189833161, -1.49, 0.005},
        Example{"ppmt(0.0824/12, 1, 12, 2500)", [] { return zf_ppmt(0.0824 / 12, 1, 12, 2500, 0, kEnd); },
                -200.5819236867802, -200.58, 0.005},
        Example{"ppmt(0.0824/12, 12, 12, 2500)", [] { return zf_ppmt(0.0824 / 12, 12, 12, 2500, 0, kEnd); },
                -216.26358043446353, -216.26, 0.005}),
    [](const testing::TestParamInfo<Example> &p) { return "Row" + std::to_string(p.index); });

// numpy-financial's ipmt example: a year's monthly payments on 2500 at
// 8.24% a year, printed with two decimals; the interest adds up to -112.98.
TEST(Ipmt, DocumentedLoanTable) {
  // The columns are principal, interest and the balance left. In row 1 the interest is 2500 *
  // 0.0824 / 12 = 17.17, and 2500 - 200.58 leaves 2299.42.
  const double table[12][3] = {{-200.58, -17.17, 2299.42}, {-201.96, -15.79, 2097.46}, {-203.35, -14.40, 1894.11},
                               {-204.74, -13.01, 1689.37}, {-206.15, -11.60, 1483.22}, {-207.56, -10.18, 1275.66},
                               {-208.99, -8.76, 1066.67},  {-210.42, -7.32, 856.25},   {-211.87, -5.88, 644.38},
                               {-213.32, -4.42, 431.05},   {-214.79, -2.96, 216.26},   {-216.26, -1.49, -0.00}};
  double owed = 2500;
  double interest = 0;
  // Periods count from 1, hence per - 1 as the table's index; period 0 would give NaN.
  for (int per = 1; per <= 12; ++per) {
    const double principal = zf_ppmt(0.0824 / 12, per, 12, 2500, 0, kEnd);
    const double i = zf_ipmt(0.0824 / 12, per, 12, 2500, 0, kEnd);
    // The principal is negative, being paid out, so adding it lowers the balance. The sum runs
    // over unrounded values; adding the table's two-decimal figures could drift by more than the
    // 0.005 allowed below.
    owed += principal;
    interest += i;
    EXPECT_NEAR(principal, table[per - 1][0], 0.005) << per;
    EXPECT_NEAR(i, table[per - 1][1], 0.005) << per;
    EXPECT_NEAR(owed, table[per - 1][2], 0.005) << per;
    // The two parts make the payment.
    EXPECT_LE(ulps_apart(principal + i, zf_pmt(0.0824 / 12, 12, 2500, 0, kEnd)), 2U) << per;
  }
  EXPECT_NEAR(interest, -112.98, 0.005);
}

// Unlike Example, the expected value has to be met exactly, with no ulps of slack, so a row
// belongs here only if the function gives precisely that double.
struct Edge {
  const char *call;
  std::function<double()> value;
  double expected;  // NaN: a NaN expected
};

void PrintTo(const Edge &e, std::ostream *os) { *os << e.call; }

class EdgeCase : public testing::TestWithParam<Edge> {};

TEST_P(EdgeCase, GivesNumpyFinancialsValue) {
  const Edge &e = GetParam();
  const double value = e.value();
  // NaN is unequal to itself, so it needs a test of its own. In the other branch 0 and -0 compare
  // equal, so the sign of a zero result is not checked.
  if (std::isnan(e.expected)) {
    EXPECT_TRUE(std::isnan(value)) << e.call << " = " << value;
  } else {
    EXPECT_EQ(value, e.expected) << e.call;
  }
}

// At rate 0 the amounts just add up: fv is -(-1000 + 10 * -100) = 2000. At rate -1 only a payment
// made at the very end survives, giving 100, while one made at the beginning is lost too. A
// payment of 50 never repays 1000 at 10%, where interest alone is 100, so nper is NaN. In the row
// near DBL_MAX the payment term is about 1.93e308, beyond the largest double, but the pv term of
// opposite sign brings the result back to 1.2e308.
INSTANTIATE_TEST_SUITE_P(
    Edges, EdgeCase,
    testing::Values(
        // rate 0: numpy-financial's own branches, no division by the rate
        Edge{"fv rate 0", [] { return zf_fv(0, 10, -100, -1000, kEnd); }, 2000},
        Edge{"fv rate 0 begin", [] { return zf_fv(0, 10, -100, -1000, kBegin); }, 2000},
        Edge{"pv rate 0", [] { return zf_pv(0, 10, -100, 2000, kEnd); }, -1000},
        Edge{"pmt rate 0", [] { return zf_pmt(0, 10, 1000, 0, kEnd); }, -100},
        Edge{"nper rate 0", [] { return zf_nper(0, -100, 1000, 0, kEnd); }, 10},
        Edge{"ipmt rate 0", [] { return zf_ipmt(0, 3, 10, 1000, 0, kEnd); }, 0},
        Edge{"ppmt rate 0", [] { return zf_ppmt(0, 3, 10, 1000, 0, kEnd); }, -100},
        // rate -1: everything is lost after one period; t = 0
        Edge{"fv rate -1", [] { return zf_fv(-1, 10, -100, 1000, kEnd); }, 100},
        Edge{"fv rate -1 begin", [] { return zf_fv(-1, 10, -100, 1000, kBegin); }, 0},
        // nper 0: t = 1, nothing paid
        Edge{"fv nper 0", [] { return zf_fv(0.05, 0, -100, -1000, kEnd); }, 1000},
        Edge{"pv nper 0", [] { return zf_pv(0.05, 0, -100, 1000, kEnd); }, -1000},
        Edge{"pmt nper 0", [] { return zf_pmt(0.05, 0, 1000, 0, kEnd); }, -kInf},
        Edge{"nper of an exact payoff", [] { return zf_nper(0.05, -100, 0, 0, kEnd); }, 0},
        Edge{"nper never reaching fv", [] { return zf_nper(0.1, -50, 1000, 0, kEnd); }, kNaN},
        // ipmt and ppmt: periods 1 .. nper only; at the beginning, nothing accrues in period 1
        Edge{"ipmt per 0", [] { return zf_ipmt(0.1, 0, 10, 1000, 0, kEnd); }, kNaN},
        Edge{"ipmt per nper + 1", [] { return zf_ipmt(0.1, 11, 10, 1000, 0, kEnd); }, kNaN},
        Edge{"ipmt per NaN", [] { return zf_ipmt(0.1, kNaN, 10, 1000, 0, kEnd); }, kNaN},
        Edge{"ppmt per 0.5", [] { return zf_ppmt(0.1, 0.5, 10, 1000, 0, kEnd); }, kNaN},
        Edge{"ipmt per 1 begin", [] { return zf_ipmt(0.1, 1, 10, 1000, 0, kBegin); }, 0},
        // (mpmath: fv(0.1, 1, pmt_begin, 1000, begin) * 0.1 / 1.1)
        Edge{"ipmt per 2 begin", [] { return zf_ipmt(0.1, 2, 10, 1000, 0, kBegin); }, -85.20496410158985},
        Edge{"ppmt per 1 begin", [] { return zf_ppmt(0.1, 1, 10, 1000, 0, kBegin); }, zf_pmt(0.1, 10, 1000, 0, kBegin)},
        // when neither 0 nor 1
        Edge{"fv when 2", [] { return zf_fv(0.1, 10, -100, -100, 2); }, kNaN},
        Edge{"pv when -1", [] { return zf_pv(0.1, 10, -100, 0, -1); }, kNaN},
        Edge{"pmt when 2", [] { return zf_pmt(0.1, 10, 1000, 0, 2); }, kNaN},
        Edge{"nper when 2", [] { return zf_nper(0.1, -100, 1000, 0, 2); }, kNaN},
        Edge{"ipmt when 2", [] { return zf_ipmt(0.1, 1, 10, 1000, 0, 2); }, kNaN},
        Edge{"ppmt when 2", [] { return zf_ppmt(0.1, 1, 10, 1000, 0, 2); }, kNaN},
        // NaN and infinities go through the arithmetic
        Edge{"fv NaN rate", [] { return zf_fv(kNaN, 10, -100, -100, kEnd); }, kNaN},
        Edge{"pmt NaN pv", [] { return zf_pmt(0.1, 10, kNaN, 0, kEnd); }, kNaN},
        Edge{"fv infinite pv", [] { return zf_fv(0.05, 10, -100, kInf, kEnd); }, -kInf},
        Edge{"pv infinite fv", [] { return zf_pv(0.05, 10, -100, kInf, kEnd); }, -kInf},
        Edge{"fv overflowing power", [] { return zf_fv(1, 2000, -1, -1, kEnd); }, kInf},
        // terms beyond DBL_MAX, results within it (mpmath); numpy-financial: inf and NaN
        Edge{"fv near DBL_MAX", [] { return zf_fv(1.0, 1000.0, -17999263.566964637, 6787166.09, kEnd); },
             1.201385895117904e+308},
        Edge{"pmt of t = 2^1000", [] { return zf_pmt(1.0, 1000.0, 414757893.32, 0.0, kEnd); }, -414757893.32},
        // t = 0.01^155 is subnormal, 1 / t beyond DBL_MAX (mpmath)
        Edge{"pv of a subnormal t", [] { return zf_pv(-0.99, 155.0, 0.05, 0.0, kBegin); }, -5.05050505050436e+306},
        // the exact value where numpy-financial's rounded 1 + rate is far off
        // (mpmath: 1e-12 * 1000 * (1 + 499.5e-12 + ...) to the nearest double)
        Edge{"fv tiny rate", [] { return zf_fv(1e-12, 1000, -1, 0, kEnd); }, 1000.0000004995}),
    [](const testing::TestParamInfo<Edge> &p) { return "Row" + std::to_string(p.index); });

// Where the plain formula overflows, underflows or cancels but the exact
// value is an ordinary double: that double (mpmath at 3,000 bits, rounded
// to nearest).
INSTANTIATE_TEST_SUITE_P(
    ExactValues, EdgeCase,
    testing::Values(
        // the first period's interest of a loan whose t = 1.05^20000 overflows
        Edge{"ipmt of a long loan", [] { return zf_ipmt(0.05, 1, 20000, 1000, 0, kEnd); }, -50},
        Edge{"ppmt of a long loan's last period", [] { return zf_ppmt(0.05, 20000, 20000, 1000, 0, kEnd); },
             -47.61904761904762},
        // rate < -2 past 2^20 periods, (1 + rate)^j far beyond the wide
        // path's range: 12000 (2^m - 1) / (2^n - 1) with m = 1e16 - 2, and
        // 1e10 (1 - (t_k - 1) / (t_n - 1)), both within 2^-1000 of the double
        Edge{"ipmt at rate -3 past 2^20 periods", [] { return zf_ipmt(-3.0, 3, 1e16, 1000, 0, kEnd); }, 3000},
        Edge{"ipmt at rate -1e10 past 2^20 periods", [] { return zf_ipmt(-1e10, 1e14, 3e14, 1, 0, kEnd); }, 1e10},
        // pmt nper overflows at a tiny rate: the payment term is kept
        Edge{"fv of payments beyond DBL_MAX", [] { return zf_fv(1e-20, 10, 1e308, 0, kEnd); }, -kInf},
        Edge{"fv of payments near DBL_MAX", [] { return zf_fv(1e-20, 10, 1e307, 0, kEnd); }, -1e308},
        Edge{"fv at rate 1e-300", [] { return zf_fv(1e-300, 1e6, -1, 0, kBegin); }, 1000000},
        Edge{"pv where t = 3^2000", [] { return zf_pv(2.0, 2000, -1, 0, kEnd); }, 0.5},
        // nper from log1p of the ratio
        Edge{"nper of a tiny payment", [] { return zf_nper(0.05, 1e-20, 1000, 0, kEnd); }, -1024.053222936526},
        Edge{"nper at a tiny rate", [] { return zf_nper(1e-15, -100, -1e100, 0, kEnd); }, -1.911145627185059e+17},
        Edge{"nper of a ratio below DBL_MIN", [] { return zf_nper(0.05, 0, 1e200, -1e-200, kEnd); },
             -18877.453127625755},
        Edge{"nper of a negative ratio below DBL_MIN", [] { return zf_nper(0.05, 0, 1e200, 1e-200, kEnd); }, kNaN},
        // the payments just pay the interest, t = 1.5^7000: fv = B exactly
        Edge{"fv with pv + B = 0", [] { return zf_fv(0.5, 7000, -1, 2, kEnd); }, -2},
        Edge{"fv with pv + B = 0, fractional", [] { return zf_fv(0.5, 7000.5, -1, 2, kEnd); }, -2},
        // -rate pv a tie, the rest 2^-2800 of it (MPFR at 13,000 bits)
        Edge{"ipmt of a tie, early", [] { return zf_ipmt(0x1.362d0ac4dbcdp+3, 1006, 1829, -6.75, 0, kEnd); },
             65.427738519004592},
        Edge{"ipmt of a tie, late",
             [] { return zf_ipmt(-0x1.2d58f42acc49dp-1, 1719, 2355, 0x1.4a3d70a3d70a4p+2, 1.5, kEnd); },
             -0.88285393270163348},
        // one period: ppmt is -(fv + pv) exactly, a sum of two doubles (MPFR)
        Edge{"ppmt of one period", [] { return zf_ppmt(-0x1.45bd5108f790fp-8, 1, 1, -1142.72, 389.34, kEnd); },
             753.38000000000011},
        // subnormal results, to the last bit
        Edge{"fv subnormal", [] { return zf_fv(0.05, 10, 0, 1e-310, kEnd); }, -1.6288946267774e-310},
        Edge{"pmt subnormal", [] { return zf_pmt(0.05, 12, 1e-315, 0, kEnd); }, -1.1282541e-316}),
    [](const testing::TestParamInfo<Edge> &p) { return "Row" + std::to_string(p.index); });

using ArrayForm = void (*)(size_t, const double *, ptrdiff_t, const double *, ptrdiff_t, const double *, ptrdiff_t,
                           const double *, ptrdiff_t, int, double *);
using ScalarForm = double (*)(double, double, double, double, int);

// An array form and the scalar form it has to reproduce. Both take their four values in the same
// order, so one test body serves all the pairs, whatever the third and fourth values mean to each
// function.
struct Pair {
  const char *name;
  ArrayForm array;
  ScalarForm scalar;
};

void PrintTo(const Pair &p, std::ostream *os) { *os << p.name; }

class ArrayFormBits : public testing::TestWithParam<Pair> {};

// More cases than a block, strides of 1, 2 and 0 (broadcast), values from
// every branch: rate 0, rate -1, t near 1, NaN, infinities, overflow.
TEST_P(ArrayFormBits, AreTheScalarFunctionsBits) {
  const std::size_t n = 700;
  // Twice as long as the other inputs because it is read with stride 2: element i lies at index 2
  // * i.
  std::vector<double> rate(2 * n);
  std::vector<double> nper(n);
  std::vector<double> x(n);
  const double special[] = {0.0, -1.0, 1e-9, -0.99, 1.0, kNaN, kInf, 3.0};
  for (std::size_t i = 0; i < n; ++i) {
    // Each 37th element takes the next special rate, so 0 gives 0.0, 37 gives -1.0 and 296 starts
    // the list again; 700 elements go through it twice. The others run from -0.5 to 1.0 in steps
    // of 0.015.
    rate[2 * i] = i % 37 == 0 ? special[(i / 37) % 8] : -0.5 + static_cast<double>(i % 101) * 0.015;
    // An array form that ignored the stride would read these and return NaN where the scalar form
    // gives a number.
    rate[2 * i + 1] = kNaN;  // skipped by the stride
    // Mixes zero, whole and fractional period counts: element 3 gets 3.25, element 4 gets 4.0 and
    // element 53 gets 0.
    nper[i] = i % 53 == 0 ? 0.0 : static_cast<double>(i % 400) + (i % 3 == 0 ? 0.25 : 0.0);
    // Runs from -2000 to about 7576, so both signs occur.
    x[i] = static_cast<double>(i) * 13.7 - 2000.0;
  }
  const double y = 1234.5;
  // The value 2 is neither end nor beginning; the scalar forms answer it with NaN, and the array
  // forms have to do so in each element.
  for (const int when : {kEnd, kBegin, 2}) {
    std::vector<double> out(n);
    // The address of y with stride 0 makes all 700 elements read the same double.
    GetParam().array(n, rate.data(), 2, nper.data(), 1, x.data(), 1, &y, 0, when, out.data());
    int differ = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double expected = GetParam().scalar(rate[2 * i], nper[i], x[i], y, when);
      // Comparing bytes tells 0 from -0 and lets equal NaNs match, neither of which == would do.
      // The count goes up only on a mismatch, because && stops before it otherwise, and at most
      // five are reported for each value of when.
      if (std::memcmp(&expected, &out[i], sizeof expected) != 0 && ++differ <= 5) {
        ADD_FAILURE() << "element " << i << " when " << when << ": " << out[i] << " != " << expected;
      }
    }
  }
}

// These names consist of letters alone, so they can serve directly as test names.
INSTANTIATE_TEST_SUITE_P(Forms, ArrayFormBits,
                         testing::Values(Pair{"fv", zf_fv_array, zf_fv}, Pair{"pv", zf_pv_array, zf_pv},
                                         Pair{"pmt", zf_pmt_array, zf_pmt}),
                         [](const testing::TestParamInfo<Pair> &p) { return std::string(p.param.name); });

// One null input is enough to turn the whole output into NaN. The array starts out as zeros, so
// the NaNs found afterwards were written by the call.
TEST(ArrayForms, NullInputsGiveNaNs) {
  double out[3] = {0, 0, 0};
  const double one = 1;
  zf_pmt_array(3, nullptr, 0, &one, 0, &one, 0, &one, 0, kEnd, out);
  for (const double v : out) EXPECT_TRUE(std::isnan(v));
  // There is no result to compare here; the test passes if the call returns without touching the
  // null output.
  zf_pmt_array(3, &one, 0, &one, 0, &one, 0, &one, 0, kEnd, nullptr);  // nothing to write to
}

}  // namespace
