// zf_calc_line beyond the table of replies: its notes on each number, where
// a UTF-8 line ends, invalid UTF-8, and the names and banner it hands out.
#include <ZelkoraCalculatorFinance/command_entry.h>
#include <ZelkoraCalculatorFinance/line.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zelkora::test {
namespace {

// The length goes along with the pointer, so lines holding zero bytes or invalid UTF-8 reach
// zf_calc_line whole. The reply is not initialised first: the call has to fill in each field that
// a test reads.
zf_line_reply answer(const std::string &line) {
  zf_line_reply reply;
  zf_calc_line(line.data(), line.size(), &reply);
  return reply;
}

std::string text_of(const zf_line_reply &reply) { return std::string(reply.text, reply.length); }

constexpr unsigned kNotNumber = ZF_NOTE_NOT_A_NUMBER;
constexpr unsigned kPercent = ZF_NOTE_RATE_PERCENT;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Offsets and lengths count bytes of the line: in "pv 1000 0.05 10" the token 1000 starts at 3 and
// is 4 long. The function name gets no note.
struct NoteCase {
  const char *line;
  std::vector<zf_token_note> notes;
};

void PrintTo(const NoteCase &c, std::ostream *os) { *os << '"' << c.line << '"'; }

class Notes : public ::testing::TestWithParam<NoteCase> {};

TEST_P(Notes, SayHowEachNumberWasRead) {
  const zf_line_reply reply = answer(GetParam().line);
  ASSERT_EQ(reply.kind, ZF_REPLY_RESULT) << text_of(reply);
  // Fatal, because the loop below indexes the expected notes by the reply's count.
  ASSERT_EQ(reply.note_count, GetParam().notes.size());
  for (std::size_t i = 0; i < reply.note_count; ++i) {
    const zf_token_note &want = GetParam().notes[i];
    EXPECT_EQ(reply.notes[i].offset, want.offset) << "token " << i;
    EXPECT_EQ(reply.notes[i].length, want.length) << "token " << i;
    EXPECT_EQ(reply.notes[i].value, want.value) << "token " << i;
    EXPECT_EQ(reply.notes[i].flags, want.flags) << "token " << i;
  }
}

// Rates are the arguments whose usage names say "rate"; a rate of 1 or more
// is noted, whatever else the token holds.
INSTANTIATE_TEST_SUITE_P(
    Lines, Notes,
    ::testing::Values(
        NoteCase{"pv 1000 0.05 10", {{3, 4, 1000, 0}, {8, 4, 0.05, 0}, {13, 2, 10, 0}}},
        NoteCase{"pv 1,000 6 10", {{3, 5, 1, kNotNumber}, {9, 1, 6, kPercent}, {11, 2, 10, 0}}},
        NoteCase{"mortgage 200000 5% 30", {{9, 6, 200000, 0}, {16, 2, 5, kNotNumber | kPercent}, {19, 2, 30, 0}}},
        NoteCase{"roi abc 100", {{4, 3, 0, kNotNumber}, {8, 3, 100, 0}}},
        NoteCase{"eff_rate 12 12", {{9, 2, 12, kPercent}, {12, 2, 12, 0}}},
        NoteCase{"bond_price 1000 0.05 1 10",
                 {{11, 4, 1000, 0}, {16, 4, 0.05, 0}, {21, 1, 1, kPercent}, {23, 2, 10, 0}}},
        NoteCase{"pv 1000 0.99999 10 x y", {{3, 4, 1000, 0}, {8, 7, 0.99999, 0}, {16, 2, 10, 0}}},
        NoteCase{"ci 100 1e400 1 1", {{3, 3, 100, 0}, {7, 5, kInf, kPercent}, {13, 1, 1, 0}, {15, 1, 1, 0}}},
        NoteCase{"debt_equity \r\v\f7 10years", {{12, 4, 7, 0}, {17, 7, 10, kNotNumber}}},
        NoteCase{"debt_equity 3e 1.", {{12, 2, 3, kNotNumber}, {15, 2, 1, 0}}}));

TEST(LinePath, KindsOfRepliesThatAreNoResult) {
  EXPECT_EQ(answer("").kind, ZF_REPLY_BANNER);
  EXPECT_EQ(answer(" \t\n").kind, ZF_REPLY_BANNER);
  zf_line_reply reply;
  // A null line is answered with the six characters of ERROR!, the count returned, yet its kind is
  // the banner's and not ZF_REPLY_ERROR.
  EXPECT_EQ(zf_calc_line(nullptr, 5, &reply), 6u);
  EXPECT_EQ(reply.kind, ZF_REPLY_BANNER);
  EXPECT_STREQ(reply.text, "ERROR!");
  EXPECT_EQ(answer("pv 1").kind, ZF_REPLY_USAGE);
  EXPECT_EQ(answer("PV").kind, ZF_REPLY_UNKNOWN);
  EXPECT_EQ(answer("roe 1e59 100").kind, ZF_REPLY_ERROR);
  // A blank line gives the banner only while it is short enough: at 80 bytes its length outweighs
  // its being blank.
  EXPECT_EQ(answer(std::string(80, ' ')).kind, ZF_REPLY_ERROR);
}

// The line is padded to 79 bytes, the longest accepted, before the zero byte. Had the 1000 bytes
// after it counted, the reply would be ERROR!.
TEST(LinePath, ZeroByteEndsTheLine) {
  const std::string head = "pv 1000 0.05 10";
  std::string line = head + std::string(79 - head.size(), ' ');
  line += '\0';
  line += std::string(1000, 'x');
  EXPECT_EQ(text_of(answer(line)), "Present Value: 613.91 (Value today of future cash flow)");
  // The explicit count of 9 keeps the zero byte inside the string; built from the literal alone,
  // it would end at pv.
  EXPECT_EQ(text_of(answer(std::string("pv\0 1 2 3", 9))), "Usage: pv future_value rate periods");
  // The length alone bounds the line too: no terminator needed.
  EXPECT_EQ(text_of(answer(head.substr(0, 2))), "Usage: pv future_value rate periods");
}

// Invalid UTF-8 is read as U+FFFD, one for each invalid sequence, as a host
// decoding the line for CalcFinance reads it: counted as its three bytes, and
// echoed as such; the notes still point into the line as given.
TEST(LinePath, InvalidUtf8IsReadAsReplacementCharacters) {
  const std::string replacement = "\xEF\xBF\xBD";
  EXPECT_EQ(text_of(answer("\xff 1")), "Unknown function: " + replacement);
  // E2 82 begins a three-byte character that the space breaks off, so the two bytes make one
  // invalid sequence.
  EXPECT_EQ(text_of(answer("a\xe2\x82 1")), "Unknown function: a" + replacement);
  // After ED only 80 to 9F may follow, since higher bytes would encode surrogates. A0 therefore
  // cannot continue the sequence, and each of the three bytes is replaced on its own.
  EXPECT_EQ(text_of(answer("\xed\xa0\x80")), "Unknown function: " + replacement + replacement + replacement);
  std::string echoed;
  for (int i = 0; i < 26; ++i) {
    echoed += replacement;
  }
  EXPECT_EQ(text_of(answer(std::string(26, '\xff'))), "Unknown function: " + echoed);  // 78 bytes as read
  EXPECT_EQ(text_of(answer(std::string(27, '\xff'))), "ERROR!");                       // 81
  // The literal is split because the escape \xa9 would otherwise take in the digits of 10. The
  // second token starts at byte 5 of the given line; counting the replacement's three bytes would
  // put it at 7.
  const zf_line_reply reply = answer(
      "pv \xff 0.05 \xc3\xa9"
      "10");
  ASSERT_EQ(reply.kind, ZF_REPLY_RESULT);
  ASSERT_EQ(reply.note_count, 3u);
  EXPECT_EQ(reply.notes[0].offset, 3u);
  EXPECT_EQ(reply.notes[0].length, 1u);
  EXPECT_EQ(reply.notes[1].offset, 5u);
  EXPECT_EQ(reply.notes[2].offset, 10u);
  EXPECT_EQ(reply.notes[2].length, 4u);
  EXPECT_EQ(reply.notes[2].flags, kNotNumber);
}

// The prefix takes 18 characters, so 61 of the 70 letters remain. In the mixed case 18 + 60 leaves
// room for one more character, which brings the reply to 80 bytes: the limit counts characters.
TEST(LinePath, UnknownReplyIsCutToSeventyNineCharacters) {
  EXPECT_EQ(text_of(answer(std::string(70, 'z'))), ("Unknown function: " + std::string(70, 'z')).substr(0, 79));
  // 60 + 9 two-byte characters: the cut takes whole ones, 79 characters.
  std::string mixed(60, 'z');
  for (int i = 0; i < 9; ++i) {
    mixed += "\xc3\xa9";
  }
  EXPECT_EQ(text_of(answer(mixed)), "Unknown function: " + std::string(60, 'z') + "\xc3\xa9");
}

TEST(LinePath, NamesAreTheTableInItsOrder) {
  ASSERT_GT(zf_command_count(), 0u);
  for (std::size_t i = 0; i < zf_command_count(); ++i) {
    const std::string name = zf_command_name(i);
    // rfind limited to position 0 is a starts-with test. A bare name lacks its arguments, so each
    // command answers with its own usage line; the space after the name keeps a longer name from
    // matching.
    EXPECT_EQ(text_of(answer(name)).rfind("Usage: " + name + " ", 0), 0u) << name;
  }
  EXPECT_EQ(zf_command_name(zf_command_count()), nullptr);
  EXPECT_EQ(std::string(zf_command_name(0)), "pv");
}

TEST(LinePath, BannerIsTheOneCalcFinanceWrites) {
  ::testing::internal::CaptureStdout();
  CalcFinance(L"");
  const std::string printed = ::testing::internal::GetCapturedStdout();
  std::size_t length = 0;
  const char *banner = zf_help_banner(&length);
  EXPECT_EQ(std::string(banner, length), printed);
  EXPECT_EQ(banner[length], '\0');
  EXPECT_EQ(zf_help_banner(nullptr), banner);
}

}  // namespace
}  // namespace zelkora::test
