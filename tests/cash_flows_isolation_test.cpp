// The solvers' certified isolation alone, without the fast path that most
// often answers first (Newton's steps proven at midpoints) and so would hide
// a root the isolation loses. Expected roots are the doubles nearest the
// exact ones, each checked with mpmath (f's sign at the midpoints around
// them, at 3,000 bits).
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <vector>

#include "cash_flows.hpp"

namespace {

using zelkora::finance::Solved;

struct Case {
  const char *what;
  std::vector<double> values;
  std::vector<long long> days;
  double guess;
  double expected;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.what; }

class Isolation : public testing::TestWithParam<Case> {};

TEST_P(Isolation, FindsTheRootNearestTheGuess) {
  const Case &c = GetParam();
  double r = 0.0;
  ASSERT_EQ(zelkora::finance::xirr_by_isolation(c.values.data(), c.days.data(), c.values.size(), c.guess, &r),
            Solved::kOk);
  EXPECT_EQ(r, c.expected);
  double fast = 0.0;
  ASSERT_EQ(zelkora::finance::xirr(c.values.data(), c.days.data(), c.values.size(), c.guess, &fast), Solved::kOk);
  EXPECT_EQ(fast, c.expected);
}

// Two flows of 2.1e9 that nearly cancel, 1.7 years apart, among small ones
// of both signs: a root near 0.00019 and one near -0.791. The bound on f''
// over the first piece (1 + r from 1 to 2^1000) lost the large term, whose
// t^(e - 2) h^2 was formed as t^e (h / t)^2 and t^e underflowed at
// t = 2^-1000: that piece was ruled out and the root near 0.00019 lost.
const std::vector<double> kNearlyCancelling = {2129367523.250519, -74588.0,  -46957.0, -2129901712.5691366,
                                               -20528.0,          -95481.63, 6282.98,  26036.84,
                                               -9727.42,          -6929.1,   -39593.0, 60635.0,
                                               -18165.0,          64623.03};
const std::vector<long long> kNearlyCancellingDays = {196213, 196578, 196700, 196832, 197120, 197220, 197302,
                                                      197572, 197937, 198242, 198463, 198697, 198972, 199245};

INSTANTIATE_TEST_SUITE_P(CashFlows, Isolation,
                         testing::Values(Case{"near cancelling, guess 0.1", kNearlyCancelling, kNearlyCancellingDays,
                                              0.1, 0.00019068949913724953},
                                         Case{"near cancelling, guess -0.39", kNearlyCancelling, kNearlyCancellingDays,
                                              -0.39, 0.00019068949913724953},
                                         Case{"near cancelling, guess -0.4", kNearlyCancelling, kNearlyCancellingDays,
                                              -0.4, -0.79108148457384908},
                                         // Whole years: the polynomial, roots 0, 1 and 2.
                                         Case{"whole years", {1, -6, 11, -6}, {0, 365, 730, 1095}, 0.9, 1.0}));

}  // namespace
