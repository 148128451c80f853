#include "batch.hpp"

#include <ZelkoraCalculatorFinance/line.h>
#include <pthread.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zelkora::cli {
namespace {

// Room for the replies of one job: ordinary lines get replies three to four
// times their length; a block whose replies need more (a file of bare command
// names, each answered with a long usage line) has the rest answered by the
// writer, which is slower but stays in the same memory.
constexpr std::size_t kReplyRoomPerInputByte = 8;

// Replies gathered for one write, each followed by a line feed.
class ReplyBuffer {
 public:
  ReplyBuffer(char *data, std::size_t capacity, bool terminal) noexcept
      : data_(data), capacity_(capacity), terminal_(terminal) {}

  bool has_room() const noexcept { return capacity_ - used_ >= kReplyBytes; }

  // Only while has_room().
  void add(const zf_line_reply &reply) noexcept {
    if (terminal_) {
      used_ += show_reply(reply.text, reply.length, data_ + used_, true);
      return;
    }
    // Whole blocks of the reply's storage, which the compiler turns into a
    // few vector moves: the room has kReplyBytes, more than a short reply's
    // last block reaches.
    constexpr std::size_t kBlock = 16;
    if (reply.length <= kReplyBytes - kBlock) {
      for (std::size_t i = 0; i < reply.length; i += kBlock) {
        std::memcpy(data_ + used_ + i, reply.text + i, kBlock);
      }
    } else {
      std::memcpy(data_ + used_, reply.text, reply.length);
    }
    data_[used_ + reply.length] = '\n';
    used_ += reply.length + 1;
  }

  const char *data() const noexcept { return data_; }
  std::size_t size() const noexcept { return used_; }
  void clear() noexcept { used_ = 0; }

 private:
  char *data_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  bool terminal_;
};

// A line's reply from the library as it is; a line that wants the help
// banner is answered "ERROR!" alone, so replies stay aligned with their lines.
void answer(const char *line, std::size_t n, ReplyBuffer &out) noexcept {
  zf_line_reply reply;
  zf_calc_line(line, n, &reply);
  out.add(reply);
}

bool is_line_end(char c) noexcept { return c == '\n' || c == '\r'; }

// The first line end in text[0, n), or nullptr. Carriage returns are rare:
// the search for one stops at the first line feed.
const char *first_line_end(const char *text, std::size_t n) noexcept {
  const auto *newline = static_cast<const char *>(std::memchr(text, '\n', n));
  const std::size_t before = newline == nullptr ? n : static_cast<std::size_t>(newline - text);
  const auto *ret = static_cast<const char *>(std::memchr(text, '\r', before));
  return ret != nullptr ? ret : newline;
}

const char *last_line_end(const char *text, std::size_t n) noexcept {
  while (n > 0) {
    if (is_line_end(text[--n])) {
      return text + n;
    }
  }
  return nullptr;
}

// Answers the lines of text[0, n) while out has room. A line ends with a line
// feed, a carriage return, or the two together, as universal newlines do;
// every line but perhaps the last ends so, and that one is handed over only
// at the end of the input. Returns the bytes of text answered.
std::size_t answer_lines(const char *text, std::size_t n, ReplyBuffer &out) noexcept {
  std::size_t done = 0;
  while (done < n && out.has_room()) {
    const char *const line = text + done;
    const std::size_t rest = n - done;
    const char *const end = first_line_end(line, rest);
    if (end == nullptr) {
      answer(line, rest, out);
      done = n;
    } else {
      const auto length = static_cast<std::size_t>(end - line);
      answer(line, length, out);
      // A line feed after a carriage return in the next block is dropped by
      // the reader.
      const bool pair = end[0] == '\r' && length + 1 < rest && end[1] == '\n';
      done += length + (pair ? 2 : 1);
    }
  }
  return done;
}

// Cuts the input into blocks of whole lines. A line longer than kLineBytes is
// kept only up to there (see answer), and the rest of it is dropped as it
// comes, so a block never grows with a long line.
class LineReader {
 public:
  LineReader(std::FILE *in, const BatchOptions &options) noexcept
      : in_(in),
        block_size_(options.block_size > 0 ? options.block_size : 1),
        line_at_a_time_(options.line_at_a_time),
        look_for_bom_(options.skip_bom) {}

  // Bytes a block passed to fill() must hold.
  std::size_t block_capacity() const noexcept { return kLineBytes + block_size_; }

  // Fills block with whole lines or, once the input has ended, with what is
  // left of it; returns the bytes filled.
  std::size_t fill(char *block) noexcept {
    std::size_t used = carry_length_;
    std::memcpy(block, carry_, used);
    carry_length_ = 0;
    for (;;) {
      char *const fresh = block + used;
      std::size_t n = read(fresh);
      if (n == 0) {
        ended_ = true;
        return used;
      }
      if (cut_) {
        const char *const end = first_line_end(fresh, n);
        if (end == nullptr) {
          continue;  // still inside the long line
        }
        n -= static_cast<std::size_t>(end - fresh);
        std::memmove(fresh, end, n);
        cut_ = false;
      }
      // The bytes before fresh hold no line end.
      if (const char *last = last_line_end(fresh, n); last != nullptr) {
        keep(last + 1, static_cast<std::size_t>(fresh + n - (last + 1)));
        return static_cast<std::size_t>(last + 1 - block);
      }
      used += n;
      if (used > kLineBytes) {
        used = kLineBytes;
        cut_ = true;
      }
    }
  }

  bool ended() const noexcept { return ended_; }
  bool failed() const noexcept { return failed_; }
  int error() const noexcept { return error_; }

 private:
  // The start of the line a block ends in, for the next block.
  void keep(const char *text, std::size_t n) noexcept {
    cut_ = n > kLineBytes;
    carry_length_ = cut_ ? kLineBytes : n;
    std::memcpy(carry_, text, carry_length_);
  }

  // The next bytes of the input, a line feed dropped where it follows a
  // carriage return at the end of the bytes read before (the two end one
  // line); 0 at its end.
  std::size_t read(char *to) noexcept {
    for (;;) {
      std::size_t n = read_some(to);
      if (n == 0) {
        return 0;
      }
      if (after_return_ && to[0] == '\n') {
        std::memmove(to, to + 1, --n);
      }
      after_return_ = n > 0 && to[n - 1] == '\r';
      if (n > 0) {
        return n;
      }
    }
  }

  std::size_t read_some(char *to) noexcept {
    if (look_for_bom_) {
      look_for_bom_ = false;
      skip_bom();
    }
    if (prefix_length_ > 0) {
      const std::size_t n = prefix_length_ < block_size_ ? prefix_length_ : block_size_;
      std::memcpy(to, prefix_, n);
      prefix_length_ -= n;
      std::memmove(prefix_, prefix_ + n, prefix_length_);
      return n;
    }
    if (failed_) {
      return 0;
    }
    std::size_t n = 0;
    if (line_at_a_time_) {
      int c = 0;
      while (n < block_size_ && (c = std::getc(in_)) != EOF) {
        to[n++] = static_cast<char>(c);
        if (c == '\n' || c == '\r') {
          break;
        }
      }
    } else {
      n = std::fread(to, 1, block_size_, in_);
    }
    if (n < block_size_ && std::ferror(in_) != 0) {
      failed_ = true;
      error_ = errno;
    }
    return n;
  }

  // Bytes read while looking for the mark that are not the mark go back in
  // front of the input.
  void skip_bom() noexcept {
    static constexpr unsigned char kBom[] = {0xEF, 0xBB, 0xBF};
    for (const unsigned char mark : kBom) {
      const int c = std::getc(in_);
      if (c == EOF) {
        return;
      }
      prefix_[prefix_length_++] = static_cast<char>(c);
      if (c != mark) {
        return;
      }
    }
    prefix_length_ = 0;
  }

  std::FILE *in_;
  std::size_t block_size_;
  bool line_at_a_time_;
  bool look_for_bom_;
  char carry_[kLineBytes];
  std::size_t carry_length_ = 0;
  bool cut_ = false;           // the carried line is longer than kLineBytes
  bool after_return_ = false;  // the bytes read last ended with a carriage return
  char prefix_[3];
  std::size_t prefix_length_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  int error_ = 0;
};

class Sink {
 public:
  explicit Sink(std::FILE *stream) noexcept : stream_(stream) {}

  bool write(const char *data, std::size_t n) noexcept {
    if (n > 0 && std::fwrite(data, 1, n, stream_) != n) {
      failed_ = true;
      error_ = errno;
    }
    return !failed_;
  }

  bool write(ReplyBuffer &replies) noexcept {
    const bool ok = write(replies.data(), replies.size());
    replies.clear();
    return ok;
  }

  bool flush() noexcept {
    if (!failed_ && std::fflush(stream_) != 0) {
      failed_ = true;
      error_ = errno;
    }
    return !failed_;
  }

  bool failed() const noexcept { return failed_; }
  int error() const noexcept { return error_; }

 private:
  std::FILE *stream_;
  bool failed_ = false;
  int error_ = 0;
};

BatchStatus status_of(const LineReader &reader, const Sink &sink) noexcept {
  if (sink.failed()) {
    return {BatchFailure::write, sink.error()};
  }
  if (reader.failed()) {
    return {BatchFailure::read, reader.error()};
  }
  return {};
}

// Answers block after block on the calling thread.
BatchStatus run_here(LineReader &reader, Sink &sink, const BatchOptions &options) noexcept {
  char *const block = static_cast<char *>(std::malloc(reader.block_capacity()));
  if (block == nullptr) {
    return {BatchFailure::read, ENOMEM};
  }
  char room[kBatchBlockSize];
  ReplyBuffer replies(room, sizeof room, options.terminal);
  while (!reader.ended() && !sink.failed()) {
    const std::size_t n = reader.fill(block);
    std::size_t done = answer_lines(block, n, replies);
    while (done < n && sink.write(replies)) {
      done += answer_lines(block + done, n - done, replies);
    }
    if (options.line_at_a_time) {
      sink.write(replies) && sink.flush();
    }
  }
  sink.write(replies) && sink.flush();
  std::free(block);
  return status_of(reader, sink);
}

// Holds the lock on a mutex for as long as it lives.
class Lock {
 public:
  explicit Lock(pthread_mutex_t &mutex) noexcept : mutex_(mutex) { pthread_mutex_lock(&mutex_); }
  ~Lock() { pthread_mutex_unlock(&mutex_); }

  Lock(const Lock &) = delete;
  Lock &operator=(const Lock &) = delete;

  // Waits on condition until ready() holds, the lock given up while waiting.
  template <typename Ready>
  void wait(pthread_cond_t &condition, Ready ready) noexcept {
    while (!ready()) {
      pthread_cond_wait(&condition, &mutex_);
    }
  }

 private:
  pthread_mutex_t &mutex_;
};

// Blocks of whole lines go round a ring of jobs: this thread reads them in,
// workers answer them side by side, each into the job's own buffer, and a
// writer writes the buffers out in input order. A job is free again once it
// is written, so memory stays at the ring's size.
class Pipeline {
 public:
  Pipeline(LineReader &reader, Sink &sink, const BatchOptions &options) noexcept
      : reader_(reader),
        sink_(sink),
        terminal_(options.terminal),
        workers_(options.jobs),
        reply_room_(kReplyRoomPerInputByte * options.block_size + kReplyBytes),
        job_count_(2 * static_cast<std::size_t>(options.jobs) + 2) {
    pthread_mutex_init(&mutex_, nullptr);
    pthread_cond_init(&slot_free_, nullptr);
    pthread_cond_init(&job_filled_, nullptr);
    pthread_cond_init(&job_done_, nullptr);
  }

  ~Pipeline() {
    if (jobs_ != nullptr) {
      for (std::size_t i = 0; i < job_count_; ++i) {
        std::free(jobs_[i].input);
        std::free(jobs_[i].replies);
      }
      std::free(jobs_);
    }
    std::free(threads_);
    pthread_cond_destroy(&job_done_);
    pthread_cond_destroy(&job_filled_);
    pthread_cond_destroy(&slot_free_);
    pthread_mutex_destroy(&mutex_);
  }

  Pipeline(const Pipeline &) = delete;
  Pipeline &operator=(const Pipeline &) = delete;

  // False when the memory for the ring could not be had, or the threads
  // could not be started; nothing was read then.
  bool start() noexcept {
    jobs_ = static_cast<Job *>(std::calloc(job_count_, sizeof(Job)));
    if (jobs_ == nullptr) {
      return false;
    }
    for (std::size_t i = 0; i < job_count_; ++i) {
      jobs_[i].input = static_cast<char *>(std::malloc(reader_.block_capacity()));
      jobs_[i].replies = static_cast<char *>(std::malloc(reply_room_));
      if (jobs_[i].input == nullptr || jobs_[i].replies == nullptr) {
        return false;
      }
    }
    threads_ = static_cast<pthread_t *>(std::malloc((workers_ + std::size_t{1}) * sizeof(pthread_t)));
    if (threads_ == nullptr) {
      return false;
    }
    bool started = pthread_create(&threads_[0], nullptr, &Pipeline::writer, this) == 0;
    thread_count_ = started ? 1 : 0;
    for (unsigned i = 0; started && i < workers_; ++i) {
      started = pthread_create(&threads_[thread_count_], nullptr, &Pipeline::worker, this) == 0;
      thread_count_ += started ? 1 : 0;
    }
    if (!started) {
      stop();
      join();
    }
    return started;
  }

  BatchStatus run() noexcept {
    read_all();
    join();
    return status_of(reader_, sink_);
  }

 private:
  // All zero, as calloc leaves it, until start() gives it its buffers.
  struct Job {
    char *input;
    std::size_t length;
    std::size_t answered;  // bytes of input whose replies are in replies
    char *replies;
    std::size_t replies_length;
    bool done;  // answered, waiting for the writer
  };

  static void *writer(void *pipeline) noexcept {
    static_cast<Pipeline *>(pipeline)->write_all();
    return nullptr;
  }

  static void *worker(void *pipeline) noexcept {
    static_cast<Pipeline *>(pipeline)->answer_all();
    return nullptr;
  }

  Job &job(std::uint64_t sequence) noexcept { return jobs_[static_cast<std::size_t>(sequence % job_count_)]; }

  void read_all() noexcept {
    for (;;) {
      {
        Lock lock(mutex_);
        lock.wait(slot_free_, [this] { return stopped_ || filled_ - written_ < job_count_; });
        if (stopped_) {
          return;
        }
      }
      // Only this thread moves filled_, and the slot is no one else's now.
      Job &next = job(filled_);
      next.length = reader_.fill(next.input);
      const bool last = reader_.ended();
      {
        Lock lock(mutex_);
        ++filled_;
        input_ended_ = last;
      }
      if (last) {
        pthread_cond_broadcast(&job_filled_);
        pthread_cond_broadcast(&job_done_);
        return;
      }
      pthread_cond_signal(&job_filled_);
    }
  }

  void answer_all() noexcept {
    for (;;) {
      std::uint64_t sequence = 0;
      {
        Lock lock(mutex_);
        lock.wait(job_filled_, [this] { return stopped_ || taken_ < filled_ || input_ended_; });
        if (stopped_ || taken_ == filled_) {
          return;
        }
        sequence = taken_++;
      }
      Job &mine = job(sequence);
      ReplyBuffer replies(mine.replies, reply_room_, terminal_);
      mine.answered = answer_lines(mine.input, mine.length, replies);
      mine.replies_length = replies.size();
      {
        Lock lock(mutex_);
        mine.done = true;
      }
      pthread_cond_signal(&job_done_);
    }
  }

  void write_all() noexcept {
    char room[kBatchBlockSize];
    ReplyBuffer overflow(room, sizeof room, terminal_);
    for (;;) {
      Job *next = nullptr;
      {
        Lock lock(mutex_);
        lock.wait(job_done_, [this] {
          return stopped_ || (written_ < filled_ && job(written_).done) || (input_ended_ && written_ == filled_);
        });
        if (stopped_ || written_ == filled_) {
          break;
        }
        next = &job(written_);
      }
      bool ok = sink_.write(next->replies, next->replies_length);
      while (ok && next->answered < next->length) {
        next->answered += answer_lines(next->input + next->answered, next->length - next->answered, overflow);
        ok = sink_.write(overflow);
      }
      if (!ok) {
        stop();
        return;
      }
      {
        Lock lock(mutex_);
        next->done = false;
        ++written_;
      }
      pthread_cond_signal(&slot_free_);
    }
    if (!sink_.flush()) {
      stop();
    }
  }

  void stop() noexcept {
    {
      Lock lock(mutex_);
      stopped_ = true;
    }
    pthread_cond_broadcast(&slot_free_);
    pthread_cond_broadcast(&job_filled_);
    pthread_cond_broadcast(&job_done_);
  }

  void join() noexcept {
    for (std::size_t i = 0; i < thread_count_; ++i) {
      pthread_join(threads_[i], nullptr);
    }
    thread_count_ = 0;
  }

  LineReader &reader_;
  Sink &sink_;
  bool terminal_;
  unsigned workers_;
  std::size_t reply_room_;
  std::size_t job_count_;
  Job *jobs_ = nullptr;
  pthread_t *threads_ = nullptr;  // the writer, then the workers
  std::size_t thread_count_ = 0;

  pthread_mutex_t mutex_;
  pthread_cond_t slot_free_;   // the reader waits for a written job
  pthread_cond_t job_filled_;  // workers wait for input
  pthread_cond_t job_done_;    // the writer waits for the next job in order
  std::uint64_t filled_ = 0;   // jobs read in
  std::uint64_t taken_ = 0;    // jobs a worker has started
  std::uint64_t written_ = 0;  // jobs written out
  bool input_ended_ = false;
  bool stopped_ = false;  // a write failed, or the threads could not start
};

}  // namespace

std::size_t show_reply(const char *text, std::size_t n, char *out, bool terminal) noexcept {
  std::size_t written = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // C0 controls, DEL, and C1 controls (U+0080 to U+009F: 0xC2 then 0x80
    // to 0x9F): a terminal may act on them.
    if (terminal && (c < 0x20 || c == 0x7F)) {
      out[written++] = '?';
    } else if (terminal && c == 0xC2 && i + 1 < n && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      out[written++] = '?';
      ++i;
    } else {
      out[written++] = static_cast<char>(c);
    }
  }
  out[written++] = '\n';
  return written;
}

BatchStatus run_batch(std::FILE *in, std::FILE *out, const BatchOptions &options) {
  LineReader reader(in, options);
  Sink sink(out);
  if (options.jobs > 1) {
    // Without the memory or the threads for the ring, one thread answers.
    Pipeline pipeline(reader, sink, options);
    if (pipeline.start()) {
      return pipeline.run();
    }
  }
  return run_here(reader, sink, options);
}

int run_batch(std::FILE *in, std::FILE *out) {
  return run_batch(in, out, BatchOptions{}).failure == BatchFailure::none ? 0 : 1;
}

}  // namespace zelkora::cli
