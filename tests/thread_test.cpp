// Calls from many threads at once: every thread gets its own line's reply,
// and a reply stays valid while other threads call.
#include <gtest/gtest.h>

#include "thread_check.hpp"

namespace zelkora::test {
namespace {

TEST(Threads, SixteenAtOnceEachGetTheirLinesReply) {
  // A short run here; CI runs 200,000 calls a thread (ZELKORA_THREAD_CALLS).
  const std::size_t calls = calls_per_thread(5000);
  EXPECT_EQ(wrong_replies_from_threads(&CalcFinance, 16, calls), 0u) << "of " << 16 * calls << " calls";
}

TEST(Threads, RepliesOfDifferentThreadsLiveApart) {
  const wchar_t *mine = CalcFinance(L"roe 50 250");
  const wchar_t *theirs = nullptr;
  std::thread([&] { theirs = CalcFinance(L"roi 150 100"); }).join();
  EXPECT_NE(mine, theirs);
  EXPECT_STREQ(mine, L"Return on Equity: 20.00 (ROE percentage)");
}

}  // namespace
}  // namespace zelkora::test
