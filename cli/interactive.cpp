#include "interactive.hpp"

#if defined(ZELKORA_HAS_LIBEDIT)

#include <ZelkoraCalculatorFinance/line.h>
#include <dlfcn.h>
#include <histedit.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "batch.hpp"
#include "history.hpp"
#include "notes.hpp"
#include "output.hpp"

namespace zelkora::cli {
namespace {

constexpr std::string_view kBlanks = " \t\r\n";

// libedit, loaded when the calculator starts rather than linked: linked, it
// and the three libraries it needs would be loaded by every one-line run,
// a third of the program's start-up time.
struct Libedit {
  decltype(&::el_init) init;
  decltype(&::el_set) set;
  decltype(&::el_wset) wset;
  decltype(&::el_gets) gets;
  decltype(&::el_line) line;
  decltype(&::el_insertstr) insertstr;
  decltype(&::el_source) source;
  decltype(&::el_end) end;
  decltype(&::history_init) history_init;
  decltype(&::history) history;
  decltype(&::history_end) history_end;

  bool load() {
    void *library = dlopen(ZELKORA_LIBEDIT_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      return false;
    }
    return find(library, "el_init", init) && find(library, "el_set", set) && find(library, "el_wset", wset) &&
           find(library, "el_gets", gets) && find(library, "el_line", line) &&
           find(library, "el_insertstr", insertstr) && find(library, "el_source", source) &&
           find(library, "el_end", end) && find(library, "history_init", history_init) &&
           find(library, "history", history) && find(library, "history_end", history_end);
  }

 private:
  template <typename Function>
  static bool find(void *library, const char *name, Function &function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
  }
};

Libedit edit;

volatile std::sig_atomic_t interrupted = 0;

extern "C" void on_interrupt(int) { interrupted = 1; }

const char *prompt(EditLine *) { return "zelkora-finance> "; }

// How a person starting the calculator is told to begin and to leave: one
// line that fits 80 columns, its line feed aside.
constexpr char kGreeting[] =
    "zelkora-finance " ZELKORA_VERSION ": type a command and numbers, \"help\", or Ctrl-D to leave\n";
static_assert(sizeof kGreeting - 2 <= 80, "the calculator's first line fits 80 columns");

std::string_view trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) {
    return {};
  }
  return {text.data() + start, text.find_last_not_of(kBlanks) + 1 - start};
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// Tab: completes the first word of the line from the command table, or lists
// the names it could still become.
unsigned char complete(EditLine *editor, int) {
  const LineInfo *line = edit.line(editor);
  const std::string_view before(line->buffer, static_cast<std::size_t>(line->cursor - line->buffer));
  const std::size_t start = before.find_first_not_of(" \t");
  const std::string_view word = start == std::string_view::npos
                                    ? std::string_view()
                                    : std::string_view(before.data() + start, before.size() - start);
  if (word.find_first_of(" \t") != std::string_view::npos) {
    return CC_ERROR;  // only the command's name is completed
  }
  std::string_view first;
  std::size_t common = 0;  // length of what every match has in common
  int matches = 0;
  for (std::size_t i = 0; i < zf_command_count(); ++i) {
    const std::string_view name = zf_command_name(i);
    if (!starts_with(name, word)) {
      continue;
    }
    if (matches++ == 0) {
      first = name;
      common = first.size();
    }
    std::size_t same = 0;
    while (same < common && same < name.size() && name[same] == first[same]) {
      ++same;
    }
    common = same;
  }
  if (matches == 0) {
    return CC_ERROR;
  }
  // The rest of what the matches have in common, and a space after a whole
  // name. Names are a few bytes; one longer than a line is not completed.
  char insert[kLineBytes + 2];
  std::size_t length = common - word.size();
  if (length > kLineBytes) {
    return CC_ERROR;
  }
  std::memcpy(insert, first.data() + word.size(), length);
  if (matches == 1) {
    insert[length++] = ' ';
  }
  insert[length] = '\0';
  if (length > 0) {
    return edit.insertstr(editor, insert) == 0 ? CC_REFRESH : CC_ERROR;
  }
  // The names on a line of their own, two spaces after each.
  write_bytes(stdout, "\n", 1);
  for (std::size_t i = 0; i < zf_command_count(); ++i) {
    const std::string_view name = zf_command_name(i);
    if (starts_with(name, word)) {
      write_bytes(stdout, name.data(), name.size());
      write_bytes(stdout, "  ", 2);
    }
  }
  write_bytes(stdout, "\n", 1);
  return CC_REDISPLAY;
}

// "UTF-8" as nl_langinfo names the codeset, in either spelling.
bool is_utf8(const char *codeset) {
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

bool colour_wanted() {
  const char *term = std::getenv("TERM");
  return std::getenv("NO_COLOR") == nullptr && term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

class Session {
 public:
  explicit Session(bool quiet) : colour_(colour_wanted()), quiet_(quiet) {
    history_ = edit.history_init();
    HistEvent event;
    edit.history(history_, &event, H_SETSIZE, static_cast<int>(kHistoryEntries));
    edit.history(history_, &event, H_SETUNIQUE, 1);
    file_.load(
        [](void *history, const char *entry) {
          HistEvent added;
          edit.history(static_cast<History *>(history), &added, H_ENTER, entry);
        },
        history_);

    editor_ = edit.init("zelkora-finance", stdin, stdout, stderr);
    if (editor_ == nullptr) {
      return;
    }
    edit.set(editor_, EL_EDITOR, "emacs");
    edit.set(editor_, EL_SIGNAL, 1);
    edit.set(editor_, EL_PROMPT, prompt);
    edit.set(editor_, EL_HIST, edit.history, history_);
    // The wide form keeps these constant names as they are; the narrow one
    // copies them into memory el_end never frees.
    edit.wset(editor_, EL_ADDFN, L"zelkora-complete", L"Complete a command name", complete);
    edit.set(editor_, EL_BIND, "^I", "zelkora-complete", nullptr);
    edit.source(editor_, nullptr);  // the user's ~/.editrc, if any
  }

  ~Session() {
    if (editor_ != nullptr) {
      edit.end(editor_);
    }
    edit.history_end(history_);
  }

  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;

  int run() {
    if (editor_ == nullptr) {
      std::fputs("zelkora-finance: cannot set up line editing on this terminal\n", stderr);
      return 1;
    }
    // A person starting the calculator is told how to begin and how to leave.
    if (!write_text(kGreeting)) {
      return write_failed(errno);
    }
    for (;;) {
      interrupted = 0;
      int count = 0;
      const char *line = edit.gets(editor_, &count);
      if (line == nullptr) {
        if (count < 0 && errno == EINTR && interrupted != 0) {
          if (!write_text("\n")) {
            return write_failed(errno);
          }
          continue;  // Ctrl-C: the line is dropped
        }
        // Ctrl-D: the shell's prompt on a line of its own.
        return write_text("\n") ? 0 : write_failed(errno);
      }
      const std::string_view text = trimmed(line);
      if (text == "quit") {
        return 0;
      }
      if (!text.empty()) {
        remember(line);
      }
      if (!(text.empty() || text == "help" ? show_banner() : answer(text))) {
        return write_failed(errno);
      }
    }
  }

 private:
  void remember(const char *line) {
    std::size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) {
      --length;
    }
    char *entry = static_cast<char *>(std::malloc(length + 1));
    if (entry == nullptr) {
      return;
    }
    std::memcpy(entry, line, length);
    entry[length] = '\0';
    HistEvent event;
    edit.history(history_, &event, H_ENTER, entry);
    std::free(entry);
    file_.append({line, length});
  }

  static bool write_text(std::string_view text) {
    return write_bytes(stdout, text.data(), text.size()) && std::fflush(stdout) == 0;
  }

  static bool show_banner() { return write_banner(); }

  bool answer(std::string_view text) const {
    zf_line_reply reply;
    zf_calc_line(text.data(), text.size() < kLineBytes ? text.size() : kLineBytes, &reply);
    char shown[kReplyBytes];
    const std::size_t n = show_reply(reply.text, reply.length, shown, true);
    const bool written = colour_ && reply.kind != ZF_REPLY_RESULT
                             // Red, then back to normal before the line feed.
                             ? write_text("\x1b[31m") && write_bytes(stdout, shown, n - 1) && write_text("\x1b[0m\n")
                             : write_bytes(stdout, shown, n) && std::fflush(stdout) == 0;
    if (written && !quiet_) {
      write_notes(stderr, text.data(), text.size(), reply);
    }
    return written;
  }

  bool colour_;
  bool quiet_;
  HistoryFile file_;
  History *history_ = nullptr;
  EditLine *editor_ = nullptr;
};

}  // namespace

bool has_interactive_mode() noexcept {
  // Asked on the main thread only.
  static enum { unknown, loaded, missing } state = unknown;
  if (state == unknown) {
    state = edit.load() ? loaded : missing;
  }
  return state == loaded;
}

int run_interactive(bool quiet) {
  // libedit reads and shows what is typed in the locale's encoding, and the
  // library's text is UTF-8: the user's own locale where it is UTF-8, else
  // (the POSIX locale of a minimal container, a Latin-1 one) C.UTF-8, so
  // that a typed é is read as the rest of the program reads it.
  const char *locale = std::setlocale(LC_CTYPE, "");
  if (locale == nullptr || !is_utf8(nl_langinfo(CODESET))) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  // SA_RESTART: a Ctrl-C while a reply or the banner is being written must
  // not fail the write. While a line is read, libedit's own handler (no
  // SA_RESTART) stands in for this one and ends the read.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  Session session(quiet);
  return session.run();
}

}  // namespace zelkora::cli

#else

namespace zelkora::cli {

bool has_interactive_mode() noexcept { return false; }

int run_interactive(bool /*quiet*/) { return 2; }

}  // namespace zelkora::cli

#endif
