// Fuzz target over the batch mode of zelkora-finance: any bytes, invalid
// UTF-8, zero bytes and carriage returns included (one alone ends a line).
//
// Properties, for every input:
//   - run_batch succeeds and writes one reply line per input line, in order,
//     each the reply CalcFinance gives that line ("ERROR!" for a line with no
//     token), as UTF-8;
//   - nothing else reaches standard output, where the program's replies go:
//     the help banner would break their alignment with the input lines.
// Each input is also run a second time behind a filler line, placed so that
// the read buffer's edge falls inside it and its lines are split across two reads.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "batch.hpp"
#include "batch_in_memory.hpp"
#include "oracle.hpp"
#include "stdout_probe.hpp"

namespace {

using zelkora::oracle::fail;

using zelkora::cli::kBatchBlockSize;

std::wstring expected_line_reply(std::string_view line) {
  // A zero byte ends the text the library sees (a line with nothing before
  // it has no token), and decoding cuts no character before one.
  line = line.substr(0, line.find('\0'));
  // Decoding never shortens a text once it is encoded again (an invalid
  // sequence becomes U+FFFD, 3 bytes), so a long line is too long for the
  // library whatever it holds; this keeps the long filler lines cheap.
  if (line.size() > 79) {
    return L"ERROR!";
  }
  return zelkora::oracle::reply_to(zelkora::oracle::decode_utf8(line)).text;
}

std::string expected_output(std::string_view input) {
  std::string out;
  // A line ends with "\n", "\r\n" or a "\r" alone.
  while (!input.empty()) {
    const std::size_t end = input.find_first_of("\r\n");
    out += zelkora::oracle::encode_utf8(expected_line_reply(input.substr(0, end)));
    out += '\n';
    if (end == std::string_view::npos) {
      break;
    }
    const bool pair = input.compare(end, 2, "\r\n") == 0;
    input.remove_prefix(end + (pair ? 2 : 1));
  }
  return out;
}

std::string run(const std::string &input) {
  const zelkora::test::BatchOutput output = zelkora::test::run_batch_in_memory(input);
  if (output.status != 0) {
    fail("run_batch failed", L"", L"", L"");
  }
  return output.replies;
}

// Fails unless got is the expected output; shows the first line that differs.
void expect_output(const std::string &got, const std::string &expected, std::size_t input_size) {
  if (got == expected) {
    return;
  }
  std::size_t start = 0;
  std::size_t line = 1;
  for (;;) {
    const std::size_t a = got.find('\n', start);
    const std::size_t b = expected.find('\n', start);
    if (a != b || a == std::string::npos || got.compare(start, a - start, expected, start, b - start) != 0) {
      break;
    }
    start = a + 1;
    ++line;
  }
  std::fprintf(stderr, "at reply line %zu, %zu input bytes\n", line, input_size);
  const auto line_at = [start](const std::string &text) {
    return zelkora::oracle::decode_utf8(std::string_view(text).substr(start).substr(0, text.find('\n', start) - start));
  };
  fail("wrong batch output", L"", line_at(got), line_at(expected));
}

void expect_quiet_stdout(const std::string &input) {
  const std::string printed = zelkora::fuzz::take_stdout();
  if (!printed.empty()) {
    fail("batch mode wrote to standard output besides its replies", zelkora::oracle::decode_utf8(input),
         zelkora::oracle::decode_utf8(printed.substr(0, 200)), L"");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  zelkora::fuzz::capture_stdout();
  const std::string input(reinterpret_cast<const char *>(data), size);
  const std::string got = run(input);
  expect_quiet_stdout(input);
  expect_output(got, expected_output(input), input.size());
  if (size > 0) {
    // The buffer's edge falls 1 to 256 bytes into the input. A token at the
    // filler's start spares the blank scan of a line the library refuses.
    const std::size_t into = 1 + data[0] % (size < 256 ? size : 256);
    std::string shifted(kBatchBlockSize - into - 1, ' ');
    shifted[0] = '#';
    shifted += '\n';
    shifted += input;
    const std::string shifted_got = run(shifted);
    expect_quiet_stdout(shifted);
    expect_output(shifted_got, "ERROR!\n" + got, shifted.size());
  }
  return 0;
}
