// zelkora-finance: runs one command line given as arguments, or, with "-",
// one command line per line of standard input. Text in and out is UTF-8
// whatever the locale. On Windows the arguments are the system's own wide
// command line, and standard input and output are binary, as on POSIX.
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "batch.hpp"
#include "reply_kind.hpp"
#include <ZelkoraCalculatorFinance/command_entry.h>
#include "utf8.hpp"

namespace {

constexpr int kExitError = 2;

// Longer than any line the library accepts, so cutting the joined arguments
// here never turns a refused line into an accepted one.
constexpr std::size_t kArgumentUnits = 1024;

void write_wide(const wchar_t *text, std::FILE *stream) {
  char buffer[zelkora::cli::kReplyBytes];
  std::size_t consumed = 0;
  const std::size_t n = zelkora::utf8::encode(text, buffer, sizeof buffer - 1, &consumed);
  buffer[n] = '\n';
  std::fwrite(buffer, 1, n + 1, stream);
}

// Appends one argument to the command line; returns the wide characters added.
#if defined(_WIN32)
std::size_t append_argument(const wchar_t *arg, wchar_t *out, std::size_t room) {
  std::size_t n = 0;
  for (; n < room && arg[n] != 0; ++n) {
    out[n] = arg[n];
  }
  return n;
}
#else
std::size_t append_argument(const char *arg, wchar_t *out, std::size_t room) {
  return zelkora::utf8::decode(arg, std::strlen(arg), out, room);
}
#endif

template <typename Char>
bool is_option(const Char *arg, const char *option) {
  for (; *option != 0; ++arg, ++option) {
    if (*arg != static_cast<Char>(*option)) {
      return false;
    }
  }
  return *arg == 0;
}

template <typename Char>
int run_arguments(int argc, Char **argv) {
  wchar_t line[kArgumentUnits];
  std::size_t length = 0;
  for (int i = 1; i < argc && length < kArgumentUnits - 1; ++i) {
    if (i > 1) {
      line[length++] = L' ';
    }
    length += append_argument(argv[i], line + length, kArgumentUnits - 1 - length);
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

template <typename Char>
int run(int argc, Char **argv) {
  if (argc == 2 && is_option(argv[1], "--help")) {
    CalcFinance(L"");  // an empty line makes the library write its banner
    return 0;
  }
  if (argc == 2 && is_option(argv[1], "--version")) {
    std::fputs("zelkora-finance " ZELKORA_VERSION "\n", stdout);
    return 0;
  }
  if (argc == 2 && is_option(argv[1], "-")) {
    return zelkora::cli::run_batch(stdin, stdout);
  }
  return run_arguments(argc, argv);
}

}  // namespace

#if defined(_WIN32)
int wmain(int argc, wchar_t **argv) {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return run(argc, argv);
}
#else
int main(int argc, char **argv) {
  return run(argc, argv);
}
#endif
