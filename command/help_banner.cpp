#include "help_banner.hpp"

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <string_view>

#include "command_names.hpp"

// WebAssembly has neither signals nor threads to guard against.
#if (defined(__unix__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
#include <pthread.h>
#include <signal.h>
#include <time.h>
#define ZELKORA_POSIX_SIGNALS 1
#endif

namespace zelkora {
namespace {

// One piece a line. The first has no line feed of its own, so the second
// continues its line; the two long rows overflow the 38-column field.
constexpr std::string_view kHelpBanner =
    "Zelkora Financial Calculator - Usage:"
    "program function_name value1 value2 [value3] [value4]\n\n"
    "Available functions:\n"
    "  pv future_value rate periods           - Present Value\n"
    "  fv present_value rate periods          - Future Value\n"
    "  pmt principal rate periods             - Payment Calculation\n"
    "  ci principal rate time periods         - Compound Interest\n"
    "  si principal rate time                 - Simple Interest\n"
    "  mortgage principal annual_rate years   - Mortgage Payment\n"
    "  eff_rate nominal_rate periods          - Effective Rate\n"
    "  annuity_pv payment rate periods        - Annuity Present Value\n"
    "  annuity_fv payment rate periods        - Annuity Future Value\n"
    "  loan_balance principal rate periods payments_made - Loan Balance\n"
    "  depreciation_sl cost salvage life      - Straight Line Depreciation\n"
    "  depreciation_db cost rate year         - Declining Balance Depreciation\n"
    "  break_even fixed_costs price variable  - Break Even Analysis\n"
    "  roe net_income equity                  - Return on Equity\n"
    "  roi gain cost                          - Return on Investment\n"
    "  debt_equity total_debt total_equity    - Debt to Equity Ratio\n"
    "  bond_price face_value coupon_rate market_rate periods - Bond Price\n"
    "\nExample: program pv 1000 0.05 10\n";

// The banner lists the table's commands, in table order, each on a line of
// its own that starts with two spaces and the name.
constexpr bool banner_names_the_commands() {
  std::string_view rest = kHelpBanner;
  std::size_t count = 0;
  for (std::size_t line_end = rest.find('\n'); line_end != std::string_view::npos; line_end = rest.find('\n')) {
    const std::string_view line = rest.substr(0, line_end);
    rest = rest.substr(line_end + 1);
    if (!line.starts_with("  ")) {
      continue;
    }
    const std::string_view name = line.substr(2, line.find(' ', 2) - 2);
    if (count == kCommandCount || name != kCommandNames[count]) {
      return false;
    }
    ++count;
  }
  return count == kCommandCount;
}
static_assert(banner_names_the_commands(), "the help banner names each command of the table, in its order");

// A wide-oriented stream takes no bytes. The banner is ASCII, so each byte
// is its own wide character in every locale: it is widened a chunk at a time
// on the stack rather than kept twice in the module.
void write_wide(std::string_view text) noexcept {
  wchar_t chunk[128];
  std::size_t n = 0;
  for (const char c : text) {
    chunk[n++] = static_cast<wchar_t>(c);
    if (n == std::size(chunk) - 1) {
      chunk[n] = 0;
      std::fputws(chunk, stdout);
      n = 0;
    }
  }
  chunk[n] = 0;
  std::fputws(chunk, stdout);
}

// Writes the banner in the stream's own orientation, never changing it: a
// host printing with wprintf or std::wcout has a wide stdout, where bytes
// would be refused. The writes and the flush happen under the stream's lock:
// two threads printing at once give two whole banners.
void write_to_stdout() noexcept {
#if defined(ZELKORA_POSIX_SIGNALS)
  flockfile(stdout);
#elif defined(_WIN32)
  _lock_file(stdout);
#endif
  if (std::fwide(stdout, 0) > 0) {
    write_wide(kHelpBanner);
  } else {
    std::fwrite(kHelpBanner.data(), 1, kHelpBanner.size(), stdout);
  }
  std::fflush(stdout);
#if defined(ZELKORA_POSIX_SIGNALS)
  funlockfile(stdout);
#elif defined(_WIN32)
  _unlock_file(stdout);
#endif
}

}  // namespace

std::string_view help_banner_text() noexcept { return kHelpBanner; }

void write_help_banner() noexcept {
  const int saved_errno = errno;
#ifdef ZELKORA_POSIX_SIGNALS
  // A write to a pipe whose reader is gone raises SIGPIPE, which by default
  // ends the process: the host must not die of the module's banner. SIGPIPE
  // is held back on this thread for the write; one the write raised is taken
  // back before the host's mask returns, one already pending stays.
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigset_t host_mask;
  const bool blocked = pthread_sigmask(SIG_BLOCK, &pipe_only, &host_mask) == 0;
  sigset_t pending;
  const bool was_pending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
#endif

  write_to_stdout();

#ifdef ZELKORA_POSIX_SIGNALS
  if (blocked) {
    if (!was_pending && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
#if defined(__APPLE__)
      int taken = 0;
      sigwait(&pipe_only, &taken);  // pending, so it returns at once
#else
      const timespec no_wait{0, 0};
      while (sigtimedwait(&pipe_only, nullptr, &no_wait) < 0 && errno == EINTR) {
      }
#endif
    }
    pthread_sigmask(SIG_SETMASK, &host_mask, nullptr);
  }
#endif
  errno = saved_errno;
}

}  // namespace zelkora
