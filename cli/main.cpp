// zelkora-finance: runs one command line given as arguments, or, with "-",
// one command line per line of standard input. Text in and out is UTF-8
// whatever the locale.
#include <cstdio>
#include <cstring>

#include "cli/batch.hpp"
#include "cli/reply_kind.hpp"
#include "command/command_entry.h"
#include "command/utf8.hpp"

namespace {

constexpr int kExitError = 2;

// Longer than any line the library accepts, so cutting the joined arguments
// here never turns a refused line into an accepted one.
constexpr std::size_t kArgumentUnits = 1024;

void write_wide(const wchar_t *text, std::FILE *stream) {
  char buffer[4 * 80 + 1];
  std::size_t consumed = 0;
  const std::size_t n = zelkora::utf8::encode(text, static_cast<std::size_t>(-1), buffer, sizeof buffer - 1, &consumed);
  buffer[n] = '\n';
  std::fwrite(buffer, 1, n + 1, stream);
}

int run_arguments(int argc, char **argv) {
  wchar_t line[kArgumentUnits];
  std::size_t length = 0;
  for (int i = 1; i < argc && length < kArgumentUnits - 1; ++i) {
    if (i > 1) {
      line[length++] = L' ';
    }
    length += zelkora::utf8::decode(argv[i], std::strlen(argv[i]), line + length, kArgumentUnits - 1 - length);
  }
  line[length] = 0;
  const wchar_t *reply = CalcFinance(line);
  if (zelkora::cli::is_result_line(reply)) {
    write_wide(reply, stdout);
    return 0;
  }
  write_wide(reply, stderr);
  return kExitError;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    CalcFinance(L"");  // an empty line makes the library write its banner
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("zelkora-finance " ZELKORA_VERSION "\n", stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "-") == 0) {
    return zelkora::cli::run_batch(stdin, stdout);
  }
  return run_arguments(argc, argv);
}
