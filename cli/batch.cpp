#include "batch.hpp"

#include <cstring>

#include <ZelkoraCalculatorFinance/command_entry.h>
#include "reply_kind.hpp"
#include "utf8.hpp"

namespace zelkora::cli {
namespace {

// Bytes of one line kept for the library. A longer line is cut here, which
// still leaves it far beyond the bytes the library accepts, so the library
// refuses it as it would the whole line.
constexpr std::size_t kLineBytes = 1024;


class Output {
 public:
  explicit Output(std::FILE *stream) : stream_(stream) {}

  void reply(const wchar_t *text) {
    if (kBatchBlockSize - used_ < kReplyBytes) {
      flush();
    }
    std::size_t consumed = 0;
    used_ += utf8::encode(text, buffer_ + used_, kReplyBytes - 1, &consumed);
    buffer_[used_++] = '\n';
  }

  bool flush() {
    ok_ = ok_ && std::fwrite(buffer_, 1, used_, stream_) == used_;
    used_ = 0;
    return ok_;
  }

 private:
  std::FILE *stream_;
  char buffer_[kBatchBlockSize];
  std::size_t used_ = 0;
  bool ok_ = true;
};

// The library sees the line only up to its first zero byte, so a line with
// nothing but spaces and tabs before one has no token either: handing it on
// would print the help banner among the replies.
bool has_token(const char *line, std::size_t n) {
  for (std::size_t i = 0; i < n && line[i] != '\0'; ++i) {
    if (line[i] != ' ' && line[i] != '\t') {
      return true;
    }
  }
  return false;
}

void answer(const char *line, std::size_t n, Output &out) {
  if (n > 0 && line[n - 1] == '\r') {
    --n;
  }
  if (!has_token(line, n)) {
    out.reply(ZELKORA_FINANCE_ERROR_REPLY);
    return;
  }
  wchar_t wide[kLineBytes + 1];
  const std::size_t units = utf8::decode(line, n, wide, kLineBytes);
  wide[units] = 0;
  out.reply(CalcFinance(wide));
}

}  // namespace

int run_batch(std::FILE *in, std::FILE *out_stream) {
  char block[kBatchBlockSize];
  Output out(out_stream);
  // A line that runs past the end of a block waits here for the rest.
  char pending[kLineBytes + 1];
  std::size_t pending_length = 0;
  bool in_line = false;

  std::size_t n = 0;
  while ((n = std::fread(block, 1, kBatchBlockSize, in)) > 0) {
    const char *p = block;
    const char *const end = block + n;
    while (p < end) {
      const char *newline = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      const char *const stop = newline != nullptr ? newline : end;
      const auto length = static_cast<std::size_t>(stop - p);
      if (!in_line && newline != nullptr) {
        answer(p, length, out);  // the common case: the whole line is in this block
      } else {
        const std::size_t room = sizeof pending - pending_length;
        const std::size_t take = length < room ? length : room;
        std::memcpy(pending + pending_length, p, take);
        pending_length += take;
        in_line = true;
        if (newline != nullptr) {
          answer(pending, pending_length, out);
          pending_length = 0;
          in_line = false;
        }
      }
      p = newline != nullptr ? newline + 1 : end;
    }
  }
  if (in_line) {
    answer(pending, pending_length, out);
  }
  const bool written = out.flush() && std::fflush(out_stream) == 0;
  return written && std::ferror(in) == 0 ? 0 : 1;
}

}  // namespace zelkora::cli
