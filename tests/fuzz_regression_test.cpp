// Faults the fuzz targets in fuzz/ found, one named test each, so that they
// stay fixed in the ordinary suite.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "batch_in_memory.hpp"

namespace {

using namespace std::string_literals;

struct BatchCase {
  std::string input;
  std::string replies;
};

// Shows a case by its input, zero bytes and control characters escaped.
void PrintTo(const BatchCase &c, std::ostream *os) {
  *os << '"';
  for (const char ch : c.input) {
    if (ch >= 0x20 && ch < 0x7F) {
      *os << ch;
    } else {
      *os << "\\x" << std::hex << (static_cast<unsigned>(ch) & 0xFFu) << std::dec;
    }
  }
  *os << '"';
}

// Runs batch mode over input; replies gets what it wrote, stdout_text what
// reached standard output meanwhile.
void run_batch_on(const std::string &input, std::string &replies, std::string &stdout_text) {
  testing::internal::CaptureStdout();
  const zelkora::test::BatchOutput output = zelkora::test::run_batch_in_memory(input);
  stdout_text = testing::internal::GetCapturedStdout();
  replies = output.replies;
  EXPECT_EQ(output.status, 0);
}

class BatchZeroByteLine : public testing::TestWithParam<BatchCase> {};

// Found by batch_fuzzer: a line of nothing but spaces and tabs before a zero
// byte reached the library as an empty line, which printed the help banner
// on standard output among the program's replies. The library reads a line
// only up to its zero byte; replies are those of the text before it.
TEST_P(BatchZeroByteLine, GetsOneReplyAndNoBanner) {
  std::string replies;
  std::string stdout_text;
  run_batch_on(GetParam().input, replies, stdout_text);
  EXPECT_EQ(replies, GetParam().replies);
  EXPECT_EQ(stdout_text, "");
}

INSTANTIATE_TEST_SUITE_P(FoundByFuzzing, BatchZeroByteLine,
                         testing::Values(
                             // The input libFuzzer reduced the fault to: a tab and zero bytes.
                             BatchCase{"\t\0\0\0\0\0\0\0\n"s, "ERROR!\n"}, BatchCase{"\0"s, "ERROR!\n"},
                             BatchCase{"roi 150 100\n \0pv 1 2 3\r\nroi 150 100\n"s,
                                       "Return on Investment: 50.00 (ROI percentage)\nERROR!\n"
                                       "Return on Investment: 50.00 (ROI percentage)\n"},
                             // Text before the zero byte still counts.
                             BatchCase{"pv 1000 0.05 10\0 junk\n"s,
                                       "Present Value: 613.91 (Value today of future cash flow)\n"}));

}  // namespace
