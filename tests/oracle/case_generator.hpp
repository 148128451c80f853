// The one generator of seeded command lines, over the oracle's command list:
// for the reference test, the ports' reply comparison
// (tools/ports/case_lines.cpp) and the batch benchmark. The lines depend only
// on the seed and the standard library's random distributions, so they are
// made on the build machine, never on a target.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "oracle.hpp"

namespace zelkora::oracle {

// Fixed lines worth answering on every target: results near 2^52 and 2^53,
// whose integer part shows every bit of the power behind them, and lines on
// which the C libraries' pow functions were seen to part by an ulp.
const std::vector<std::string> &fixed_lines();

class CaseGenerator {
 public:
  // one_line: no line feed or carriage return inside a line, so that each
  // line stays one line of batch mode's input.
  explicit CaseGenerator(std::uint64_t seed, bool one_line = false);

  // A line as a person might type it: any command or a near miss of a name,
  // too few or too many numbers, odd number forms, runs of separators.
  std::string typed_line();

  // A line whose exact result lies within a few ulps of a cent's rounding
  // tie: the first number, which the result is linear in, is scaled to put it
  // there, so the last bit of every operation decides the last digit.
  std::string boundary_line();

  // A line whose reply rests on a power: long compounding, tiny rates over
  // very many periods, and lines that print a power scaled by 2^52 whole, so
  // that every one of its 53 bits shows.
  std::string power_line();

  // A clean line over all seventeen commands, in ranges where every result is
  // finite and every reply short: amounts with cents, rates per period up to
  // 0.15, whole periods from 1 to 40, compounding 1, 2, 4, 12 or 365 times.
  std::string clean_line();

  // typed, boundary and power lines in turn.
  std::string next_line();

 private:
  std::size_t pick(std::size_t n);
  double uniform(double lo, double hi);
  std::string number();
  std::string separator();
  const Command &any_command();
  std::string join(std::string_view name, const std::vector<double> &values);

  std::mt19937_64 rng_;
  bool one_line_;
  std::uint64_t made_ = 0;
};

}  // namespace zelkora::oracle
