// The cash-flow functions and the solvers through the typed library's C
// interface. Expected values are the documented examples of numpy-financial
// and of spreadsheets' help pages, each checked with mpmath at 50 digits: a
// solver's expected value is the double nearest the exact root.
#include <ZelkoraCalculatorFinance/numbers.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// How many doubles apart a and b are.
std::int64_t ulps_between(double a, double b) {
  // Read as integers, the bits of positive doubles rise with the value, while those of negative
  // doubles fall. Subtracting the latter from the least integer puts both on one line: -0.0, whose
  // bits are that least integer, maps to 0 like +0.0, and the negative double nearest zero maps to
  // -1. The difference of two such integers then counts the doubles between them, across zero as
  // well.
  auto ordered = [](double x) {
    std::int64_t i = 0;
    std::memcpy(&i, &x, sizeof i);
    return i < 0 ? std::numeric_limits<std::int64_t>::min() - i : i;
  };
  const std::int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

// Day numbers of the spreadsheets' XNPV / XIRR example: 2008-01-01,
// 2008-03-01, 2008-10-30, 2009-02-15, 2009-04-01.
const std::vector<double> kDatedFlows = {-10000, 2750, 4250, 3250, 2750};
// Matched to kDatedFlows by index. Counted from the first day, the flows fall on days 0, 60, 303,
// 411 and 456; the 60 is 31 + 29, 2008 being a leap year.
const std::vector<long long> kDays = {39448, 39508, 39751, 39859, 39904};

// One row of kExamples. compute is a plain function pointer, so a row's lambda may capture
// nothing: it holds its flows itself or reads the constants above.
struct Example {
  const char *what;
  double (*compute)();
  double expected;
  int ulps;  // allowed distance from expected
};

// Takes the flows by value so that a row can pass a braced list. The check is an EXPECT because
// gtest's ASSERT macros return without a value and need a void function; after a failure the
// caller still gets r and compares it too.
double irr_of(std::vector<double> flows) {
  double r = 0.0;
  EXPECT_EQ(zf_irr(flows.data(), flows.size(), &r), ZF_OK);
  return r;
}
// The signs follow the cash: pv at the start, pmt in each of nper periods and fv at the end must
// balance out. With pmt 0, pv -3500 and fv 10000 over 10 periods, the rate is (10000 /
// 3500)^(1/10) - 1, about 0.1107.
double rate_of(double nper, double pmt, double pv, double fv, int when, double guess) {
  double r = 0.0;
  EXPECT_EQ(zf_rate(nper, pmt, pv, fv, when, guess, &r), ZF_OK);
  return r;
}
double xirr_of(const std::vector<double> &flows, const std::vector<long long> &days, double guess) {
  double r = 0.0;
  EXPECT_EQ(zf_xirr(flows.data(), days.data(), flows.size(), guess, &r), ZF_OK);
  return r;
}

const Example kExamples[] = {
    // numpy-financial's documentation
    {"npv(0.08, [-40000, 5000, 8000, 12000, 30000])",
     [] {
       const double v[] = {-40000, 5000, 8000, 12000, 30000};
       return zf_npv(0.08, v, 5);
     },
     3065.222668179534, 0},
    {"irr([-100, 39, 59, 55, 20])",
     [] {
       return irr_of({-100, 39, 59, 55, 20});
     },
     0.2809484211599611, 0},
    {"irr([-100, 0, 0, 74])",
     [] {
       return irr_of({-100, 0, 0, 74});
     },
     -0.09549583034897252, 0},
    {"irr([-100, 100, 0, -7])",
     [] {
       return irr_of({-100, 100, 0, -7});
     },
     -0.08329966618493269, 0},
    {"irr([-100, 100, 0, 7])",
     [] {
       return irr_of({-100, 100, 0, 7});
     },
     0.06205848562992946, 0},
    {"irr([-5, 10.5, 1, -8, 1])",
     [] {
       return irr_of({-5, 10.5, 1, -8, 1});
     },
     0.08859833852775535, 0},
    {"mirr([-4500, -800, 800, 800, 600, 600, 800, 800, 700, 3000], 0.08, 0.055)",
     [] {
       const double v[] = {-4500, -800, 800, 800, 600, 600, 800, 800, 700, 3000};
       return zf_mirr(v, 10, 0.08, 0.055);
     },
     0.06659717503155355, 16},  // (1 + mirr) / mirr amplifies the power's rounding
    {"rate(10, 0, -3500, 10000)", [] { return rate_of(10, 0, -3500, 10000, ZF_WHEN_END, 0.1); }, 0.11069085371075281,
     0},
    // spreadsheets' help pages
    {"IRR(-70000, 12000, 15000, 18000, 21000, 26000)",
     [] {
       return irr_of({-70000, 12000, 15000, 18000, 21000, 26000});
     },
     0.08663094803653161, 0},
    {"IRR(-70000, 12000, 15000, 18000, 21000)",
     [] {
       return irr_of({-70000, 12000, 15000, 18000, 21000});
     },
     -0.021244848273410992, 0},
    {"IRR(-70000, 12000, 15000)",
     [] {
       return irr_of({-70000, 12000, 15000});
     },
     -0.44350694133474056, 0},
    {"MIRR(-120000, 39000, 30000, 21000, 37000, 46000; 10%, 12%)",
     [] {
       const double v[] = {-120000, 39000, 30000, 21000, 37000, 46000};
       return zf_mirr(v, 6, 0.10, 0.12);
     },
     0.12609413036590514, 16},
    {"RATE(48, -200, 8000)", [] { return rate_of(48, -200, 8000, 0, ZF_WHEN_END, 0.1); }, 0.007701472488202044, 0},
    {"XNPV(0.09, ...)", [] { return zf_xnpv(0.09, kDatedFlows.data(), kDays.data(), 5); }, 2086.6476020315367, 0},
    {"XIRR(...)", [] { return xirr_of(kDatedFlows, kDays, 0.1); }, 0.37336253351883153, 0},
    // payments at the beginning of each period
    {"rate(12, -100, 1000, 0, begin)", [] { return rate_of(12, -100, 1000, 0, ZF_WHEN_BEGIN, 0.1); },
     0.03503153036227694, 0},
    // Two flows of one day that cancel exactly, among flows of three sign
    // changes (once minutes): the roots nearest each guess (mpmath).
    {"xirr, +1e7 and -1e7 on one day, guess 0.1",
     [] {
       return xirr_of({1000, -1e7, 1e7, -3000, 2100}, {0, 200, 200, 300, 700}, 0.1);
     },
     0.07605803971573019, 0},
    {"xirr, the same out of order, guess 3",
     [] {
       return xirr_of({1000, -1e7, -3000, 1e7, 2100}, {0, 200, 300, 200, 700}, 3.0);
     },
     1.774997424794566, 0},
    // Flows 2^1520 apart, two sign changes (once refused as a bad argument;
    // found by the fuzzer): roots near 8.2e90 and 5.9e124 (mpmath).
    {"xirr, flows 1.5e-284, -4.7e-10, 5.6e173",
     [] {
       return xirr_of({1.5130759738508362e-284, -4.7077763909442286e-10, 5.5649293340912647e+173},
                      {56337, 57140, 57875}, 0.1);
     },
     8.196450985734484e+90, 0},
    {"xirr, the same, guess 1e125",
     [] {
       return xirr_of({1.5130759738508362e-284, -4.7077763909442286e-10, 5.5649293340912647e+173},
                      {56337, 57140, 57875}, 1e125);
     },
     5.882000289903956e+124, 0},
};

class DocumentedExample : public testing::TestWithParam<Example> {};

TEST_P(DocumentedExample, IsWithinItsUlpsOfTheExactValue) {
  const Example &e = GetParam();
  const double got = e.compute();
  EXPECT_LE(ulps_between(got, e.expected), e.ulps) << e.what << " = " << got << ", expected " << e.expected;
}

INSTANTIATE_TEST_SUITE_P(CashFlows, DocumentedExample, testing::ValuesIn(kExamples));

// ---- Statuses ----------------------------------------------------------------

struct StatusCase {
  const char *what;
  zf_status (*call)(double *result);
  zf_status expected;
};

// Hands the status back unchecked, unlike irr_of, because here a failure is the expected answer.
zf_status irr_status(std::vector<double> v, double *r) { return zf_irr(v.data(), v.size(), r); }

const StatusCase kStatuses[] = {
    {"irr of one flow", [](double *r) { return irr_status({-1}, r); }, ZF_TOO_FEW_FLOWS},
    {"irr of no flows", [](double *r) { return zf_irr(nullptr, 0, r); }, ZF_TOO_FEW_FLOWS},
    {"irr, all positive",
     [](double *r) {
       return irr_status({1, 2, 0, 3}, r);
     },
     ZF_ONE_SIGN},
    {"irr, all zero",
     [](double *r) {
       return irr_status({0, 0, 0}, r);
     },
     ZF_ONE_SIGN},
    {"irr with a NaN",
     [](double *r) {
       return irr_status({-1, kNaN, 2}, r);
     },
     ZF_NOT_FINITE},
    {"irr with an infinity",
     [](double *r) {
       return irr_status({-1, kInf, 2}, r);
     },
     ZF_NOT_FINITE},
    {"irr of 1 - x + x^2",
     [](double *r) {
       return irr_status({1, -1, 1}, r);
     },
     ZF_NO_ROOT},
    // f(1e162) is 4.9e-88 against terms of that size, but every term
    // underflows once the flows are scaled to the largest: no root (exact
    // rationals: 1.6e-209^2 < 4 (1.3e-309) (1.7e237), the rest positive).
    {"irr, flows 2^1800 apart, underflowing terms",
     [](double *r) {
       return irr_status({1.3439783848864774e-309, -1.5650079289344777e-209, 1.732063998016455e+237, 790738944,
                          2.0433138023495106e-291},
                         r);
     },
     ZF_NO_ROOT},
    {"irr, null flows", [](double *r) { return zf_irr(nullptr, 3, r); }, ZF_BAD_ARGUMENT},
    {"irr, too many flows",
     [](double *r) {
       const double v[] = {-1, 2};
       return zf_irr(v, ZF_MAX_FLOWS + 1, r);
     },
     ZF_BAD_ARGUMENT},
    {"rate, when 2", [](double *r) { return zf_rate(10, -1, 5, 0, 2, 0.1, r); }, ZF_BAD_ARGUMENT},
    {"rate, nper -2.5", [](double *r) { return zf_rate(-2.5, -1, 5, 0, 0, 0.1, r); }, ZF_TOO_FEW_FLOWS},
    {"rate, nper 0", [](double *r) { return zf_rate(0, -1, 5, 0, 0, 0.1, r); }, ZF_TOO_FEW_FLOWS},
    {"rate, all of one sign", [](double *r) { return zf_rate(10, 1, 5, 3, 0, 0.1, r); }, ZF_ONE_SIGN},
    {"rate, NaN pmt", [](double *r) { return zf_rate(10, kNaN, 5, 0, 0, 0.1, r); }, ZF_NOT_FINITE},
    {"rate, no root", [](double *r) { return zf_rate(2, -1, 1, 2, 0, 0.1, r); }, ZF_NO_ROOT},
    {"xirr, a day before the first",
     [](double *r) {
       const double v[] = {-1, 2};
       const long long d[] = {10, 9};
       return zf_xirr(v, d, 2, 0.1, r);
     },
     ZF_DATES_OUT_OF_ORDER},
    {"xirr, a day 10^9 + 1 after the first",
     [](double *r) {
       const double v[] = {-1, 2};
       const long long d[] = {0, 1000000001};
       return zf_xirr(v, d, 2, 0.1, r);
     },
     ZF_BAD_ARGUMENT},
    {"xirr, null days", [](double *r) { return zf_xirr(kDatedFlows.data(), nullptr, 5, 0.1, r); }, ZF_BAD_ARGUMENT},
    {"xirr, NaN guess", [](double *r) { return zf_xirr(kDatedFlows.data(), kDays.data(), 5, kNaN, r); }, ZF_NOT_FINITE},
    {"xirr, one sign",
     [](double *r) {
       const double v[] = {1, 2};
       const long long d[] = {0, 5};
       return zf_xirr(v, d, 2, 0.1, r);
     },
     ZF_ONE_SIGN},
    {"xirr, no root",
     [](double *r) {
       const double v[] = {1, -1, 1};
       const long long d[] = {0, 365, 730};
       return zf_xirr(v, d, 3, 0.1, r);
     },
     ZF_NO_ROOT},
    // Found by the fuzzer: every flow on one day, summing to zero, ran for
    // minutes (every rate a root).
    {"xirr, every flow on one day",
     [](double *r) {
       const double v[] = {100, -600, 1100, -600};
       const long long d[] = {100, 100, 100, 100};
       return zf_xirr(v, d, 4, 0.1, r);
     },
     ZF_NO_ROOT},
};

class Status : public testing::TestWithParam<StatusCase> {};

// r starts at 0, so a NaN afterwards shows that the failing call itself wrote the result.
TEST_P(Status, IsReportedWithANaNResult) {
  const StatusCase &c = GetParam();
  double r = 0.0;
  EXPECT_EQ(c.call(&r), c.expected) << c.what;
  EXPECT_TRUE(std::isnan(r)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(CashFlows, Status, testing::ValuesIn(kStatuses));

TEST(CashFlows, StatusTextsAreDistinct) {
  std::vector<std::string> seen;
  // Relies on the status values being consecutive, with ZF_TOO_SMALL the last; a status added
  // after it needs a new upper bound here to be covered.
  for (int s = ZF_OK; s <= ZF_TOO_SMALL; ++s) {
    const std::string text = zf_status_text(static_cast<zf_status>(s));
    EXPECT_FALSE(text.empty());
    for (const auto &t : seen) EXPECT_NE(text, t);
    seen.push_back(text);
  }
  EXPECT_STREQ(zf_status_text(ZF_NO_ROOT), "no root");
}

// npv is the double nearest the exact sum (Python's fractions: the exact
// rational sum, rounded by float()), however its terms cancel, in the
// subnormal range too, and +-inf only where the exact sum overflows.
struct NpvCase {
  const char *what;
  double rate;
  std::vector<double> flows;
  double expected;
};

const NpvCase kNpv[] = {
    {"no flows", 0.1, {}, 0.0},
    {"1 - 1.1 / 1.1, the rounding of 1.1 left", 0.1, {1, -1.1}, -7.569702440626067e-17},
    {"terms of 1e20 that cancel", 0.05, {-1e20, 1.05e20, 3.0}, -261.6177269515679},
    {"a tiny rate", 1e-300, {-1, 1}, -1e-300},
    {"subnormal", -0.5, {1e-310, 1e-310}, 3e-310},
    {"the least subnormal, rounded", 3.0, {5e-324, 5e-324}, 5e-324},
    {"1e308 - 1e308 + 1e-300", 0.0, {1e308, -1e308, 1e-300}, 1e-300},
    {"an annuity",
     0.07,
     {-1000, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
     59.40142455161605},
    {"overflow", 0.0, {1e308, 1e308}, kInf},
    {"negative overflow", -0.5, {0, -1e308}, -kInf},
};

class Npv : public testing::TestWithParam<NpvCase> {};

TEST_P(Npv, IsTheDoubleNearestTheExactSum) {
  const NpvCase &c = GetParam();
  EXPECT_EQ(zf_npv(c.rate, c.flows.data(), c.flows.size()), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(CashFlows, Npv, testing::ValuesIn(kNpv));

TEST(CashFlows, ClosedFormsAnswerNaNForBadArguments) {
  const double v[] = {1, -2};
  const long long late[] = {5, 4};
  EXPECT_TRUE(std::isnan(zf_npv(0.1, nullptr, 2)));
  EXPECT_TRUE(std::isnan(zf_npv(0.1, v, ZF_MAX_FLOWS + 1)));
  EXPECT_TRUE(std::isnan(zf_mirr(v, 0, 0.1, 0.1)));
  EXPECT_TRUE(std::isnan(zf_mirr(v, 1, 0.1, 0.1)));  // one sign
  EXPECT_TRUE(std::isnan(zf_xnpv(0.1, v, late, 2)));
  EXPECT_TRUE(std::isnan(zf_xnpv(0.1, v, nullptr, 2)));
}

// ---- Several roots -------------------------------------------------------

struct RootsCase {
  const char *what;
  std::vector<double> flows;
  // In increasing order of rate, a repeated root listed once. The flows are coefficients in x = 1
  // / (1 + r), so the factor 2x - 1 gives x = 1/2 and r = 1, and a larger x means a smaller rate.
  std::vector<double> roots;  // every root, exactly (each is a double)
  double irr;                 // the one nearest zero
  // How many doubles off a root may be (0: the double nearest it).
  std::int64_t ulps = 1;
};

const RootsCase kRoots[] = {
    {"-(x - 1)(2x - 1)", {-1, 3, -2}, {0.0, 1.0}, 0.0},
    {"-(x - 1)(2x - 1)(3x - 1)", {1, -6, 11, -6}, {0.0, 1.0, 2.0}, 0.0},
    {"(1 - x)^2: npv touches zero at 0", {1, -2, 1}, {0.0}, 0.0},
    {"(1 - 2x)^2: touches zero at 1", {1, -4, 4}, {1.0}, 1.0, 0},
    {"(1 - 2x)^3: a triple root at 1", {1, -6, 12, -8}, {1.0}, 1.0, 0},
    {"(1 - 2x)(1 - (2 + 2^-20)x): two roots 2^-20 apart", {1, -(4 + 0x1p-20), 4 + 0x1p-19}, {1.0, 1.0 + 0x1p-20}, 1.0},
    {"(1 - x / 2)(1 - 2x): a negative and a positive root", {1, -2.5, 1}, {-0.5, 1.0}, -0.5},
    // Once short of roots or off by ulps; the expected doubles are the
    // nearest to the exact roots, by exact rational arithmetic (Sturm
    // sequences in tests/numbers_reference/solvers_nearest.py).
    {"six roots 1.4 .. 2.0, npv(2.0) exactly 0",
     {1e6, -1.64e7, 1.1195e8, -4.0714e8, 8.319924e8, -9.0577296e8, 4.1041728e8},
     {1.4, 1.6, 1.7, 1.8, 1.9, 2.0},
     1.4,
     0},
    {"(1 - 1.5x)^2: the double root 0.5 exactly", {1, -3, 2.25}, {0.5}, 0.5, 0},
    {"roots 0 and 2^-50", {1, -(2 + 0x1p-50), 1 + 0x1p-50}, {0.0, 0x1p-50}, 0.0, 0},
    {"a root below 2^-52: (1 + 2^-52)^(1/10) - 1",
     {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 + 0x1p-52},
     {2.2204460492503129e-17},
     2.2204460492503129e-17,
     0},
    {"1 + r = 1e-30: the nearest double is -1", {-1, 1e-30}, {-1.0}, -1.0, 0},
    {"1 + r = 1.3 2^-53: the least double above -1", {-1, 1.3 * 0x1p-53}, {-1.0 + 0x1p-53}, -1.0 + 0x1p-53, 0},
    {"flows 2^1050 apart, a subnormal one", {-3000, 1.3e-313}, {-1.0}, -1.0, 0},
    {"flows 1e300 apart, a root at 1e150", {-1e-150, 0, 1e150}, {9.9999999999999998e+149}, 9.9999999999999998e+149, 0},
    {"leading and trailing zeros", {0, 0, -1, 3, -2, 0}, {0.0, 1.0}, 0.0},
};

class SeveralRoots : public testing::TestWithParam<RootsCase> {};

TEST_P(SeveralRoots, AreAllListedInIncreasingOrder) {
  const RootsCase &c = GetParam();
  double roots[8];
  // A value no row expects, so a call that left count alone would fail the check below.
  size_t count = 99;
  ASSERT_EQ(zf_irr_all(c.flows.data(), c.flows.size(), roots, 8, &count), ZF_OK) << c.what;
  // Must stop the test on a mismatch: the loop indexes both arrays up to count.
  ASSERT_EQ(count, c.roots.size()) << c.what;
  for (size_t i = 0; i < count; ++i) {
    EXPECT_LE(ulps_between(roots[i], c.roots[i]), c.ulps) << c.what << " root " << i;
  }
  double r = 0.0;
  ASSERT_EQ(zf_irr(c.flows.data(), c.flows.size(), &r), ZF_OK) << c.what;
  EXPECT_LE(ulps_between(r, c.irr), c.ulps) << c.what;
}

INSTANTIATE_TEST_SUITE_P(CashFlows, SeveralRoots, testing::ValuesIn(kRoots));

// Rates the closed form gives for any positive nper, each the double
// nearest the exact root (mpmath at 3,000 bits: the exact function changes
// sign between the midpoints around it).
struct RateCase {
  double nper, pmt, pv, fv;
  int when;
  double expected;
};

const RateCase kRates[] = {
    {10.5, -100, 1000, 0, ZF_WHEN_END, 0.008579616135586571},
    {360.25, -1000, 150000, 0, ZF_WHEN_BEGIN, 0.0059006339826475221},
    {3.6e6, -1, 1e5, 0, ZF_WHEN_END, 9.9999999999999974e-06},
    {1e15, -1, 1e14, 0, ZF_WHEN_END, 9.9995457944465357e-15},
    {10, -100, 1000, 1e-300, ZF_WHEN_END, -1.8181818181818182e-304},  // a tiny fv, once refused
    // Amounts 2^1049 apart, a root where pv (1 + r)^nper is subnormal (once
    // 1.8 s a call; exact rationals, Sturm sequences).
    {63, 1.66e-316, -0.503, 0, ZF_WHEN_BEGIN, -0.99999184189269},
    {30, 1.66e-316, -0.503, 0, ZF_WHEN_END, -0.9999999999695245},
    {2, 1.66e-316, -0.503, 0, ZF_WHEN_BEGIN, -1.0},  // 1 + r = 3.3e-316 (once "no root")
};

class Rate : public testing::TestWithParam<RateCase> {};

TEST_P(Rate, IsTheNearestDoubleForAnyPositiveNper) {
  const RateCase &c = GetParam();
  EXPECT_EQ(rate_of(c.nper, c.pmt, c.pv, c.fv, c.when, 0.1), c.expected) << c.nper;
}

INSTANTIATE_TEST_SUITE_P(CashFlows, Rate, testing::ValuesIn(kRates));

TEST(CashFlows, XirrOnWholeYearsFindsEveryRoot) {
  // The six roots of the polynomial case a year apart: the guess picks one.
  const std::vector<double> v = {1e6, -1.64e7, 1.1195e8, -4.0714e8, 8.319924e8, -9.0577296e8, 4.1041728e8};
  const std::vector<long long> years = {0, 365, 730, 1095, 1460, 1825, 2190};
  EXPECT_EQ(xirr_of(v, years, 2.0), 2.0);
  EXPECT_EQ(xirr_of(v, years, 1.88), 1.9);
  EXPECT_EQ(xirr_of(v, years, 1.0), 1.4);
}

// The flows have the roots 0, 1 and 2, one more than fits. The least ones are still stored, and
// count tells how many were stored, not how many exist; with no room, a null array is accepted and
// count is 0.
TEST(CashFlows, IrrAllSaysWhenTheArrayIsTooSmall) {
  const double v[] = {1, -6, 11, -6};
  double roots[2] = {kNaN, kNaN};
  size_t count = 0;
  EXPECT_EQ(zf_irr_all(v, 4, roots, 2, &count), ZF_TOO_SMALL);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(roots[0], 0.0);
  EXPECT_EQ(roots[1], 1.0);
  EXPECT_EQ(zf_irr_all(v, 4, nullptr, 0, &count), ZF_TOO_SMALL);
  EXPECT_EQ(count, 0u);
  const double none[] = {1, -1, 1};
  EXPECT_EQ(zf_irr_all(none, 3, roots, 2, &count), ZF_NO_ROOT);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(zf_irr_all(v, 4, roots, 2, nullptr), ZF_BAD_ARGUMENT);
}

TEST(CashFlows, RateAndXirrTakeTheRootNearestTheGuess) {
  // rate: the flows 1, -2.5, 1.5 (pv 1, pmt -2.5, fv 4): roots 0 and 0.5.
  EXPECT_EQ(rate_of(2, -2.5, 1, 4, ZF_WHEN_END, 0.1), 0.0);
  EXPECT_EQ(rate_of(2, -2.5, 1, 4, ZF_WHEN_END, 0.4), 0.5);
  // xirr on whole years is irr: the same roots 0, 1 and 2.
  const std::vector<double> v = {1, -6, 11, -6};
  const std::vector<long long> years = {0, 365, 730, 1095};
  EXPECT_EQ(xirr_of(v, years, -0.3), 0.0);
  EXPECT_EQ(xirr_of(v, years, 0.9), 1.0);
  EXPECT_EQ(xirr_of(v, years, 5.0), 2.0);
  // ... and days out of order or repeated change nothing.
  EXPECT_EQ(xirr_of({1, -6, 11, -4, -2, 0}, {0, 1095, 730, 365, 365, 200}, 0.9), 1.0);
  // Two flows of 2.1e9 that nearly cancel, among small ones of both signs:
  // roots near -0.791 and 0.00019 (mpmath at 3,000 bits: f changes sign
  // at the midpoints around the double below, and rises between -0.75 and
  // 0.3). The isolation alone answered -0.791 for guess 0.1.
  EXPECT_EQ(xirr_of({2129367523.250519, -74588.0, -46957.0, -2129901712.5691366, -20528.0, -95481.63, 6282.98, 26036.84,
                     -9727.42, -6929.1, -39593.0, 60635.0, -18165.0, 64623.03},
                    {196213, 196578, 196700, 196832, 197120, 197220, 197302, 197572, 197937, 198242, 198463, 198697,
                     198972, 199245},
                    0.1),
            0.00019068949913724953);
}

// ---- Ill-conditioned and large ------------------------------------------

TEST(CashFlows, IllConditionedFlowsGiveADoubleNextToTheRoot) {
  // Terms of 1e12 that cancel to a root near zero: 5.0000000000025e-13
  // (mpmath).
  const double v[] = {-1e12, 1e12 + 1.0, -0.5};
  // At rate 0 the flows add up to 1 - 0.5 = 0.5, and the sum falls by about 1e12 per unit of rate,
  // hence a root near 0.5 / 1e12. Doubles near 1e12 are 2^-13 apart, so plain double sums would
  // lose most of the root's digits.
  double r = 0.0;
  ASSERT_EQ(zf_irr(v, 3, &r), ZF_OK);
  EXPECT_LE(ulps_between(r, 5.0000000000025e-13), 1) << r;
}

TEST(CashFlows, AMillionFlowsAreSolved) {
  // A level annuity as flows is the rate equation: the same polynomial.
  std::vector<double> v(ZF_MAX_FLOWS, 1.0);
  // The one outlay; the ones after it are the payments. That is why rate gets ZF_MAX_FLOWS - 1
  // periods, with this flow as its pv.
  v[0] = -500000.0;
  double by_irr = 0.0;
  double by_rate = 0.0;
  ASSERT_EQ(zf_irr(v.data(), v.size(), &by_irr), ZF_OK);
  ASSERT_EQ(zf_rate(ZF_MAX_FLOWS - 1, 1.0, -500000.0, 0.0, ZF_WHEN_END, 0.1, &by_rate), ZF_OK);
  // Exact equality is meant: both solve one polynomial and should round to the same double.
  EXPECT_EQ(by_irr, by_rate);
  EXPECT_GT(by_irr, 0.0);
  EXPECT_LT(std::fabs(zf_npv(by_irr, v.data(), v.size())), 1e-6);
  // Dated flows cost a power each (and a double-double exp near the end):
  // a tenth as many, on consecutive days.
  const size_t n = ZF_MAX_FLOWS / 10;
  std::vector<long long> days(n);
  for (size_t i = 0; i < n; ++i) days[i] = static_cast<long long>(i);
  // Reuses v with a tenth of the outlay, in step with a tenth of the payments; passing n keeps the
  // rest of v out of the calls below.
  v[0] = -50000.0;
  double by_xirr = 0.0;
  ASSERT_EQ(zf_xirr(v.data(), days.data(), n, 0.1, &by_xirr), ZF_OK);
  EXPECT_LT(std::fabs(zf_xnpv(by_xirr, v.data(), days.data(), n)), 1e-6);
}

}  // namespace
