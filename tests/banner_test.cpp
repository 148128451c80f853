// The help banner: written, byte for byte, only for a line with no token.
#include <gtest/gtest.h>

#include <string>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <ostream>
#include <thread>
#define ZELKORA_TEST_FORK 1
#endif

#include <ZelkoraCalculatorFinance/command_entry.h>

namespace {

// The twenty-one pieces, in order, with nothing between them.
const char *const kBannerPieces[] = {
    "Zelkora Financial Calculator - Usage:",
    "program function_name value1 value2 [value3] [value4]\n\n",
    "Available functions:\n",
    "  pv future_value rate periods           - Present Value\n",
    "  fv present_value rate periods          - Future Value\n",
    "  pmt principal rate periods             - Payment Calculation\n",
    "  ci principal rate time periods         - Compound Interest\n",
    "  si principal rate time                 - Simple Interest\n",
    "  mortgage principal annual_rate years   - Mortgage Payment\n",
    "  eff_rate nominal_rate periods          - Effective Rate\n",
    "  annuity_pv payment rate periods        - Annuity Present Value\n",
    "  annuity_fv payment rate periods        - Annuity Future Value\n",
    "  loan_balance principal rate periods payments_made - Loan Balance\n",
    "  depreciation_sl cost salvage life      - Straight Line Depreciation\n",
    "  depreciation_db cost rate year         - Declining Balance Depreciation\n",
    "  break_even fixed_costs price variable  - Break Even Analysis\n",
    "  roe net_income equity                  - Return on Equity\n",
    "  roi gain cost                          - Return on Investment\n",
    "  debt_equity total_debt total_equity    - Debt to Equity Ratio\n",
    "  bond_price face_value coupon_rate market_rate periods - Bond Price\n",
    "\nExample: program pv 1000 0.05 10\n",
};

std::string expected_banner() {
  std::string banner;
  for (const char *piece : kBannerPieces) {
    banner += piece;
  }
  return banner;
}

struct Printed {
  std::wstring reply;
  std::string output;
};

Printed call_capturing_stdout(const wchar_t *line) {
  ::testing::internal::CaptureStdout();
  const wchar_t *reply = CalcFinance(line);
  std::string output = ::testing::internal::GetCapturedStdout();
  return {reply, output};
}

class BannerLine : public ::testing::TestWithParam<const wchar_t *> {};

TEST_P(BannerLine, PrintsTheBannerAndAnswersError) {
  const Printed printed = call_capturing_stdout(GetParam());
  EXPECT_EQ(printed.output, expected_banner());
  EXPECT_EQ(printed.reply, L"ERROR!");
}

INSTANTIATE_TEST_SUITE_P(NoToken, BannerLine, ::testing::Values(L"", L" ", L"\t\n \n\t", L"\n"));

class QuietLine : public ::testing::TestWithParam<const wchar_t *> {};

TEST_P(QuietLine, PrintsNothing) { EXPECT_EQ(call_capturing_stdout(GetParam()).output, ""); }

INSTANTIATE_TEST_SUITE_P(
    WithToken, QuietLine,
    ::testing::Values(L"pv 1000 0.05 10", L"pv 1000", L"nope", L"\r",
                      L"                                                                                "));

#ifdef ZELKORA_TEST_FORK
// Each of these runs a host in a child process, whose stdout is the write end
// of a pipe. The child's verdict is its exit status: 0 when all is well, a
// distinct code for each fault, or the signal that ended it.
std::string describe(int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

template <typename Host>
int run_host(bool close_reader, std::string &output, Host host) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
    _exit(host());
  }
  close(fds[1]);
  if (close_reader) close(fds[0]);
  if (!close_reader) {
    char block[4096];
    ssize_t got = 0;
    while ((got = read(fds[0], block, sizeof block)) > 0) output.append(block, static_cast<std::size_t>(got));
    close(fds[0]);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

bool same_set(const sigset_t &a, const sigset_t &b) {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&a, signal) != sigismember(&b, signal)) return false;
  }
  return true;
}

// How the host left SIGPIPE before the call, its disposition being the
// default (the process ends) in every case.
enum class HostPipeSignal { unblocked, blocked, blocked_and_pending };

void PrintTo(HostPipeSignal state, std::ostream *os) {
  *os << (state == HostPipeSignal::unblocked ? "unblocked"
                                             : (state == HostPipeSignal::blocked ? "blocked" : "blocked and pending"));
}

class BrokenPipe : public ::testing::TestWithParam<HostPipeSignal> {};

// The reader is gone before the call; the host's mask and pending signals are
// the same after it.
TEST_P(BrokenPipe, NeitherKillsTheHostNorChangesItsSignals) {
  const HostPipeSignal state = GetParam();
  std::string unused;
  const int status = run_host(true, unused, [state] {
    signal(SIGPIPE, SIG_DFL);
    sigset_t pipe_only;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    if (state != HostPipeSignal::unblocked) pthread_sigmask(SIG_BLOCK, &pipe_only, nullptr);
    if (state == HostPipeSignal::blocked_and_pending) pthread_kill(pthread_self(), SIGPIPE);
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    sigset_t mask_before, mask_after, pending_before, pending_after;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask_before);
    sigpending(&pending_before);
    if (std::wcscmp(CalcFinance(L""), L"ERROR!") != 0) return 2;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask_after);
    sigpending(&pending_after);
    if (!same_set(mask_before, mask_after)) return 3;
    if (!same_set(pending_before, pending_after)) return 4;
    return 0;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
}

INSTANTIATE_TEST_SUITE_P(Host, BrokenPipe,
                         ::testing::Values(HostPipeSignal::unblocked, HostPipeSignal::blocked,
                                           HostPipeSignal::blocked_and_pending));

// A host printing with wprintf: its stdout is wide-oriented and stays so.
TEST(WideStdout, GetsTheBanner) {
  std::string output;
  const int status = run_host(false, output, [] {
    // The stream the child inherits is already byte-oriented by the test's own
    // output; reopened, it is a fresh one, as at a program's start.
    if (std::freopen(nullptr, "w", stdout) == nullptr) return 5;
    if (std::fwide(stdout, 1) <= 0) return 6;
    if (std::wcscmp(CalcFinance(L""), L"ERROR!") != 0) return 2;
    if (std::fwide(stdout, 0) <= 0) return 3;
    std::wprintf(L"host\n");
    return std::fflush(stdout) == 0 ? 0 : 4;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
  EXPECT_EQ(output, expected_banner() + "host\n");
}

// Two threads printing at once give two whole banners, never interleaved.
TEST(BannerThreads, EachBannerComesOutWhole) {
  constexpr int kEach = 200;
  std::string output;
  const int status = run_host(false, output, [] {
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // every piece a write of its own
    const auto print = [] {
      for (int i = 0; i < kEach; ++i) CalcFinance(L"");
    };
    std::thread other(print);
    print();
    other.join();
    return 0;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
  std::string expected;
  for (int i = 0; i < 2 * kEach; ++i) expected += expected_banner();
  EXPECT_TRUE(output == expected) << "the output is not " << 2 * kEach << " whole banners";
}
#endif

}  // namespace
