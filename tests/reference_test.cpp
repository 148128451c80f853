// CalcFinance against the oracle (tests/oracle), which shares no code or
// compile flags with the library, on tens of thousands of seeded lines: typed
// ones, lines whose result lies within a few ulps of a cent's rounding tie,
// and lines that show every bit of a power. Every reply must be the oracle's,
// character for character: usage lines, unknown-function replies and results
// with their value as "%.2f" writes it, x ^ y correctly rounded.
#include <ZelkoraCalculatorFinance/command_entry.h>
#include <gtest/gtest.h>

#include <string>

#include "case_generator.hpp"
#include "oracle.hpp"

namespace {

using zelkora::oracle::CaseGenerator;

enum class Lines { typed, boundary, power };

struct Run {
  const char *name;
  Lines lines;
  std::uint64_t seed;
  int count;
};

void PrintTo(const Run &run, std::ostream *os) { *os << run.name; }

class Reference : public testing::TestWithParam<Run> {};

// The case generator's fixed lines: powers printed with all their bits,
// and lines on which C libraries' pow functions part.
TEST(Reference, FixedLinesGetTheOraclesReplies) {
  for (const std::string &line : zelkora::oracle::fixed_lines()) {
    const std::wstring wide(line.begin(), line.end());
    EXPECT_EQ(zelkora::oracle::printable(CalcFinance(wide.c_str())),
              zelkora::oracle::printable(zelkora::oracle::reply_to(wide).text))
        << line;
  }
}

TEST_P(Reference, EveryReplyIsTheOracles) {
  CaseGenerator generator(GetParam().seed);
  int differ = 0;
  for (int i = 0; i < GetParam().count; ++i) {
    const std::string line = GetParam().lines == Lines::typed      ? generator.typed_line()
                             : GetParam().lines == Lines::boundary ? generator.boundary_line()
                                                                   : generator.power_line();
    const std::wstring wide(line.begin(), line.end());
    const zelkora::oracle::Reply expected = zelkora::oracle::reply_to(wide);
    if (expected.banner) {
      continue;  // no token: the banner has tests of its own
    }
    const std::wstring reply = CalcFinance(wide.c_str());
    if (reply != expected.text && ++differ <= 5) {
      ADD_FAILURE() << "line:     \"" << zelkora::oracle::printable_bytes(line) << "\"\nreply:    \""
                    << zelkora::oracle::printable(reply) << "\"\nexpected: \""
                    << zelkora::oracle::printable(expected.text) << "\"";
    }
  }
  EXPECT_EQ(differ, 0) << "of " << GetParam().count << " lines";
}

INSTANTIATE_TEST_SUITE_P(Seeded, Reference,
                         testing::Values(Run{"Typed", Lines::typed, 20261218, 20000},
                                         Run{"RoundingBoundary", Lines::boundary, 7, 20000},
                                         Run{"Power", Lines::power, 53, 10000}),
                         [](const testing::TestParamInfo<Run> &run) { return std::string(run.param.name); });

}  // namespace
