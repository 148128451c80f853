// The interactive calculator's history file, safe against other users and
// against losing lines.
#pragma once

#include <climits>
#include <cstddef>
#include <string_view>

namespace zelkora::cli {

// Entries kept: in memory, and in the file after it is compacted.
inline constexpr std::size_t kHistoryEntries = 1000;

// Longer entries are neither loaded nor saved: no command line is usefully
// this long, and a huge one would cost memory at every prompt.
inline constexpr std::size_t kHistoryEntryBytes = 4096;

// $XDG_STATE_HOME/zelkora-finance/history, or ~/.local/state/... without the
// variable: a folder of the user's own that no one else can write to, and in
// it a regular file of the user's own, readable by the user only (0600).
//
// The folder is checked once, when the calculator starts, and kept open;
// the file is opened relative to it, so no path is followed again, whatever
// happens to the folders above it later. Each entry is appended as it is
// typed, in one write of a whole line under a lock, so calculators sharing
// the file keep every line; now and then the file is compacted to its last
// kHistoryEntries entries, written to a new file in the same folder that
// then replaces it. A failed write or replacement leaves the file as it was.
//
// The file is in libedit's format ("_HiStOrY_V2_", then one entry a line,
// spaces and control characters escaped), so that histories written by
// earlier versions are read and versions that load it through libedit read
// this one.
//
// When the history cannot be kept, or a write fails, standard error is told
// once; the calculator goes on with its history in memory.
class HistoryFile {
 public:
  HistoryFile() noexcept;
  ~HistoryFile();

  HistoryFile(const HistoryFile &) = delete;
  HistoryFile &operator=(const HistoryFile &) = delete;

  using AddEntry = void (*)(void *context, const char *entry);

  // Hands the file's last kHistoryEntries entries to add, oldest first, each
  // zero-terminated. Reads the file in a fixed amount of memory, whatever its
  // size; compacts it when it holds far more than it needs to.
  void load(AddEntry add, void *context) noexcept;

  // Appends one entry; an empty one, or one longer than kHistoryEntryBytes,
  // is left out.
  void append(std::string_view entry) noexcept;

 private:
  int open_file(bool writable) noexcept;
  bool lock_current() noexcept;
  void unlock() noexcept;
  void failed(int error) noexcept;
  void not_kept(const char *what, const char *why) noexcept;

  int folder_ = -1;
  int file_ = -1;
  bool writable_ = false;
  std::size_t entries_ = 0;  // lines in the file, as far as this session knows
  bool told_ = false;        // standard error was told the history is not kept
  char where_[PATH_MAX] = "";
};

}  // namespace zelkora::cli
