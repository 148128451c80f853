#include "output.hpp"

#include <ZelkoraCalculatorFinance/line.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace zelkora::cli {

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
#if defined(SIGPIPE)
  if (error == EPIPE) {
    // SIGPIPE was ignored when the program started, or EPIPE would not be
    // seen: end as the default action would have.
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
  }
#endif
  std::fprintf(stderr, "zelkora-finance: cannot write the output: %s\n",
               error != 0 ? std::strerror(error) : "unknown error");
  return 1;
}

int finish(int status) noexcept {
  if (status == 1) {
    std::fclose(stdout);  // the failure was reported when it happened
    return status;
  }
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    const int error = errno;
    std::fclose(stdout);
    return write_failed(error);
  }
  if (std::fclose(stdout) != 0) {
    return write_failed(errno);
  }
  return status;
}

}  // namespace zelkora::cli
