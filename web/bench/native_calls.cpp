// Calls per second of the native CalcFinance on the lines of a file, for
// setting the package's figure (calls.mjs) against it on the same lines.
//
//   native_calls LINES_FILE   (linked with the release preset's library)
#include <ZelkoraCalculatorFinance/command_entry.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <string>
#include <vector>

#include "utf8.hpp"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: native_calls LINES_FILE\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::vector<std::wstring> lines;
  for (std::string line; std::getline(in, line);) {
    std::wstring wide(line.size() + 1, L'\0');
    wide.resize(zelkora::utf8::decode(line.data(), line.size(), wide.data(), wide.size()));
    lines.push_back(wide);
  }
  std::size_t sink = 0;
  std::vector<double> rates;
  for (int pass = 0; pass < 10; ++pass) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::wstring &line : lines) {
      sink += std::wcscmp(CalcFinance(line.c_str()), L"ERROR!") == 0 ? 1u : 0u;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (pass > 0) {  // the first pass warms the caches up
      rates.push_back(static_cast<double>(lines.size()) / elapsed.count());
    }
  }
  std::sort(rates.begin(), rates.end());
  const double median = rates[rates.size() / 2];
  std::printf(
      "native CalcFinance: %.0f calls/s (%.0f ns a call; median of %zu passes over %zu lines; %zu of them ERROR!)\n",
      median, 1e9 / median, rates.size(), lines.size(), sink / 10);
  return 0;
}
