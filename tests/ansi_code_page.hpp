// Windows tests that hold only under one ANSI code page. ports.cmake runs them
// with the locale Wine takes its code page from and names that page in
// ZELKORA_ANSI_CODE_PAGE: a run that asked for a page and did not get it
// fails; any other run skips what is not for its page.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

namespace zelkora::test {

// Call from a fixture's SetUp: the test body then runs only under the page.
inline void require_ansi_code_page(UINT page) {
  const UINT actual = GetACP();
  if (actual == page) return;
  const char *asked = std::getenv("ZELKORA_ANSI_CODE_PAGE");
  if (asked != nullptr && std::strtoul(asked, nullptr, 10) == page) {
    FAIL() << "the environment asks for code page " << page << " but the ANSI code page is " << actual;
  }
  GTEST_SKIP() << "the ANSI code page is " << actual << ", not " << page;
}

}  // namespace zelkora::test
