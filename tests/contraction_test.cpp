// Lines whose reply flips by a cent if the compiler fuses a multiply and an
// add, as GCC does by default on AArch64: they show that -ffp-contract=off
// holds on every target. Found by searching typed-looking inputs for a
// difference between ((rate * time) + 1) * principal and
// fma(rate, time, 1) * principal, and between f + (q * c) and fma(q, c, f)
// in bond_price; each expected reply is the separate operations' result.
// Built with -ffp-contract=fast for AArch64, GCC 12 fuses si and the si cases
// fail; it leaves bond_price's f + a apart (the product is made before the
// call that gives f), so those cases stand for a compiler or an inlined
// power that would fuse it.
#include <string>

#include "reply_check.hpp"

namespace zelkora::test {
namespace {

class Unfused : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Unfused, MatchesSeparateOperations) { expect_reply(GetParam().line, GetParam().reply); }

INSTANTIATE_TEST_SUITE_P(
    SimpleInterest, Unfused,
    ::testing::Values(
        // fused: 24707.56, 65552.33, 153602.99, 80582.84
        ReplyCase{L"si 8519.85 0.05 38", L"Simple Interest: 24707.57 (Total amount with simple interest)"},
        ReplyCase{L"si 15069.5 0.134 25", L"Simple Interest: 65552.32 (Total amount with simple interest)"},
        ReplyCase{L"si 52966.55 0.05 38", L"Simple Interest: 153603.00 (Total amount with simple interest)"},
        ReplyCase{L"si 39308.7 0.05 21", L"Simple Interest: 80582.83 (Total amount with simple interest)"}));

INSTANTIATE_TEST_SUITE_P(BondPrice, Unfused,
                         ::testing::Values(
                             // fused: 1159.37, 2332.13, 799.02, 7723.63
                             ReplyCase{L"bond_price 1113 0.05 0.008 1", L"Bond Price: 1159.38 (Current bond price)"},
                             ReplyCase{L"bond_price 2352 0.115 0.12 2", L"Bond Price: 2332.12 (Current bond price)"},
                             ReplyCase{L"bond_price 837 0.031 0.08 1", L"Bond Price: 799.03 (Current bond price)"},
                             ReplyCase{L"bond_price 7566 0.078 0.056 1", L"Bond Price: 7723.62 (Current bond price)"}));

}  // namespace
}  // namespace zelkora::test
