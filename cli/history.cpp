#include "history.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zelkora::cli {
namespace {

constexpr char kFileName[] = "history";
constexpr std::string_view kHeader = "_HiStOrY_V2_";

// An escaped byte takes at most four: a longer line holds a longer entry.
constexpr std::size_t kEscapedBytes = 4 * kHistoryEntryBytes;

// Bytes read or written at a time.
constexpr std::size_t kBlockBytes = 1 << 16;

// The file holds up to twice the entries kept before it is compacted, so
// that a compaction comes once every kHistoryEntries lines at most.
constexpr std::size_t kCompactAt = 2 * kHistoryEntries;

// The last kHistoryEntries entries read, oldest first.
class Ring {
 public:
  Ring() noexcept = default;
  ~Ring() {
    for (char *entry : entries_) {
      std::free(entry);
    }
  }

  Ring(const Ring &) = delete;
  Ring &operator=(const Ring &) = delete;

  // An entry the memory cannot be had for is left out.
  void add(const char *text, std::size_t n) noexcept {
    auto *copy = static_cast<char *>(std::malloc(n + 1));
    if (copy == nullptr) {
      return;
    }
    std::memcpy(copy, text, n);
    copy[n] = '\0';
    std::free(entries_[next_]);
    entries_[next_] = copy;
    lengths_[next_] = n;
    next_ = (next_ + 1) % kHistoryEntries;
    count_ += count_ < kHistoryEntries ? 1 : 0;
  }

  std::size_t size() const noexcept { return count_; }

  // The i-th oldest entry.
  const char *entry(std::size_t i) const noexcept { return entries_[index(i)]; }
  std::size_t length(std::size_t i) const noexcept { return lengths_[index(i)]; }

 private:
  std::size_t index(std::size_t i) const noexcept { return (next_ + kHistoryEntries - count_ + i) % kHistoryEntries; }

  char *entries_[kHistoryEntries] = {};
  std::size_t lengths_[kHistoryEntries] = {};
  std::size_t next_ = 0;
  std::size_t count_ = 0;
};

// Escapes as libedit's history does (strvis with VIS_WHITE): spaces, tabs,
// line feeds and backslashes as octal, other control characters as \^X;
// other bytes, UTF-8 included, as they are. out holds 4 * n bytes.
std::size_t escape(std::string_view entry, char *out) noexcept {
  std::size_t n = 0;
  for (const char c : entry) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == ' ' || byte == '\t' || byte == '\n' || byte == '\\') {
      out[n++] = '\\';
      out[n++] = static_cast<char>('0' + (byte >> 6));
      out[n++] = static_cast<char>('0' + ((byte >> 3) & 7));
      out[n++] = static_cast<char>('0' + (byte & 7));
    } else if (byte < 0x20 || byte == 0x7F) {
      out[n++] = '\\';
      out[n++] = '^';
      out[n++] = static_cast<char>(byte ^ 0x40);
    } else {
      out[n++] = c;
    }
  }
  return n;
}

char control(char c) noexcept { return c == '?' ? '\x7f' : static_cast<char>(c & 0x1F); }

// Undoes escape(), and the other escapes strvis writes (\M-x, \M^X, C-style
// letters). Returns the bytes of the entry, or more than cap when it does not
// fit in cap.
std::size_t unescape(const char *in, std::size_t n, char *out, std::size_t cap) noexcept {
  std::size_t length = 0;
  const auto put = [&](char c) {
    if (length < cap) {
      out[length] = c;
    }
    ++length;
  };
  for (std::size_t i = 0; i < n; ++i) {
    if (in[i] != '\\' || i + 1 == n) {
      put(in[i]);
      continue;
    }
    const char c = in[++i];
    if (c >= '0' && c <= '7') {
      unsigned value = 0;
      for (int digits = 0; digits < 3 && i < n && in[i] >= '0' && in[i] <= '7'; ++digits, ++i) {
        value = value * 8 + static_cast<unsigned>(in[i] - '0');
      }
      --i;
      put(static_cast<char>(value));
    } else if (c == '^' && i + 1 < n) {
      put(control(in[++i]));
    } else if (c == 'M' && i + 2 < n && in[i + 1] == '-') {
      put(static_cast<char>(static_cast<unsigned char>(in[i + 2]) | 0x80));
      i += 2;
    } else if (c == 'M' && i + 2 < n && in[i + 1] == '^') {
      put(static_cast<char>(static_cast<unsigned char>(control(in[i + 2])) | 0x80));
      i += 2;
    } else {
      static constexpr char kLetters[] = "nrtbavfsE";
      static constexpr char kBytes[] = "\n\r\t\b\a\v\f \x1b";
      const char *letter = c != '\0' ? std::strchr(kLetters, c) : nullptr;
      if (c == '$') {
        continue;  // strvis's mark of nothing
      }
      put(letter != nullptr ? kBytes[letter - kLetters] : c);
    }
  }
  return length;
}

struct ReadCounts {
  std::size_t lines = 0;  // entries, and lines that could not be entries
  bool dropped = false;   // a line too long to be an entry, or unreadable
};

// One line of the file, without its line feed.
void take_line(const char *line, std::size_t n, bool first, Ring &ring, ReadCounts &counts) noexcept {
  if (first && std::string_view(line, n) == kHeader) {
    return;
  }
  ++counts.lines;
  char entry[kHistoryEntryBytes];
  const std::size_t length = unescape(line, n, entry, sizeof entry);
  if (length > sizeof entry) {
    counts.dropped = true;
  } else if (length > 0) {
    ring.add(entry, length);
  }
}

// Reads the whole of fd from its start: the last entries into ring. The
// memory is fixed: a line longer than any entry is skipped as it is read.
// Returns 0, or errno when reading failed.
int read_entries(int fd, Ring &ring, ReadCounts &counts) noexcept {
  if (lseek(fd, 0, SEEK_SET) < 0) {
    return errno;
  }
  auto *const block = static_cast<char *>(std::malloc(kBlockBytes + kEscapedBytes));
  if (block == nullptr) {
    return ENOMEM;
  }
  char *const line = block + kBlockBytes;
  std::size_t used = 0;
  bool too_long = false;
  bool first = true;
  int error = 0;
  for (;;) {
    const ssize_t got = read(fd, block, kBlockBytes);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      error = got < 0 ? errno : 0;
      break;
    }
    const char *p = block;
    const char *const end = block + got;
    while (p < end) {
      const auto *newline = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      const auto piece = static_cast<std::size_t>((newline != nullptr ? newline : end) - p);
      if (!too_long && used + piece <= kEscapedBytes) {
        std::memcpy(line + used, p, piece);
        used += piece;
      } else {
        too_long = true;
      }
      if (newline == nullptr) {
        break;
      }
      if (too_long) {
        ++counts.lines;
        counts.dropped = true;
      } else {
        take_line(line, used, first, ring, counts);
      }
      used = 0;
      too_long = false;
      first = false;
      p = newline + 1;
    }
  }
  if (too_long) {
    ++counts.lines;
    counts.dropped = true;
  } else if (used > 0) {
    take_line(line, used, first, ring, counts);
  }
  std::free(block);
  return error;
}

// Writes all n bytes; returns 0 or errno.
int write_all(int fd, const char *data, std::size_t n) noexcept {
  while (n > 0) {
    const ssize_t wrote = write(fd, data, n);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      return wrote < 0 ? errno : ENOSPC;
    }
    data += wrote;
    n -= static_cast<std::size_t>(wrote);
  }
  return 0;
}

// The header, then the entries of ring, one a line. Returns 0 or errno.
int write_entries(int fd, const Ring &ring) noexcept {
  auto *const block = static_cast<char *>(std::malloc(kBlockBytes));
  if (block == nullptr) {
    return ENOMEM;
  }
  std::memcpy(block, kHeader.data(), kHeader.size());
  std::size_t used = kHeader.size();
  block[used++] = '\n';
  int error = 0;
  for (std::size_t i = 0; i < ring.size() && error == 0; ++i) {
    if (kBlockBytes - used < kEscapedBytes + 1) {
      error = write_all(fd, block, used);
      used = 0;
    }
    used += escape({ring.entry(i), ring.length(i)}, block + used);
    block[used++] = '\n';
  }
  if (error == 0) {
    error = write_all(fd, block, used);
  }
  std::free(block);
  return error;
}

const char *home_folder() noexcept {
  if (const char *home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return home;
  }
  const passwd *user = getpwuid(geteuid());
  return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

// mkdir -p, each folder it makes for the user only. Returns 0 or errno.
int make_folders(char *path) noexcept {
  for (char *slash = std::strchr(path + 1, '/');; slash = std::strchr(slash + 1, '/')) {
    if (slash != nullptr) {
      *slash = '\0';
    }
    const int error = mkdir(path, 0700) == 0 || errno == EEXIST ? 0 : errno;
    if (slash == nullptr || error != 0) {
      if (slash != nullptr) {
        *slash = '/';
      }
      return error;
    }
    *slash = '/';
  }
}

// Called with the file locked: ring written to a new file in the folder,
// which then takes the old one's name. Nothing is lost when this fails.
// Returns 0 or errno.
int compact(int folder, const Ring &ring) noexcept {
  char temporary[32];
  std::snprintf(temporary, sizeof temporary, ".%s.%ld", kFileName, static_cast<long>(getpid()));
  int fd = openat(folder, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {  // left by a calculator of the same number that was killed
    unlinkat(folder, temporary, 0);
    fd = openat(folder, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  if (fd < 0) {
    return errno;
  }
  int error = write_entries(fd, ring);
  if (error == 0 && fsync(fd) != 0) {
    error = errno;
  }
  if (close(fd) != 0 && error == 0) {
    error = errno;
  }
  if (error == 0 && renameat(folder, temporary, folder, kFileName) != 0) {
    error = errno;
  }
  if (error != 0) {
    unlinkat(folder, temporary, 0);
  }
  // The old file's lock goes with it; the next append finds the new file.
  return error;
}

bool same_file(const struct stat &a, const struct stat &b) noexcept {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

HistoryFile::HistoryFile() noexcept {
  int length = 0;
  if (const char *state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
    length = std::snprintf(where_, sizeof where_, "%s/zelkora-finance", state);
  } else if (const char *home = home_folder(); home[0] != '\0') {
    length = std::snprintf(where_, sizeof where_, "%s/.local/state/zelkora-finance", home);
  } else {
    std::snprintf(where_, sizeof where_, "%s", "~/.local/state/zelkora-finance");
    not_kept(where_, "no home folder is known (neither XDG_STATE_HOME nor HOME is set)");
    return;
  }
  if (length < 0 || static_cast<std::size_t>(length) + sizeof kFileName + 1 >= sizeof where_) {
    where_[0] = '\0';
    not_kept("$XDG_STATE_HOME or $HOME", "the folder's name is too long");
    return;
  }
  if (const int error = make_folders(where_); error != 0) {
    not_kept(where_, std::strerror(error));
    return;
  }
  // The folder is opened once, here; the history is reached through it.
  folder_ = open(where_, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  if (folder_ < 0) {
    not_kept(where_,
             errno == ELOOP || errno == ENOTDIR ? "not a folder but a symbolic link or a file" : std::strerror(errno));
  } else if (fstat(folder_, &info) != 0) {
    not_kept(where_, std::strerror(errno));
  } else if (info.st_uid != geteuid()) {
    not_kept(where_, "the folder belongs to another user");
  } else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    not_kept(where_, "other users can write to the folder");
  } else {
    writable_ = true;
    file_ = open_file(true);
    if (file_ < 0) {
      writable_ = false;
      file_ = open_file(false);  // read, then, if it can be
    }
    return;
  }
  if (folder_ >= 0) {
    close(folder_);
    folder_ = -1;
  }
}

HistoryFile::~HistoryFile() {
  if (file_ >= 0) {
    close(file_);
  }
  if (folder_ >= 0) {
    close(folder_);
  }
}

// The file in the folder: a regular file of the user's own, 0600. Returns
// the descriptor, or -1 after saying why the history is not kept.
int HistoryFile::open_file(bool writable) noexcept {
  const int flags = writable ? O_RDWR | O_APPEND | O_CREAT : O_RDONLY;
  const int fd = openat(folder_, kFileName, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  char what[PATH_MAX + sizeof kFileName];
  std::snprintf(what, sizeof what, "%s/%s", where_, kFileName);
  if (fd < 0) {
    if (writable || errno != ENOENT) {
      not_kept(what, errno == ELOOP ? "a symbolic link, not the file" : std::strerror(errno));
    }
    return -1;
  }
  struct stat info {};
  const char *why = nullptr;
  if (fstat(fd, &info) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    why = "not a regular file";
  } else if (info.st_uid != geteuid()) {
    why = "the file belongs to another user";
  } else if (writable && (info.st_mode & 077) != 0 && fchmod(fd, 0600) != 0) {
    why = std::strerror(errno);
  } else if (fcntl(fd, F_SETFL, flags & O_APPEND) != 0) {  // O_NONBLOCK was for the open only
    why = std::strerror(errno);
  }
  if (why != nullptr) {
    close(fd);
    not_kept(what, why);
    return -1;
  }
  return fd;
}

// Locks the file, first making sure it is still the one in the folder:
// another calculator may have compacted it (replaced it by a new file) since.
bool HistoryFile::lock_current() noexcept {
  for (int attempt = 0; attempt < 8; ++attempt) {
    while (flock(file_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        return false;
      }
    }
    struct stat mine {};
    struct stat named {};
    if (fstat(file_, &mine) == 0 && fstatat(folder_, kFileName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_file(mine, named)) {
      return true;
    }
    const int fresh = open_file(true);
    if (fresh < 0) {
      unlock();
      return false;
    }
    close(file_);  // and its lock
    file_ = fresh;
  }
  return false;
}

void HistoryFile::unlock() noexcept { flock(file_, LOCK_UN); }

void HistoryFile::load(AddEntry add, void *context) noexcept {
  if (file_ < 0) {
    return;
  }
  Ring ring;
  ReadCounts counts;
  const bool locked = writable_ && lock_current();
  int error = read_entries(file_, ring, counts);
  entries_ = counts.lines;
  if (error == 0 && locked && (counts.lines > kCompactAt || counts.dropped)) {
    error = compact(folder_, ring);
    entries_ = error == 0 ? ring.size() : entries_;
  }
  if (locked) {
    unlock();
  }
  if (error != 0) {
    failed(error);  // a file that cannot be read is not replaced
  }
  for (std::size_t i = 0; i < ring.size(); ++i) {
    add(context, ring.entry(i));
  }
}

void HistoryFile::append(std::string_view entry) noexcept {
  if (!writable_ || entry.empty() || entry.size() > kHistoryEntryBytes) {
    return;
  }
  char line[1 + kEscapedBytes + 1];
  std::size_t n = 1;
  line[0] = '\n';
  n += escape(entry, line + n);
  line[n++] = '\n';
  if (!lock_current()) {
    failed(errno);
    return;
  }
  // A file left without its last line feed (by a crash, or by hand) gets one
  // first, so that the entry is a line of its own; a new file, the header.
  struct stat info {};
  const char *data = line + 1;
  std::size_t size = n - 1;
  int error = fstat(file_, &info) != 0 ? errno : 0;
  char header[kHeader.size() + 1];
  if (error == 0 && info.st_size == 0) {
    std::memcpy(header, kHeader.data(), kHeader.size());
    header[kHeader.size()] = '\n';
    error = write_all(file_, header, sizeof header);
  } else if (char last = '\n'; error == 0 && pread(file_, &last, 1, info.st_size - 1) == 1 && last != '\n') {
    data = line;
    size = n;
  }
  // One write of the whole line: with O_APPEND, whole lines of calculators
  // sharing the file follow one another. One cut short is taken back.
  if (error == 0) {
    const ssize_t wrote = write(file_, data, size);
    if (wrote != static_cast<ssize_t>(size)) {
      error = wrote < 0 ? errno : ENOSPC;
      if (wrote > 0 && ftruncate(file_, info.st_size) != 0) {
        error = errno;
      }
    }
  }
  if (error == 0 && ++entries_ > kCompactAt) {
    Ring ring;
    ReadCounts counts;
    error = read_entries(file_, ring, counts);
    if (error == 0) {
      error = compact(folder_, ring);
      entries_ = error == 0 ? ring.size() : entries_;
    }
  }
  unlock();
  if (error != 0) {
    failed(error);
  }
}

void HistoryFile::failed(int error) noexcept {
  char what[PATH_MAX + sizeof kFileName];
  std::snprintf(what, sizeof what, "%s/%s", where_, kFileName);
  char why[256];
  std::snprintf(why, sizeof why, "%s; the file stays as it was", std::strerror(error));
  not_kept(what, why);
}

void HistoryFile::not_kept(const char *what, const char *why) noexcept {
  if (told_) {
    return;
  }
  told_ = true;
  std::fprintf(stderr, "zelkora-finance: the history is not kept: %s: %s\n", what, why);
}

}  // namespace zelkora::cli
