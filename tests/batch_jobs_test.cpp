// Batch mode on several threads against batch mode on one: the same bytes for
// every input, wherever the blocks' edges fall; and the program's own
// options (byte order mark, terminal output, a failed write).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "batch.hpp"

namespace {

using namespace std::string_literals;
using zelkora::cli::BatchFailure;
using zelkora::cli::BatchOptions;

struct Outcome {
  std::string output;
  zelkora::cli::BatchStatus status;
};

Outcome run(const std::string &input, const BatchOptions *options) {
  std::FILE *in = fmemopen(const_cast<char *>(input.data()), input.size(), "r");
  char *buffer = nullptr;
  std::size_t length = 0;
  std::FILE *out = open_memstream(&buffer, &length);
  EXPECT_NE(in, nullptr);
  EXPECT_NE(out, nullptr);
  Outcome result;
  if (options == nullptr) {
    result.status.failure = zelkora::cli::run_batch(in, out) == 0 ? BatchFailure::none : BatchFailure::write;
  } else {
    result.status = zelkora::cli::run_batch(in, out, *options);
  }
  std::fclose(in);
  std::fclose(out);
  result.output.assign(buffer, length);
  std::free(buffer);
  return result;
}

struct Input {
  const char *name;
  std::string text;
};

void PrintTo(const Input &input, std::ostream *os) { *os << input.name; }

// Lines of every kind batch mode meets.
std::string mixed_lines() {
  std::string text;
  for (int i = 0; i < 3; ++i) {
    text += "pv 1000 0.05 10\n";
    text += "roe 50 250\r\n";
    text += "\n";
    text += " \t \n";
    text += "\t\0\0pv 1 2 3\n"s;
    text += "pv 1000 0.05 10\0 junk\n"s;
    text += "\xff\xfe 1\n";
    text += "nope \x1b[2J\r\n";
    text += "pv 1000\n";
    text += std::string(1500, ' ') + "pv 1 2 3\n";          // a long line, blank for longer than is kept
    text += "pv 1 2 3 " + std::string(3000, '7') + "\r\n";  // a long line ending in CR LF
    text += std::string(1023, 'x') + "\r\n";
    text += std::string(1024, ' ') + "\r\n";
    text += "roi 150 100\rroe 50 250\r\r\n\r";                     // carriage returns alone
    text += "pv 1 2 3 " + std::string(3000, '7') + "\rpv 1000\r";  // a long line ending in CR
  }
  return text + "debt_equity 300 200";  // no final line feed
}

class BatchJobs : public testing::TestWithParam<Input> {};

TEST_P(BatchJobs, WritesWhatOneThreadWrites) {
  const std::string &input = GetParam().text;
  const Outcome expected = run(input, nullptr);
  ASSERT_EQ(expected.status.failure, BatchFailure::none);
  // With blocks of one byte an edge falls on every byte; the other sizes put
  // the edges at every offset within a line in other combinations, and
  // around the longest line kept (1024 bytes).
  const std::size_t block_sizes[] = {1,  2,    3,    5,    7,    11,   16,   31,
                                     64, 1000, 1023, 1024, 1025, 2047, 4096, zelkora::cli::kBatchBlockSize};
  for (const unsigned jobs : {1u, 2u, 3u, 8u}) {
    for (const std::size_t size : block_sizes) {
      BatchOptions options;
      options.jobs = jobs;
      options.block_size = size;
      const Outcome got = run(input, &options);
      EXPECT_EQ(got.status.failure, BatchFailure::none);
      ASSERT_EQ(got.output, expected.output) << jobs << " jobs, blocks of " << size << " bytes";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, BatchJobs,
                         testing::Values(Input{"Empty", ""}, Input{"OneLineFeed", "\n"},
                                         Input{"NoFinalLineFeed", "roi 150 100"}, Input{"MixedLines", mixed_lines()},
                                         Input{"OnlyALongLine", std::string(5000, 'a')},
                                         // Replies many times longer than their lines: more than a job's buffer holds.
                                         Input{"ShortLinesLongReplies",
                                               [] {
                                                 std::string text;
                                                 for (int i = 0; i < 400; ++i) {
                                                   text += "ci\n";
                                                 }
                                                 return text;
                                               }()}),
                         [](const testing::TestParamInfo<Input> &param) { return std::string(param.param.name); });

TEST(BatchOptions, ByteOrderMarkAtTheStartIsSkipped) {
  const struct {
    std::string input;
    std::string replies;
  } cases[] = {
      {"\xef\xbb\xbfroi 150 100\n", "Return on Investment: 50.00 (ROI percentage)\n"},
      {"\xef\xbb\xbf", ""},
      {"\xef\xbb\xbf\n", "ERROR!\n"},
      {"\xef\xbbx\n", "Unknown function: \xef\xbf\xbdx\n"},  // not a mark: the bytes stay
      {"\xef", "Unknown function: \xef\xbf\xbd\n"},
      {"roi 150 100\n\xef\xbb\xbfroi 150 100\n",
       "Return on Investment: 50.00 (ROI percentage)\nUnknown function: \xef\xbb\xbfroi\n"},
  };
  for (const auto &c : cases) {
    for (const unsigned jobs : {1u, 4u}) {
      BatchOptions options;
      options.skip_bom = true;
      options.jobs = jobs;
      options.block_size = 1;
      EXPECT_EQ(run(c.input, &options).output, c.replies) << jobs << " jobs";
    }
  }
}

// A line ends with a line feed, a carriage return and a line feed, or a
// carriage return alone, wherever the blocks' edges fall.
TEST(BatchLineEnds, CarriageReturnAloneEndsALine) {
  const std::string roi = "Return on Investment: 50.00 (ROI percentage)\n";
  const std::string pv = "Present Value: 613.91 (Value today of future cash flow)\n";
  const struct {
    std::string input;
    std::string replies;
  } cases[] = {
      {"pv 1000 0.05 10\rfv 100 0.05 10\rroi 150 100\r", pv + "Future Value: 162.89 (Value at future date)\n" + roi},
      {"roi 150 100\r\nroi 150 100", roi + roi},
      {"roi 150 100\r\rroi 150 100\n", roi + "ERROR!\n" + roi},
      {"roi 150 100\n\rroi 150 100\r\n", roi + "ERROR!\n" + roi},
      {"\r", "ERROR!\n"},
      {"\r\n", "ERROR!\n"},
      {"\n\r", "ERROR!\nERROR!\n"},
      {"pv\r 1000 0.05 10\n", "Usage: pv future_value rate periods\nUnknown function: 1000\n"},
      {std::string(2000, 'x') + "\rroi 150 100\r", "ERROR!\n" + roi},
  };
  for (const auto &c : cases) {
    for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, zelkora::cli::kBatchBlockSize}) {
      for (const bool line_at_a_time : {false, true}) {
        BatchOptions options;
        options.block_size = size;
        options.line_at_a_time = line_at_a_time;
        EXPECT_EQ(run(c.input, &options).output, c.replies) << "blocks of " << size;
      }
    }
  }
}

TEST(BatchOptions, ControlCharactersShowAsQuestionMarksOnATerminal) {
  const std::string input = "nope\x1b[2J\x7f\xc2\x9b\bx\r\n";
  BatchOptions options;
  EXPECT_EQ(run(input, &options).output, "Unknown function: nope\x1b[2J\x7f\xc2\x9b\bx\n");
  options.terminal = true;
  EXPECT_EQ(run(input, &options).output, "Unknown function: nope?[2J???x\n");
}

TEST(BatchOptions, LineAtATimeWritesTheSameReplies) {
  const std::string input = mixed_lines();
  BatchOptions options;
  options.line_at_a_time = true;
  EXPECT_EQ(run(input, &options).output, run(input, nullptr).output);
}

// A full disk: the first failed write ends the run, whatever input is left.
TEST(BatchOptions, StopsAtTheFirstFailedWrite) {
  std::string input;
  for (int i = 0; i < 200000; ++i) {
    input += "pv 1000 0.05 10\n";
  }
  for (const unsigned jobs : {1u, 4u}) {
    std::FILE *in = fmemopen(input.data(), input.size(), "r");
    std::FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(in, nullptr);
    ASSERT_NE(full, nullptr);
    BatchOptions options;
    options.jobs = jobs;
    const zelkora::cli::BatchStatus status = zelkora::cli::run_batch(in, full, options);
    EXPECT_EQ(status.failure, BatchFailure::write) << jobs << " jobs";
    EXPECT_NE(std::ftell(in), static_cast<long>(input.size())) << "read to the end regardless";
    std::fclose(in);
    std::fclose(full);
  }
}

}  // namespace
