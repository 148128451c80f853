// The help banner: written, byte for byte, only for a line with no token.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>

#include <ZelkoraCalculatorFinance/command_entry.h>

namespace {

// The twenty-one pieces, in order, with nothing between them.
const char *const kBannerPieces[] = {
    "Zelkora Financial Calculator - Usage:",
    "program function_name value1 value2 [value3] [value4]\n\n",
    "Available functions:\n",
    "  pv future_value rate periods           - Present Value\n",
    "  fv present_value rate periods          - Future Value\n",
    "  pmt principal rate periods             - Payment Calculation\n",
    "  ci principal rate time periods         - Compound Interest\n",
    "  si principal rate time                 - Simple Interest\n",
    "  mortgage principal annual_rate years   - Mortgage Payment\n",
    "  eff_rate nominal_rate periods          - Effective Rate\n",
    "  annuity_pv payment rate periods        - Annuity Present Value\n",
    "  annuity_fv payment rate periods        - Annuity Future Value\n",
    "  loan_balance principal rate periods payments_made - Loan Balance\n",
    "  depreciation_sl cost salvage life      - Straight Line Depreciation\n",
    "  depreciation_db cost rate year         - Declining Balance Depreciation\n",
    "  break_even fixed_costs price variable  - Break Even Analysis\n",
    "  roe net_income equity                  - Return on Equity\n",
    "  roi gain cost                          - Return on Investment\n",
    "  debt_equity total_debt total_equity    - Debt to Equity Ratio\n",
    "  bond_price face_value coupon_rate market_rate periods - Bond Price\n",
    "\nExample: program pv 1000 0.05 10\n",
};

std::string expected_banner() {
  std::string banner;
  for (const char *piece : kBannerPieces) {
    banner += piece;
  }
  return banner;
}

struct Printed {
  std::wstring reply;
  std::string output;
};

Printed call_capturing_stdout(const wchar_t *line) {
  ::testing::internal::CaptureStdout();
  const wchar_t *reply = CalcFinance(line);
  std::string output = ::testing::internal::GetCapturedStdout();
  return {reply, output};
}

class BannerLine : public ::testing::TestWithParam<const wchar_t *> {};

TEST_P(BannerLine, PrintsTheBannerAndAnswersError) {
  const Printed printed = call_capturing_stdout(GetParam());
  EXPECT_EQ(printed.output, expected_banner());
  EXPECT_EQ(printed.reply, L"ERROR!");
}

INSTANTIATE_TEST_SUITE_P(NoToken, BannerLine, ::testing::Values(L"", L" ", L"\t\n \n\t", L"\n"));

class QuietLine : public ::testing::TestWithParam<const wchar_t *> {};

TEST_P(QuietLine, PrintsNothing) {
  EXPECT_EQ(call_capturing_stdout(GetParam()).output, "");
}

INSTANTIATE_TEST_SUITE_P(WithToken, QuietLine,
                         ::testing::Values(L"pv 1000 0.05 10", L"pv 1000", L"nope", L"\r",
                                           L"                                                                                "));

// Two threads printing at once: each banner comes out whole, one after the other.
TEST(Banner, TwoThreadsAtOnceEachPrintAWholeBanner) {
  ::testing::internal::CaptureStdout();
  std::latch start(2);
  std::wstring replies[2];
  std::thread first([&] {
    start.arrive_and_wait();
    replies[0] = CalcFinance(L"");
  });
  std::thread second([&] {
    start.arrive_and_wait();
    replies[1] = CalcFinance(L" ");
  });
  first.join();
  second.join();
  const std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(output, expected_banner() + expected_banner());
  EXPECT_EQ(replies[0], L"ERROR!");
  EXPECT_EQ(replies[1], L"ERROR!");
}

}  // namespace
