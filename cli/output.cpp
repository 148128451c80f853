#include "output.hpp"

#include <ZelkoraCalculatorFinance/line.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zelkora::cli {
namespace {

// Why standard output failed when errno no longer says: a descriptor that
// was never open (the program started with ">&-") is the one cause the
// system still shows. Asked before standard output is closed.
int stdout_error(int error) noexcept {
  if (error != 0) {
    return error;
  }
#if defined(_WIN32)
  return _get_osfhandle(1) == -1 ? EBADF : 0;
#else
  return fcntl(STDOUT_FILENO, F_GETFD) == -1 ? errno : 0;
#endif
}

}  // namespace

bool write_bytes(std::FILE *stream, const char *text, std::size_t n) noexcept {
  return n == 0 || std::fwrite(text, 1, n, stream) == n;
}

bool is_terminal(std::FILE *stream) noexcept {
#if defined(_WIN32)
  return _isatty(_fileno(stream)) != 0;
#else
  return isatty(fileno(stream)) != 0;
#endif
}

bool write_banner() noexcept {
  std::size_t length = 0;
  const char *banner = zf_help_banner(&length);
  return write_bytes(stdout, banner, length) && std::fflush(stdout) == 0;
}

int write_failed(int error) noexcept {
  error = stdout_error(error);
#if defined(SIGPIPE)
  if (error == EPIPE) {
    // SIGPIPE was ignored when the program started, or EPIPE would not be
    // seen: end as the default action would have.
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
  }
#endif
  if (error == EBADF) {
    std::fputs("zelkora-finance: cannot write the output: standard output is not open\n", stderr);
  } else {
    std::fprintf(stderr, "zelkora-finance: cannot write the output: %s\n",
                 error != 0 ? std::strerror(error) : "standard output refused the text, the system gave no reason");
  }
  return 1;
}

int finish(int status) noexcept {
  if (status == 1) {
    std::fclose(stdout);  // the failure was reported when it happened
    return status;
  }
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    const int error = stdout_error(errno);  // before the descriptor is closed
    std::fclose(stdout);
    return write_failed(error);
  }
  // Everything written was taken: a close that fails only because standard
  // output was never open lost nothing, and the status stands.
  if (std::fclose(stdout) != 0 && errno != EBADF) {
    return write_failed(errno);
  }
  return status;
}

}  // namespace zelkora::cli
