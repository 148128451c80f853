// zf_amortization_schedule: a literal cents schedule, the cents rules as
// properties over a table of loans, the exact schedule against ipmt and
// ppmt, and the statuses.
#include <ZelkoraCalculatorFinance/numbers.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "ulps.hpp"

namespace {

using zelkora::test::ulps_apart;

struct Schedule {
  std::vector<double> payment, interest, principal, balance;
  zf_status status;
};

Schedule schedule(double rate, std::size_t nper, double pv, int when, int cents) {
  Schedule s{std::vector<double>(nper), std::vector<double>(nper), std::vector<double>(nper), std::vector<double>(nper),
             ZF_OK};
  s.status = zf_amortization_schedule(rate, nper, pv, when, cents, s.payment.data(), s.interest.data(),
                                      s.principal.data(), s.balance.data());
  return s;
}

// The whole number of cents nearest to v.
std::int64_t cents_of(double v) { return static_cast<std::int64_t>(std::round(v * 100.0)); }

// Whether v is the double nearest to a whole number of cents.
bool is_whole_cents(double v) { return static_cast<double>(cents_of(v)) / 100.0 == v; }

// 1000 at 1% a period over three periods: pmt = -340.0221..., so -340.02;
// interest -10.00, then -6.6998 (-6.70), then -3.3666 (-3.37); the last
// payment takes the 336.66 still owed.
TEST(CentsSchedule, ThreePeriodLoanByHand) {
  const Schedule s = schedule(0.01, 3, 1000, ZF_WHEN_END, 1);
  ASSERT_EQ(s.status, ZF_OK);
  const double expected[3][4] = {
      {-340.02, -10.00, -330.02, 669.98}, {-340.02, -6.70, -333.32, 336.66}, {-340.03, -3.37, -336.66, 0.00}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(s.payment[k], expected[k][0]) << k;
    EXPECT_EQ(s.interest[k], expected[k][1]) << k;
    EXPECT_EQ(s.principal[k], expected[k][2]) << k;
    EXPECT_EQ(s.balance[k], expected[k][3]) << k;
  }
}

// Half a cent of interest rounds away from zero: 1 cent at 50% accrues half
// a cent, charged as a whole one.
TEST(CentsSchedule, HalfCentRoundsAwayFromZero) {
  const Schedule s = schedule(0.5, 2, 0.01, ZF_WHEN_END, 1);
  ASSERT_EQ(s.status, ZF_OK);
  EXPECT_EQ(s.interest[0], -0.01);
}

struct Loan {
  double rate;
  std::size_t nper;
  double pv;
  int when;
};

void PrintTo(const Loan &l, std::ostream *os) {
  *os << l.rate << " x " << l.nper << " on " << l.pv << (l.when == ZF_WHEN_BEGIN ? " begin" : " end");
}

class ScheduleOf : public testing::TestWithParam<Loan> {};

// Every value a whole number of cents; the same payment each period but the
// last; principal = payment - interest; the balance ends at exactly 0 and
// the principal adds up to the loan.
TEST_P(ScheduleOf, CentsAddUp) {
  const Loan &l = GetParam();
  const Schedule s = schedule(l.rate, l.nper, l.pv, l.when, 1);
  ASSERT_EQ(s.status, ZF_OK);
  const double each = std::round(zf_pmt(l.rate, static_cast<double>(l.nper), l.pv, 0, l.when) * 100.0) / 100.0;
  std::int64_t repaid = 0;
  std::int64_t owed = cents_of(l.pv);
  for (std::size_t k = 0; k < l.nper; ++k) {
    for (const double v : {s.payment[k], s.interest[k], s.principal[k], s.balance[k]}) {
      ASSERT_TRUE(is_whole_cents(v)) << "period " << k + 1 << ": " << v;
    }
    const std::int64_t q = cents_of(s.principal[k]);
    EXPECT_EQ(cents_of(s.payment[k]), cents_of(s.interest[k]) + q) << k;
    owed += q;
    EXPECT_EQ(cents_of(s.balance[k]), owed) << k;
    repaid += q;
    if (k + 1 < l.nper) {
      EXPECT_EQ(s.payment[k], each) << k;
    }
  }
  EXPECT_EQ(s.balance[l.nper - 1], 0.0);
  EXPECT_EQ(repaid, -cents_of(l.pv));
}

// The exact schedule is pmt, ipmt and ppmt period by period, and its balance
// ends within rounding of 0.
TEST_P(ScheduleOf, ExactIsIpmtAndPpmt) {
  const Loan &l = GetParam();
  const Schedule s = schedule(l.rate, l.nper, l.pv, l.when, 0);
  ASSERT_EQ(s.status, ZF_OK);
  const double n = static_cast<double>(l.nper);
  for (std::size_t k = 0; k < l.nper; ++k) {
    const double per = static_cast<double>(k + 1);
    EXPECT_EQ(s.payment[k], zf_pmt(l.rate, n, l.pv, 0, l.when));
    const double i = zf_ipmt(l.rate, per, n, l.pv, 0, l.when);
    const double p = zf_ppmt(l.rate, per, n, l.pv, 0, l.when);
    EXPECT_TRUE(ulps_apart(s.interest[k], i) <= 4 || std::fabs(s.interest[k] - i) < 1e-12 * std::fabs(l.pv))
        << "period " << per << ": " << s.interest[k] << " != " << i;
    EXPECT_TRUE(ulps_apart(s.principal[k], p) <= 4 || std::fabs(s.principal[k] - p) < 1e-12 * std::fabs(l.pv))
        << "period " << per << ": " << s.principal[k] << " != " << p;
  }
  EXPECT_LT(std::fabs(s.balance[l.nper - 1]), 1e-12 * std::fabs(l.pv));
}

INSTANTIATE_TEST_SUITE_P(
    Loans, ScheduleOf,
    testing::Values(Loan{0.05 / 12, 360, 200000, ZF_WHEN_END}, Loan{0.05 / 12, 360, 200000, ZF_WHEN_BEGIN},
                    Loan{0.0824 / 12, 12, 2500, ZF_WHEN_END}, Loan{0.0, 7, 1000, ZF_WHEN_END},
                    Loan{0.25, 40, 123456.78, ZF_WHEN_END}, Loan{-0.02, 24, 5000.05, ZF_WHEN_BEGIN},
                    Loan{0.003, 1000, 987654321.09, ZF_WHEN_END}, Loan{0.01, 1, 99.99, ZF_WHEN_END}));

TEST(Schedule, Statuses) {
  double row[4];
  EXPECT_EQ(zf_amortization_schedule(0.01, 0, 1000, ZF_WHEN_END, 1, row, row, row, row), ZF_TOO_FEW_FLOWS);
  EXPECT_EQ(zf_amortization_schedule(0.01, ZF_MAX_FLOWS + 1, 1000, ZF_WHEN_END, 1, nullptr, nullptr, nullptr, nullptr),
            ZF_BAD_ARGUMENT);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Schedule bad_when = schedule(0.01, 4, 1000, 2, 1);
  EXPECT_EQ(bad_when.status, ZF_BAD_ARGUMENT);
  EXPECT_TRUE(std::isnan(bad_when.balance[3]));
  EXPECT_EQ(schedule(nan, 4, 1000, ZF_WHEN_END, 0).status, ZF_NOT_FINITE);
  EXPECT_EQ(schedule(0.01, 4, inf, ZF_WHEN_END, 1).status, ZF_NOT_FINITE);
  // 2^53 cents and more cannot all be whole cents in a double.
  const Schedule huge = schedule(0.01, 4, 1e14, ZF_WHEN_END, 1);
  EXPECT_EQ(huge.status, ZF_BAD_ARGUMENT);
  EXPECT_TRUE(std::isnan(huge.payment[0]));
  EXPECT_EQ(schedule(0.01, 4, 1e14, ZF_WHEN_END, 0).status, ZF_OK);
  // Any array may be left out.
  EXPECT_EQ(zf_amortization_schedule(0.01, 3, 1000, ZF_WHEN_END, 1, nullptr, nullptr, nullptr, row), ZF_OK);
  EXPECT_EQ(row[2], 0.0);
}

}  // namespace
