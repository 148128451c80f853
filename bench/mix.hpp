// A seeded mix of clean command lines over all seventeen commands, the same
// on every run and every machine: its own generator, no library distribution
// (those differ between standard libraries).
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command_table.hpp"
#include "splitmix64.hpp"

namespace zelkora::bench {

using Generator = test::SplitMix64;

// One line of the mix: its row, its numbers as 8-bit tokens, and the whole
// line as the wide text a host would pass.
struct MixLine {
  const CommandRow *command = nullptr;
  std::vector<std::string> numbers;
  std::wstring wide;
};

namespace detail {

// Writes units / 10^decimals as a plain decimal ("1234.56", "0.0425", "12").
inline std::string decimal(std::uint64_t units, int decimals) {
  std::string digits = std::to_string(units);
  if (decimals == 0) {
    return digits;
  }
  const auto d = static_cast<std::size_t>(decimals);
  if (digits.size() <= d) {
    digits.insert(0, d + 1 - digits.size(), '0');
  }
  digits.insert(digits.size() - d, 1, '.');
  return digits;
}

// Kinds of argument, chosen per command so that every result is finite and
// its line short: an amount, a rate per period, a count of periods, a
// compounding frequency.
inline std::string argument(Generator &g, char kind) {
  switch (kind) {
    case 'a':
      return decimal(g.between(100'00, 1'000'000'00), 2);
    case 'r':
      return decimal(g.between(1, 1500), 4);
    case 'n':
      return decimal(g.between(1, 40), 0);
    default: {  // 'm'
      constexpr std::uint64_t kFrequencies[] = {1, 2, 4, 12, 365};
      return decimal(kFrequencies[g.between(0, 4)], 0);
    }
  }
}

// The kinds of each command's numbers, in table order.
inline constexpr std::string_view kArgumentKinds[] = {
    "arn",  "arn", "arn", "arnm", "arn", "arn", "rm", "arn",  "arn",
    "arnn", "aan", "arn", "aaa",  "aa",  "aa",  "aa", "arrn",
};

}  // namespace detail

// Means "any command" to make_lines.
inline constexpr std::size_t kAnyCommand = static_cast<std::size_t>(-1);

// count lines of the table's row `only`, or of commands chosen at random
// from the whole table when only is kAnyCommand.
inline std::vector<MixLine> make_lines(std::size_t count, std::uint64_t seed, std::size_t only = kAnyCommand) {
  const std::span<const CommandRow> table = command_table();
  static_assert(std::size(detail::kArgumentKinds) == 17);
  Generator g(seed);
  std::vector<MixLine> mix(count);
  for (MixLine &line : mix) {
    const std::size_t row = only == kAnyCommand ? g.between(0, table.size() - 1) : only;
    line.command = &table[row];
    std::string text(table[row].name);
    for (const char kind : detail::kArgumentKinds[row]) {
      line.numbers.push_back(detail::argument(g, kind));
      text += ' ';
      text += line.numbers.back();
    }
    line.wide.assign(text.begin(), text.end());  // ASCII only
  }
  return mix;
}

}  // namespace zelkora::bench
