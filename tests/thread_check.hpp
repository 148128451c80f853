// Calls from many threads at once, each reply compared with the reply its
// line gets from one thread alone. Shared by the native suite and the test of
// the Windows DLL, which calls through the address GetProcAddress gives.
#pragma once

#include <ZelkoraCalculatorFinance/command_entry.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cwchar>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace zelkora::test {

using CalcFunction = const wchar_t *(ZELKORA_FINANCE_CALL *)(const wchar_t *);

// Lines of every kind of reply: results written into the thread's storage,
// unknown commands (converted back through the code page), and the constant
// usage and error replies.
inline const std::vector<std::wstring> &thread_lines() {
  static const std::vector<std::wstring> lines = {
      L"pv 1000 0.05 10",
      L"fv 100 0.05 10",
      L"pmt 500 0.01 12",
      L"ci 100 0.05 10 12",
      L"si 100 0.05 10",
      L"mortgage 500 0.06 1",
      L"eff_rate 0.12 12",
      L"annuity_pv 100 0.05 10",
      L"annuity_fv 10 0.05 10",
      L"loan_balance 500 0.01 12 6",
      L"depreciation_sl 500 50 5",
      L"depreciation_db 500 0.2 3",
      L"break_even 500 25 15",
      L"roe 50 250",
      L"roi 150 100",
      L"debt_equity 300 200",
      L"bond_price 1000 0.05 0.06 10",
      L"fv 4503599627370496 0.0018 489",
      L"pmt 120 0 0",
      L"debt_equity -1e400 1",
      L"NOPE 1 2",
      L"caf\u00e9 1",
      L"pv 1000",
      L"fv 1e300 0 1",
      L"unknown_command_whose_name_is_long_enough_to_be_cut_where_the_reply_would_pass_its_limit",
  };
  return lines;
}

// Calls per thread: ZELKORA_THREAD_CALLS when set (the long run in CI), else
// the given count.
inline std::size_t calls_per_thread(std::size_t fallback) {
  const char *text = std::getenv("ZELKORA_THREAD_CALLS");
  if (text == nullptr || *text == '\0') {
    return fallback;
  }
  return static_cast<std::size_t>(std::strtoull(text, nullptr, 10));
}

// Each line's reply from the calling thread alone.
inline std::vector<std::wstring> replies_of(CalcFunction calc, const std::vector<std::wstring> &lines) {
  std::vector<std::wstring> replies;
  for (const std::wstring &line : lines) {
    replies.emplace_back(calc(line.c_str()));
  }
  return replies;
}

// One thread's share: `calls` calls from line `first` on, every reply checked
// as soon as it comes. The last reply is checked again once every thread has
// finished its calls, since it must stay valid until this thread calls again.
// Returns the wrong replies.
inline std::size_t check_lines(CalcFunction calc, const std::vector<std::wstring> &lines,
                               const std::vector<std::wstring> &expected, std::size_t first, std::size_t calls,
                               std::latch &all_done) {
  std::size_t wrong = 0;
  const wchar_t *reply = nullptr;
  std::size_t line = first % lines.size();
  for (std::size_t i = 0; i < calls; ++i) {
    line = (first + i) % lines.size();
    reply = calc(lines[line].c_str());
    if (std::wcscmp(reply, expected[line].c_str()) != 0) {
      ++wrong;
    }
  }
  all_done.arrive_and_wait();
  if (reply != nullptr && std::wcscmp(reply, expected[line].c_str()) != 0) {
    ++wrong;
  }
  return wrong;
}

// `threads` threads started at once, each on its own line, `calls` calls
// each. Returns the wrong replies of them all.
inline std::size_t wrong_replies_from_threads(CalcFunction calc, std::size_t threads, std::size_t calls) {
  const std::vector<std::wstring> &lines = thread_lines();
  const std::vector<std::wstring> expected = replies_of(calc, lines);
  std::atomic<std::size_t> wrong{0};
  std::latch start(static_cast<std::ptrdiff_t>(threads));
  std::latch done(static_cast<std::ptrdiff_t>(threads));
  std::vector<std::thread> running;
  for (std::size_t t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      start.arrive_and_wait();
      wrong += check_lines(calc, lines, expected, t, calls, done);
    });
  }
  for (std::thread &thread : running) {
    thread.join();
  }
  return wrong;
}

}  // namespace zelkora::test
