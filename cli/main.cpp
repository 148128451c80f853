// zelkora-finance: runs one command line given as arguments; or answers
// standard input one line per line, on one thread or several; or, on a
// terminal, is an interactive calculator. Text in and out is UTF-8 whatever
// the locale. On Windows the arguments are the system's own wide command
// line, and standard input and output are binary, as on POSIX.
#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <pthread.h>
#else
#include <unistd.h>
#endif

#include <ZelkoraCalculatorFinance/line.h>

#include "batch.hpp"
#include "interactive.hpp"
#include "notes.hpp"
#include "output.hpp"
#include "utf8.hpp"

namespace zelkora::cli {
namespace {

constexpr int kExitError = 2;

// cli/usage.txt, made a string when the program is built; the manual page's
// synopsis comes from the same file.
constexpr char kUsage[] =
#include "usage.inc"
    ;

int usage_error(const char *what) {
  std::fprintf(stderr, "zelkora-finance: %s\nTry 'zelkora-finance --help'.\n", what);
  return kExitError;
}

int help() {
  if (!write_bytes(stdout, kUsage, sizeof kUsage - 1) || !write_bytes(stdout, "\n", 1) || !write_banner()) {
    return finish(write_failed(errno));
  }
  return finish(0);
}

int version() {
  constexpr char kVersion[] = "zelkora-finance " ZELKORA_VERSION "\n";
  return finish(write_bytes(stdout, kVersion, sizeof kVersion - 1) ? 0 : write_failed(errno));
}

// One name a line, for completion scripts.
int list_commands() {
  for (std::size_t i = 0; i < zf_command_count(); ++i) {
    const char *name = zf_command_name(i);
    if (!write_bytes(stdout, name, std::strlen(name)) || std::fputc('\n', stdout) == EOF) {
      return finish(write_failed(errno));
    }
  }
  return finish(0);
}

// The processors online, or 0 when the system does not say.
unsigned processor_count() {
#if defined(_WIN32)
  const int count = pthread_num_processors_np();
#else
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
#endif
  return count > 0 ? static_cast<unsigned>(count) : 0;
}

int batch(unsigned jobs) {
  BatchOptions options;
  options.skip_bom = true;
  options.terminal = is_terminal(stdout);
  options.line_at_a_time = is_terminal(stdin);
  if (jobs == 0) {
    jobs = processor_count();
  }
  // Someone typing is answered line by line.
  options.jobs = options.line_at_a_time || jobs == 0 ? 1 : jobs;
  const BatchStatus status = run_batch(stdin, stdout, options);
  switch (status.failure) {
    case BatchFailure::none:
      return finish(0);
    case BatchFailure::write:
      return finish(write_failed(status.error));
    case BatchFailure::read:
      std::fprintf(stderr, "zelkora-finance: cannot read the input: %s\n",
                   status.error == EBADF ? "standard input is not open"
                   : status.error != 0   ? std::strerror(status.error)
                                         : "the system gave no reason");
      return finish(1);
  }
  return finish(1);
}

template <typename Char>
bool is_option(const Char *arg, const char *option) {
  for (; *option != 0; ++arg, ++option) {
    if (*arg != static_cast<Char>(*option)) {
      return false;
    }
  }
  return *arg == 0;
}

// The rest of arg after prefix, or nullptr when arg does not start with it.
template <typename Char>
const Char *after(const Char *arg, const char *prefix) {
  for (; *prefix != 0; ++arg, ++prefix) {
    if (*arg != static_cast<Char>(*prefix)) {
      return nullptr;
    }
  }
  return arg;
}

// A job count: digits only, at most kMaxJobs.
template <typename Char>
bool parse_jobs(const Char *text, unsigned &jobs) {
  unsigned value = 0;
  if (*text == 0) {
    return false;
  }
  for (; *text != 0; ++text) {
    if (*text < '0' || *text > '9') {
      return false;
    }
    value = value * 10 + static_cast<unsigned>(*text - '0');
    if (value > kMaxJobs) {
      return false;
    }
  }
  jobs = value;
  return true;
}

// Batch options: "-" and the job count, in any order. Returns the exit status.
template <typename Char>
int run_options(int argc, Char **argv) {
  unsigned jobs = 1;
  bool dash = false;
  bool jobs_given = false;
  for (int i = 1; i < argc; ++i) {
    const Char *arg = argv[i];
    const Char *value = nullptr;
    if (is_option(arg, "-")) {
      if (dash) {
        return usage_error("'-' was given twice");
      }
      dash = true;
      continue;
    }
    if (jobs_given) {
      return usage_error("only '-' may come with -j");
    }
    jobs_given = true;
    if (is_option(arg, "-j") || is_option(arg, "--jobs")) {
      // The count is optional: "-j -" and a lone "-j" mean every core.
      if (i + 1 < argc && !is_option(argv[i + 1], "-")) {
        value = argv[++i];
      } else {
        jobs = 0;
        continue;
      }
    } else if ((value = after(arg, "--jobs=")) == nullptr) {
      value = after(arg, "-j");
    }
    if (value == nullptr) {
      return usage_error("only '-' may come with -j");
    }
    if (!parse_jobs(value, jobs)) {
      return usage_error("-j takes a whole number of threads from 0 to 1024 (0: every core)");
    }
  }
  return batch(jobs);
}

// Appends one argument to the command line as UTF-8; returns the bytes added.
#if defined(_WIN32)
std::size_t append_argument(const wchar_t *arg, char *out, std::size_t room) {
  std::size_t consumed = 0;
  return utf8::encode(arg, out, room, &consumed);
}
#else
std::size_t append_argument(const char *arg, char *out, std::size_t room) {
  const std::size_t n = std::strlen(arg) < room ? std::strlen(arg) : room;
  std::memcpy(out, arg, n);
  return n;
}
#endif

// The arguments joined with single spaces into one command line; its reply
// on standard output for a result, on standard error otherwise, then the
// notes on its numbers unless quiet.
template <typename Char>
int run_arguments(int argc, Char **argv, bool quiet) {
  if (argc == 2 && is_option(argv[1], "help")) {
    return finish(write_banner() ? 0 : write_failed(errno));  // as the calculator shows it
  }
  char line[kLineBytes];
  std::size_t length = 0;
  for (int i = 1; i < argc && length < kLineBytes; ++i) {
    if (i > 1) {
      line[length++] = ' ';
    }
    length += append_argument(argv[i], line + length, kLineBytes - length);
  }
  zf_line_reply reply;
  zf_calc_line(line, length, &reply);
  if (reply.kind == ZF_REPLY_BANNER && !write_banner()) {
    return finish(write_failed(errno));
  }
  const bool result = reply.kind == ZF_REPLY_RESULT;
  std::FILE *stream = result ? stdout : stderr;
  char shown[kReplyBytes];
  const std::size_t n = show_reply(reply.text, reply.length, shown, is_terminal(stream));
  if (!write_bytes(stream, shown, n) || std::fflush(stream) != 0) {
    return finish(result ? write_failed(errno) : 1);
  }
  if (!quiet) {
    write_notes(stderr, line, length, reply);
  }
  return finish(result ? 0 : kExitError);
}

template <typename Char>
int run(int argc, Char **argv) {
  // --quiet first: no notes on standard error.
  bool quiet = false;
  if (argc > 1 && (is_option(argv[1], "--quiet") || is_option(argv[1], "-q"))) {
    quiet = true;
    argv[1] = argv[0];
    --argc;
    ++argv;
  }
  if (argc == 1) {
    if (is_terminal(stdin) && is_terminal(stdout) && has_interactive_mode()) {
      return finish(run_interactive(quiet));
    }
    return batch(1);
  }
  if (argc == 2 && (is_option(argv[1], "--help") || is_option(argv[1], "-h"))) {
    return help();
  }
  if (argc == 2 && is_option(argv[1], "--version")) {
    return version();
  }
  if (argc == 2 && is_option(argv[1], "--list-commands")) {
    return list_commands();
  }
  if (is_option(argv[1], "-") || after(argv[1], "-j") != nullptr || after(argv[1], "--jobs") != nullptr) {
    return run_options(argc, argv);
  }
  if (argv[1][0] == '-') {
    // No command's name starts with '-': this was meant as an option.
    constexpr char kUnknown[] = "unknown option ";
    char what[sizeof kUnknown + kLineBytes];
    std::memcpy(what, kUnknown, sizeof kUnknown - 1);
    what[sizeof kUnknown - 1 + append_argument(argv[1], what + sizeof kUnknown - 1, kLineBytes)] = '\0';
    return usage_error(what);
  }
  return run_arguments(argc, argv, quiet);
}

}  // namespace
}  // namespace zelkora::cli

#if defined(_WIN32)
int wmain(int argc, wchar_t **argv) {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return zelkora::cli::run(argc, argv);
}
#else
int main(int argc, char **argv) { return zelkora::cli::run(argc, argv); }
#endif
