/*
 * Makes command lines by random draws, with a constant list of lines beside them. A line is a
 * command name followed by number texts: the command table sets how many numbers there are and, by
 * kind, what range they come from, except in the power lines, which name their commands outright.
 * All draws go through one engine, so any call that draws changes the lines that come after it for
 * the same seed. Two of the makers lean on the oracle's own arithmetic to place a result, and
 * next_line rotates through three kinds of line, leaving clean_line to direct callers.
 */
#include "case_generator.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace zelkora::oracle {
namespace {

// Multiplying by 2^52 moves only the exponent, and a double of at least 1 has no bit below 2^-52,
// so the product is a whole number. A power of 1 + 2^-52 prints as 4503599627370497.00.
constexpr const char *kTwoTo52Text = "4503599627370496";  // 2^52
// The size of this array is the range of a draw in three of the makers, so a new entry changes the
// lines they give for a seed.
constexpr std::size_t kFrequencies[] = {1, 2, 4, 12, 365};

std::string format(const char *pattern, double value) {
  char text[400];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// printf takes the width of "%.*f" as an int, so the precision must be narrowed before it is
// passed.
std::string format(const char *pattern, std::size_t precision, double value) {
  char text[400];
  std::snprintf(text, sizeof text, pattern, static_cast<int>(precision), value);
  return text;
}

// "0.0018" for (18, 4).
std::string decimal_fraction(std::size_t numerator, int digits) {
  // The numerator must stay below 10^digits: zero padding only widens, so (12345, 4) would come
  // out as "0.12345" and not as a value above 1.
  char text[32];
  std::snprintf(text, sizeof text, "0.%0*zu", digits, numerator);
  return text;
}

std::string join_texts(std::string_view name, const std::vector<std::string> &texts) {
  std::string line(name);
  for (const std::string &text : texts) {
    line += ' ';
    line += text;
  }
  return line;
}

// For names written in this code. A missing one stops the program, so callers may use the
// reference without a check.
const Command &command_named(std::string_view name) {
  const Command *command = find_command(name);
  if (command == nullptr) {
    std::fprintf(stderr, "case generator: no command %.*s\n", static_cast<int>(name.size()), name.data());
    std::abort();
  }
  return *command;
}

}  // namespace

CaseGenerator::CaseGenerator(std::uint64_t seed, bool one_line) : rng_(seed), one_line_(one_line) {}

// Gives 0 to n - 1. n must not be 0, since n - 1 would wrap to the largest size_t.
std::size_t CaseGenerator::pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

double CaseGenerator::uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

const Command &CaseGenerator::any_command() { return commands()[pick(commands().size())]; }

// Twelve outcomes are drawn and ten have their own case, so the default, a small fraction, comes
// up twice as often as any other form.
std::string CaseGenerator::number() {
  static const char *const kOddForms[] = {
      "x",   "-",     ".",      "10years", "1e",     "3e+",    ".5",
      "5.",  "-0",    "1,5",    "1e400",   "-1e400", "1e-400", "007",
      "\r2", "1.5E2", "0x1p3",  "inf",     "-nan",   "+.5e-3", "1e+",
      "\v7", "00.10", "1e-320", "2.5e-3x", "-.e1",   "+-1",    "9e99999999999999999999"};
  switch (pick(12)) {
    case 0:
      return std::to_string(pick(100));
    case 1:
      return format("%.*f", pick(7), uniform(0, 1));
    case 2:
      return format("%.*f", pick(5), uniform(0, 100000));
    case 3:
      // The draw becomes a double before 20 is taken away, as an unsigned 0 - 20 would wrap. The
      // scale runs from 10^-20 to 10^19.
      return format("%.3e", uniform(-9, 9) * power(10.0, static_cast<double>(pick(40)) - 20.0));
    case 4:
      return format("-%.2f", uniform(0, 5000));
    case 5:
      return format("+%.4f", uniform(0, 0.3));
    case 6:
      return format("%.17g", uniform(-1e6, 1e6));
    case 7: {
      std::string form = kOddForms[pick(std::size(kOddForms))];
      // A vertical tab keeps the point of the form: like the carriage return, it does not split
      // tokens and read_number skips it as leading space.
      if (one_line_ && form[0] == '\r') {
        form[0] = '\v';  // a carriage return would end batch mode's line
      }
      return form;
    }
    case 8:
      return std::to_string(pick(40) + 1);
    case 9:
      return "0";
    default:
      return format("%.*f", pick(4), uniform(0, 0.2));
  }
}

std::string CaseGenerator::separator() {
  static const char *const kSeparators[] = {" ", " ", " ", "  ", "\t", " \t ", "\n", " \n\t"};
  // The six entries without a line feed must stay in front, because one-line mode draws from those
  // alone.
  return kSeparators[one_line_ ? pick(6) : pick(std::size(kSeparators))];
}

std::string CaseGenerator::join(std::string_view name, const std::vector<double> &values) {
  std::vector<std::string> texts;
  for (const double value : values) {
    // Seventeen significant digits bring back the same double when read, which boundary_line
    // needs: a shorter text would move the result off its tie.
    texts.push_back(format("%.17g", value));
  }
  return join_texts(name, texts);
}

std::string CaseGenerator::typed_line() {
  const Command &command = any_command();
  std::string name(command.name);
  // One name in twenty is spoilt. None of the five changes yields another command's name, so such
  // a line is answered as unknown.
  if (pick(20) == 0) {
    switch (pick(5)) {
      case 0:
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        break;
      case 1:
        name += one_line_ ? '\v' : '\r';  // a carriage return would end batch mode's line
        break;
      case 2:
        name.pop_back();
        break;
      case 3:
        name += 'x';
        break;
      default:
        name = name.substr(0, 1);
        break;
    }
  }
  // One number short up to three too many, beside the fifth token that is never read.
  const std::size_t count = command.arity + 1 - pick(3) + pick(3);
  std::string line = pick(10) == 0 ? separator() : "";
  line += name;
  // The count cannot wrap below zero, as the smallest arity in the table is 2. For arity 3 it runs
  // from 2 to 6.
  for (std::size_t i = 0; i < count; ++i) {
    line += separator() + number();
  }
  return line;
}

std::string CaseGenerator::boundary_line() {
  const Command *command = nullptr;
  while (command == nullptr || !command->linear_in_first) {
    command = &any_command();
  }
  double values[4] = {0.0, 0.0, 0.0, 0.0};
  for (std::size_t i = 0; i < command->arity; ++i) {
    switch (static_cast<Kind>(command->kinds[i])) {
      case Kind::amount:
        values[i] = uniform(1, 100000);
        break;
      case Kind::rate:
        values[i] = uniform(0.001, 0.2);
        break;
      case Kind::periods:
        values[i] = static_cast<double>(pick(40) + 1);
        break;
      case Kind::frequency:
        values[i] = static_cast<double>(kFrequencies[pick(std::size(kFrequencies))]);
        break;
      case Kind::done:
        // Payments made come right after the periods in the kinds, so values[i - 1] is their
        // limit: with 12 periods a draw of 7.8 gives 7.
        values[i] = std::floor(uniform(0, i > 0 ? values[i - 1] : 1));
        break;
    }
  }
  const double result = command->formula(values);
  // A zero result cannot be scaled to a tie and would be divided by below, so the line falls back
  // to a typed one.
  if (!std::isfinite(result) || result == 0.0) {
    return typed_line();
  }
  // For a result of 123.456 the floor of 12345.6 is 12345, the tie is 123.455, and the first
  // number is scaled by 123.455 / 123.456. Taking the absolute value leaves the sign of that
  // number alone.
  const double tie = (std::floor(std::fabs(result) * 100.0) + 0.5) / 100.0;
  values[0] = values[0] * (tie / std::fabs(result));
  return join(command->name, std::vector<double>(values, values + command->arity));
}

std::string CaseGenerator::power_line() {
  switch (pick(6)) {
    case 0:  // compound interest with very many compounding periods
      return join(command_named("ci").name, {uniform(1, 10000), uniform(0.01, 2), static_cast<double>(pick(30) + 1),
                                             std::floor(uniform(1, 1e7)) + (pick(2) != 0 ? 0.5 : 0.0)});
    case 1:  // a tiny rate over very many periods
      return join(command_named("annuity_pv").name,
                  {uniform(1, 1000), uniform(1e-10, 1e-6), std::floor(uniform(1e5, 1e8))});
    case 2:
      return join(command_named("fv").name, {uniform(1, 1e6), uniform(0.001, 0.5), uniform(1, 600)});
    case 3:
      return join(command_named("eff_rate").name, {uniform(0.001, 0.5), std::floor(uniform(1, 1e6))});
    case 4: {
      // ((rate + 1) ^ periods) * 2^52 is exact and printed whole: every bit
      // of the power shows. Periods stay where the reply fits in a line.
      const std::size_t ten_thousandths = pick(5000) + 1;
      // Holds the power to about 10^40, so the scaled result has at most some 56 digits. At a rate
      // of 0.5, 40 / log10(1.5) allows about 227 periods; at 0.0001 the cap of 600 decides.
      const double most = std::fmin(600.0, 40.0 / std::log10(static_cast<double>(ten_thousandths) / 1e4 + 1.0));
      const double periods = pick(2) != 0 ? std::floor(uniform(1, most)) : uniform(1, most);
      return join_texts(command_named("fv").name,
                        {kTwoTo52Text, decimal_fraction(ten_thousandths, 4), format("%.17g", periods)});
    }
    default: {
      // The same through compound interest: (((rate / m) + 1) ^ (time * m)) * 2^52.
      const std::size_t m = kFrequencies[pick(std::size(kFrequencies))];
      const std::size_t thousandths = pick(300) + 1;
      // With rates up to 0.3 the second bound stays above 300, so 100 decides; the bound starts to
      // matter if the rates are raised.
      const double most =
          std::fmin(100.0, 40.0 / (static_cast<double>(m) *
                                   std::log10(static_cast<double>(thousandths) / 1e3 / static_cast<double>(m) + 1.0)));
      const double time = pick(2) != 0 ? std::floor(uniform(1, most)) : uniform(0, most);
      return join_texts(command_named("ci").name,
                        {kTwoTo52Text, decimal_fraction(thousandths, 3), format("%.6g", time), std::to_string(m)});
    }
  }
}

std::string CaseGenerator::clean_line() {
  const Command &command = any_command();
  std::vector<std::string> texts;
  char text[32];
  // One number is made per kind letter, so the kinds of a row must be as long as its arity.
  for (const char kind : command.kinds) {
    switch (static_cast<Kind>(kind)) {
      case Kind::amount:
        std::snprintf(text, sizeof text, "%zu.%02zu", 100 + pick(999900), pick(100));
        break;
      case Kind::rate:
        std::snprintf(text, sizeof text, "%s", decimal_fraction(1 + pick(1500), 4).c_str());
        break;
      case Kind::periods:
      case Kind::done:
        // Payments made are drawn independently here, unlike in boundary_line, and may exceed the
        // periods.
        std::snprintf(text, sizeof text, "%zu", 1 + pick(40));
        break;
      case Kind::frequency:
        std::snprintf(text, sizeof text, "%zu", kFrequencies[pick(std::size(kFrequencies))]);
        break;
    }
    texts.emplace_back(text);
  }
  return join_texts(command.name, texts);
}

std::string CaseGenerator::next_line() {
  // Only calls to this method move the rotation; calling a maker directly advances the engine but
  // not the turn.
  switch (made_++ % 3) {
    case 0:
      return typed_line();
    case 1:
      return boundary_line();
    default:
      return power_line();
  }
}

// Built on the first call and then shared, so the reference stays good for the rest of the run.
const std::vector<std::string> &fixed_lines() {
  static const std::vector<std::string> lines = {
      "fv 4503599627370496 0.0018 489",
      "fv 4503599627370496 0.05 1.5",
      "fv 9007199254740992 0.07 0.25",
      "fv 4503599627370497 0.00001 12345",
      "pv 9007199254740992 0.0018 489",
      "pv 9007199254740991 0.3 0.5",
      "ci 4503599627370496 0.05 10 12",
      "ci 4503599627370496 0.1 0.5 365",
      "annuity_fv 4503599627370496 0.0001 3",
      "depreciation_db 9007199254740992 0.1 7.5",
      "bond_price 4503599627370496 0.05 0.0018 489",
      "mortgage 4503599627370496 0.06 30",
      "mortgage 64501.986127041702 0.058492099981741104 7",
      "ci 72904.931815892924 0.012038831667310578 37 40",
      "pv 35752.588296075832 0.17470488785832181 21",
      "ci 38 284 0.2 90459.64 40",
      "fv 30969.965493583339 0.16236374600477613 213.37385837592885",
      "ci 8187.90538445121 1.1715287310675757 22 636529.5",
  };
  return lines;
}

}  // namespace zelkora::oracle
