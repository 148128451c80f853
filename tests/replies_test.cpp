// Replies of CalcFinance to whole command lines.
#include <string>

#include "reply_check.hpp"

namespace zelkora::test {
namespace {

class Reply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Reply, MatchesExpected) { expect_reply(GetParam().line, GetParam().reply); }

// The documented worked example of every command.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, Reply,
    ::testing::Values(
        ReplyCase{L"pv 1000 0.05 10", L"Present Value: 613.91 (Value today of future cash flow)"},
        ReplyCase{L"fv 100 0.05 10", L"Future Value: 162.89 (Value at future date)"},
        ReplyCase{L"pmt 500 0.01 12", L"Payment: 44.42 (Regular payment amount)"},
        ReplyCase{L"pmt 120 0 12", L"Payment: 10.00 (Regular payment amount)"},
        ReplyCase{L"ci 100 0.05 10 12", L"Compound Interest: 164.70 (Total amount with compound interest)"},
        ReplyCase{L"si 100 0.05 10", L"Simple Interest: 150.00 (Total amount with simple interest)"},
        ReplyCase{L"mortgage 500 0.06 1", L"Mortgage Payment: 43.03 (Monthly mortgage payment)"},
        ReplyCase{L"eff_rate 0.12 12", L"Effective Rate: 0.13 (Effective annual rate)"},
        ReplyCase{L"annuity_pv 100 0.05 10", L"Annuity Present Value: 772.17 (Present value of annuity)"},
        ReplyCase{L"annuity_pv 10 0 12", L"Annuity Present Value: 120.00 (Present value of annuity)"},
        ReplyCase{L"annuity_fv 10 0.05 10", L"Annuity Future Value: 125.78 (Future value of annuity)"},
        ReplyCase{L"annuity_fv 10 0 10", L"Annuity Future Value: 100.00 (Future value of annuity)"},
        ReplyCase{L"loan_balance 500 0.01 12 6", L"Loan Balance: 257.46 (Remaining loan balance)"},
        ReplyCase{L"loan_balance 120 0 12 3", L"Loan Balance: 90.00 (Remaining loan balance)"},
        ReplyCase{L"bond_price 1000 0.05 0.06 10", L"Bond Price: 926.40 (Current bond price)"},
        ReplyCase{L"bond_price 100 0.05 0.05 10", L"Bond Price: 100.00 (Current bond price)"},
        ReplyCase{L"depreciation_sl 500 50 5", L"Straight Line Depreciation: 90.00 (Annual depreciation amount)"},
        ReplyCase{L"depreciation_db 500 0.2 3",
                  L"Declining Balance Depreciation: 64.00 (Depreciation for specified year)"},
        ReplyCase{L"depreciation_db 500 0.2 1",
                  L"Declining Balance Depreciation: 100.00 (Depreciation for specified year)"},
        ReplyCase{L"break_even 500 25 15", L"Break Even Units: 50.00 (Units needed to break even)"},
        ReplyCase{L"roe 50 250", L"Return on Equity: 20.00 (ROE percentage)"},
        ReplyCase{L"roi 150 100", L"Return on Investment: 50.00 (ROI percentage)"},
        ReplyCase{L"roi 50 100", L"Return on Investment: -50.00 (ROI percentage)"},
        ReplyCase{L"debt_equity 300 200", L"Debt to Equity Ratio: 1.50 (Debt/Equity ratio)"},
        // A zero divisor is not checked: the arithmetic's infinity is shown.
        ReplyCase{L"pmt 120 0 0", L"Payment: inf (Regular payment amount)"},
        ReplyCase{L"break_even 500 15 15", L"Break Even Units: inf (Units needed to break even)"},
        ReplyCase{L"debt_equity -1 0", L"Debt to Equity Ratio: -inf (Debt/Equity ratio)"}));

// Each command one number short gets its usage line; nothing is computed.
INSTANTIATE_TEST_SUITE_P(
    UsageLines, Reply,
    ::testing::Values(
        ReplyCase{L"pv 1000 0.05", L"Usage: pv future_value rate periods"},
        ReplyCase{L"fv 100 0.05", L"Usage: fv present_value rate periods"},
        ReplyCase{L"pmt 500 0.01", L"Usage: pmt principal rate periods"},
        ReplyCase{L"ci 100 0.05 10", L"Usage: ci principal rate time compounding_periods"},
        ReplyCase{L"si 100 0.05", L"Usage: si principal rate time"},
        ReplyCase{L"mortgage 500 0.06", L"Usage: mortgage principal annual_rate years"},
        ReplyCase{L"eff_rate 0.12", L"Usage: eff_rate nominal_rate compounding_periods"},
        ReplyCase{L"annuity_pv 100 0.05", L"Usage: annuity_pv payment rate periods"},
        ReplyCase{L"annuity_fv 10 0.05", L"Usage: annuity_fv payment rate periods"},
        ReplyCase{L"loan_balance 500 0.01 12", L"Usage: loan_balance principal rate periods payments_made"},
        ReplyCase{L"depreciation_sl 500 50", L"Usage: depreciation_sl cost salvage_value life_years"},
        ReplyCase{L"depreciation_db 500 0.2", L"Usage: depreciation_db cost rate year"},
        ReplyCase{L"break_even 500 25", L"Usage: break_even fixed_costs price_per_unit variable_cost_per_unit"},
        ReplyCase{L"roe 50", L"Usage: roe net_income shareholders_equity"},
        ReplyCase{L"roi 150", L"Usage: roi gain cost"},
        ReplyCase{L"debt_equity 300", L"Usage: debt_equity total_debt total_equity"},
        ReplyCase{L"bond_price 1000 0.05 0.06", L"Usage: bond_price face_value coupon_rate market_rate periods"},
        ReplyCase{L"pv", L"Usage: pv future_value rate periods"}));

// How a line is cut into a name and numbers.
INSTANTIATE_TEST_SUITE_P(
    Tokens, Reply,
    ::testing::Values(ReplyCase{L"pv 1000 0.05 10 7 8", L"Present Value: 613.91 (Value today of future cash flow)"},
                      ReplyCase{L" \t\n pv\t\t1000  \n 0.05 \t 10 \n",
                                L"Present Value: 613.91 (Value today of future cash flow)"},
                      ReplyCase{L"pv 1000 x 10", L"Present Value: 1000.00 (Value today of future cash flow)"},
                      ReplyCase{L"pv 1000 0.05 10years", L"Present Value: 613.91 (Value today of future cash flow)"},
                      // A carriage return is no delimiter: it ends the number but stays in a name.
                      ReplyCase{L"pv 1000 0.05 10\r", L"Present Value: 613.91 (Value today of future cash flow)"},
                      ReplyCase{L"pv\r 1000 0.05 10", L"Unknown function: pv\r"},
                      ReplyCase{L"PV 1000 0.05 10", L"Unknown function: PV"},
                      ReplyCase{L"p 1000 0.05 10", L"Unknown function: p"},
                      ReplyCase{L"pvx 1000 0.05 10", L"Unknown function: pvx"},
                      ReplyCase{L"roe", L"Usage: roe net_income shareholders_equity"},
                      ReplyCase{L"roe 50 250 1 2 3 4 5", L"Return on Equity: 20.00 (ROE percentage)"}));

// Numbers as strtod reads decimal text in the C locale.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Reply,
    ::testing::Values(ReplyCase{L"debt_equity +2.5 1", L"Debt to Equity Ratio: 2.50 (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity .5 1", L"Debt to Equity Ratio: 0.50 (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity 5. 1", L"Debt to Equity Ratio: 5.00 (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity 1E2 1", L"Debt to Equity Ratio: 100.00 (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity 25e-1 1", L"Debt to Equity Ratio: 2.50 (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity 3e 1", L"Debt to Equity Ratio: 3.00 (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity 3e+x 1", L"Debt to Equity Ratio: 3.00 (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity \r\v\f7 1", L"Debt to Equity Ratio: 7.00 (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity 1,5 1", L"Debt to Equity Ratio: 1.00 (Debt/Equity ratio)"},
                      // Hexadecimal and special words are read only as far as their decimal prefix.
                      ReplyCase{L"debt_equity 0x10 1", L"Debt to Equity Ratio: 0.00 (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity inf 1", L"Debt to Equity Ratio: 0.00 (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity nan 1", L"Debt to Equity Ratio: 0.00 (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity - 1", L"Debt to Equity Ratio: 0.00 (Debt/Equity ratio)"},
                      // Out of range: the infinity of the sign, or zero of the sign.
                      ReplyCase{L"debt_equity 1e400 1", L"Debt to Equity Ratio: inf (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity -1e99999999999999999999 1",
                                L"Debt to Equity Ratio: -inf (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity 0.000001e-400 1", L"Debt to Equity Ratio: 0.00 (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity -1e-400 1", L"Debt to Equity Ratio: -0.00 (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity 1e-320 1e-322", L"Debt to Equity Ratio: 101.20 (Debt/Equity ratio)"}));

// Values as printf's "%.2f" writes them: exact binary value, ties to even.
INSTANTIATE_TEST_SUITE_P(
    Rounding, Reply,
    ::testing::Values(ReplyCase{L"debt_equity 0.125 1", L"Debt to Equity Ratio: 0.12 (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity 0.375 1", L"Debt to Equity Ratio: 0.38 (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity 2.675 1", L"Debt to Equity Ratio: 2.67 (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity 1.005 1", L"Debt to Equity Ratio: 1.00 (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity -0.001 1", L"Debt to Equity Ratio: -0.00 (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity -0 1", L"Debt to Equity Ratio: -0.00 (Debt/Equity ratio)"},
                      ReplyCase{L"eff_rate -0.12 12", L"Effective Rate: -0.11 (Effective annual rate)"},
                      ReplyCase{L"pv -1000 0.05 10", L"Present Value: -613.91 (Value today of future cash flow)"}));

// Lines whose reply changes if a formula is regrouped or a multiply-add is
// fused (each found by comparing the variants over random inputs; expected
// values from Python floats with the C library's pow, as grouped here).
INSTANTIATE_TEST_SUITE_P(
    Grouping, Reply,
    ::testing::Values(
        // fused: 60383.75; p + (p * r) * t: 60383.75
        ReplyCase{L"si 25055.5 0.0705 20", L"Simple Interest: 60383.76 (Total amount with simple interest)"},
        // fused: 148218.83
        ReplyCase{L"si 87187.55 0.02 35", L"Simple Interest: 148218.84 (Total amount with simple interest)"},
        // p + (p * r) * t: 256557.45
        ReplyCase{L"si 74962 0.0969 25", L"Simple Interest: 256557.44 (Total amount with simple interest)"},
        // f + a fused into one multiply-add: 7877.37 and 3138.53
        ReplyCase{L"bond_price 8041 0.011 0.032 1", L"Bond Price: 7877.38 (Current bond price)"},
        ReplyCase{L"bond_price 3219 0.053 0.08 1", L"Bond Price: 3138.52 (Current bond price)"},
        // (p * (r * A)) / (A - 1) and (A * (p * r)) / (A - 1): 48644.35
        ReplyCase{L"pmt 46850 0.0383 1", L"Payment: 48644.36 (Regular payment amount)"},
        // f * (rate + 1) ^ -periods: 11787.88
        ReplyCase{L"pv 13202.42 0.12 1", L"Present Value: 11787.87 (Value today of future cash flow)"},
        // ((gain / cost) - 1) * 100: 416216.88
        ReplyCase{L"roi 6661.07 1.6", L"Return on Investment: 416216.87 (ROI percentage)"},
        // ((A - 1) * payment) / rate: 8660.92
        ReplyCase{L"annuity_fv 3937.5 0.1996 2", L"Annuity Future Value: 8660.93 (Future value of annuity)"},
        // An inaccurate pow gives 352761109.41 and ...167.87.
        ReplyCase{L"ci 579 1.11 12 8720105.5",
                  L"Compound Interest: 352761108.76 (Total amount with compound interest)"},
        ReplyCase{L"annuity_pv 98 1e-09 8476828", L"Annuity Present Value: 827218165.56 (Present value of annuity)"}));

// A name that is not UTF-8-encodable becomes '?'; others pass through.
INSTANTIATE_TEST_SUITE_P(Text, Reply,
                         ::testing::Values(ReplyCase{L"\u00e9t\u00e9 1", L"Unknown function: \u00e9t\u00e9"},
                                           ReplyCase{L"pv 1000 0.05 \u00e910",
                                                     L"Present Value: 1000.00 (Value today of future cash flow)"}));
#if !defined(_WIN32)
// Beyond what an ANSI code page holds (Windows: tests/codec_win32_test.cpp).
INSTANTIATE_TEST_SUITE_P(Utf8Text, Reply,
                         ::testing::Values(ReplyCase{L"\u20ac\U0001F4B6 1", L"Unknown function: \u20ac\U0001F4B6"}));
#endif

// The limits: 79 bytes in, 79 characters out.
TEST(Limits, LineOfSeventyNineBytesIsReadAndEightyIsRefused) {
  const std::wstring head = L"pv 1000 0.05 10";
  const std::wstring fits = head + std::wstring(79 - head.size(), L' ');
  expect_reply(fits, L"Present Value: 613.91 (Value today of future cash flow)");
  expect_reply(fits + L" ", L"ERROR!");
  expect_reply(head + std::wstring(200, L'0'), L"ERROR!");
}

TEST(Limits, BytesCountNotCharacters) {
#if defined(_WIN32)
  GTEST_SKIP() << "counts UTF-8 bytes; the ANSI code page's are tested in codec_win32_test.cpp";
#endif
  // Each U+00E9 takes two bytes: 38 of them and "x " make 78 bytes, 39 make 80.
  expect_reply(std::wstring(38, L'\u00e9') + L"x 1", L"Unknown function: " + std::wstring(38, L'\u00e9') + L"x");
  expect_reply(std::wstring(39, L'\u00e9') + L" 1", L"ERROR!");
}

TEST(Limits, UnknownCommandReplyIsCutToSeventyNineCharacters) {
  const std::wstring name(70, L'z');
  expect_reply(name, (L"Unknown function: " + name).substr(0, 79));
  // The cut falls among two-byte characters and takes them whole.
  const std::wstring mixed = std::wstring(60, L'z') + std::wstring(9, L'\u00e9');
  expect_reply(mixed, (L"Unknown function: " + mixed).substr(0, 79));
}

TEST(Limits, LongResultLineLosesTheTailOfItsDescription) {
  expect_reply(L"depreciation_db 1e30 1 1",
               L"Declining Balance Depreciation: 1000000000000000019884624838656.00 (Depreciatio");
  // Title, ": " and value fill 79 characters exactly: the description goes.
  expect_reply(L"roe 1e57 100", L"Return on Equity: 1000000000000000048346692115553659057528394845890514255872.00");
}

TEST(Limits, ValueThatWouldBeCutIsRefused) {
  expect_reply(L"roe 1e59 100", L"ERROR!");
  expect_reply(L"fv 1e300 0 1", L"ERROR!");
  expect_reply(L"debt_equity -1.7976931348623157e308 1", L"ERROR!");
}

TEST(Limits, NullArgumentIsAnsweredAsAnEmptyLine) {
  ::testing::internal::CaptureStdout();
  const wchar_t *reply = CalcFinance(nullptr);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::wstring(reply), L"ERROR!");
  EXPECT_NE(printed.find("Zelkora Financial Calculator - Usage:"), std::string::npos);
}

// A NaN is written "nan" whatever sign the processor gave it (0 / 0 sets the
// sign on x86-64, not on ARM), so that every target gives the same reply.
INSTANTIATE_TEST_SUITE_P(
    NaN, Reply,
    ::testing::Values(ReplyCase{L"debt_equity 0 0", L"Debt to Equity Ratio: nan (Debt/Equity ratio)"},
                      ReplyCase{L"debt_equity -0 0", L"Debt to Equity Ratio: nan (Debt/Equity ratio)"},
                      ReplyCase{L"roi 0 0", L"Return on Investment: nan (ROI percentage)"},
                      ReplyCase{L"depreciation_sl 1e400 1e400 1",
                                L"Straight Line Depreciation: nan (Annual depreciation amount)"},
                      ReplyCase{L"pv 1 -2 0.5", L"Present Value: nan (Value today of future cash flow)"}));

TEST(Results, ReplyStorageIsRewrittenWhole) {
  // A long reply, then shorter ones: nothing of the longer one may show.
  const std::wstring name(70, L'z');
  expect_reply(name, (L"Unknown function: " + name).substr(0, 79));
  expect_reply(L"roe 50 250", L"Return on Equity: 20.00 (ROE percentage)");
  expect_reply(L"nope", L"Unknown function: nope");
}

TEST(Results, ConstantRepliesLeaveTheLastResultAlone) {
  const wchar_t *result = CalcFinance(L"roe 50 250");
  CalcFinance(L"roe 50");
  CalcFinance(std::wstring(100, L'x').c_str());
  EXPECT_EQ(std::wstring(result), L"Return on Equity: 20.00 (ROE percentage)");
}

}  // namespace
}  // namespace zelkora::test
