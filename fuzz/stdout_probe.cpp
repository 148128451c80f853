#include "stdout_probe.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace zelkora::fuzz {
namespace {

int read_end = -1;

}  // namespace

void capture_stdout() {
  if (read_end >= 0) {
    return;
  }
  int ends[2];
  if (pipe(ends) != 0 || dup2(ends[1], STDOUT_FILENO) < 0) {
    std::perror("capture_stdout");
    std::abort();
  }
  close(ends[1]);
  // Neither end may block: a reader finding nothing gets EAGAIN, and a writer
  // that fills the pipe fails its write rather than hanging the fuzzer.
  fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
  read_end = ends[0];
}

std::string take_stdout() {
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(read_end, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return out;
    }
  }
}

}  // namespace zelkora::fuzz
