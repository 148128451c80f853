// CalcFinance against an independent reference on many seeded random and
// rounding-boundary command lines. The reference reads numbers with the C
// library's strtod, writes them with snprintf("%.2f") and computes each
// formula from its documented equation, written out again here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "command/command_entry.h"
#include "formulas/power.hpp"

namespace {

// x ^ y: the module's own correctly rounded power (formulas/power.hpp).
using zelkora::formulas::power;

using Args = std::vector<double>;

double pmt(double principal, double rate, double periods) {
  // At rate zero a is 1, so the quotient below would be 0 / 0; the principal is split evenly
  // instead.
  if (rate == 0.0) return principal / periods;
  const double a = power(rate + 1.0, periods);
  // The grouping matters: replies are compared as text, and close to a rounding tie a change in
  // the last bit can alter the printed hundredth.
  return ((a * principal) * rate) / (a - 1.0);
}

double annuity_pv(double payment, double rate, double periods) {
  if (rate == 0.0) return payment * periods;
  return ((1.0 - power(rate + 1.0, -periods)) / rate) * payment;
}

struct Command {
  const char *name;
  // Numbers required after the name; reference_reply ignores further tokens.
  std::size_t numbers;
  const char *title;
  const char *description;
  std::function<double(const Args &)> formula;
  // boundary_line draws until it meets an entry with true here, so at least one must have it.
  bool linear_in_first;  // scaling the first number scales the result
};

const std::vector<Command> &commands() {
  // Built once, so references to entries stay valid. Entries are picked by index, so adding or
  // reordering them changes the lines a seed produces.
  static const std::vector<Command> table = {
      {"pv", 3, "Present Value", "Value today of future cash flow",
       [](const Args &a) { return a[0] / power(a[1] + 1.0, a[2]); }, true},
      {"fv", 3, "Future Value", "Value at future date",
       [](const Args &a) { return power(a[1] + 1.0, a[2]) * a[0]; }, true},
      {"pmt", 3, "Payment", "Regular payment amount", [](const Args &a) { return pmt(a[0], a[1], a[2]); }, true},
      {"ci", 4, "Compound Interest", "Total amount with compound interest",
       [](const Args &a) { return power((a[1] / a[3]) + 1.0, a[2] * a[3]) * a[0]; }, true},
      {"si", 3, "Simple Interest", "Total amount with simple interest",
       [](const Args &a) { return ((a[1] * a[2]) + 1.0) * a[0]; }, true},
      {"mortgage", 3, "Mortgage Payment", "Monthly mortgage payment",
       [](const Args &a) { return pmt(a[0], a[1] * (1.0 / 12.0), a[2] * 12.0); }, true},
      {"eff_rate", 2, "Effective Rate", "Effective annual rate",
       [](const Args &a) { return power((a[0] / a[1]) + 1.0, a[1]) - 1.0; }, false},
      {"annuity_pv", 3, "Annuity Present Value", "Present value of annuity",
       [](const Args &a) { return annuity_pv(a[0], a[1], a[2]); }, true},
      {"annuity_fv", 3, "Annuity Future Value", "Future value of annuity",
       [](const Args &a) {
         if (a[1] == 0.0) return a[0] * a[2];
         return ((power(a[1] + 1.0, a[2]) - 1.0) / a[1]) * a[0];
       },
       true},
      {"loan_balance", 4, "Loan Balance", "Remaining loan balance",
       [](const Args &a) { return annuity_pv(pmt(a[0], a[1], a[2]), a[1], a[2] - a[3]); }, false},
      {"depreciation_sl", 3, "Straight Line Depreciation", "Annual depreciation amount",
       [](const Args &a) { return (a[0] - a[1]) / a[2]; }, false},
      {"depreciation_db", 3, "Declining Balance Depreciation", "Depreciation for specified year",
       [](const Args &a) { return (power(1.0 - a[1], a[2] - 1.0) * a[0]) * a[1]; }, true},
      {"break_even", 3, "Break Even Units", "Units needed to break even",
       [](const Args &a) { return a[0] / (a[1] - a[2]); }, true},
      {"roe", 2, "Return on Equity", "ROE percentage", [](const Args &a) { return (a[0] / a[1]) * 100.0; }, true},
      {"roi", 2, "Return on Investment", "ROI percentage",
       [](const Args &a) { return ((a[0] - a[1]) / a[1]) * 100.0; }, false},
      {"debt_equity", 2, "Debt to Equity Ratio", "Debt/Equity ratio", [](const Args &a) { return a[0] / a[1]; },
       true},
      {"bond_price", 4, "Bond Price", "Current bond price",
       [](const Args &a) {
         // For 1000 at coupon 0.1, yield 0.1 and 1 period, c is 100, the annuity about 90.91 and
         // the discounted face 909.09, together 1000.
         const double c = a[0] * a[1];
         const double annuity = annuity_pv(c, a[2], a[3]);
         const double face = a[0] / power(a[2] + 1.0, a[3]);
         return face + annuity;
       },
       false},
  };
  return table;
}

std::string fixed2(double value) {
#if defined(_WIN32)
  // MinGW-w64's printf drops the sign of a NaN; glibc's keeps it.
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
#endif
  // The largest double has 309 digits before the point; with sign, point, two decimals and
  // terminator it still fits.
  char text[400];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The order of the checks decides the reply: an overlong line gets ERROR! even if its name is
// unknown, and a known name with too few numbers gets usage before any number is read.
std::string reference_reply(const std::string &line) {
  if (line.size() > 79) return "ERROR!";
  std::vector<std::string> tokens;
  std::string token;
  // The added space ends the last token, which would otherwise never be pushed.
  for (char c : line + " ") {
    // A carriage return does not separate, so "pv\r" stays one token and is an unknown name.
    if (c == ' ' || c == '\t' || c == '\n') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  if (tokens.empty()) return "ERROR!";
  // The name and four numbers are the most an entry needs, so the cap never makes a complete line
  // look short.
  const std::size_t count = tokens.size() < 5 ? tokens.size() : 5;
  for (const Command &command : commands()) {
    // The match is exact and case-sensitive: "PV" falls through to the unknown reply.
    if (tokens[0] != command.name) continue;
    if (count < command.numbers + 1) return std::string("Usage: ") + command.name;  // compared as a prefix
    Args args;
    for (std::size_t i = 1; i <= command.numbers; ++i) {
      // +0 where strtod converts nothing (MinGW-w64's keeps the sign of "-").
      char *end = nullptr;
      // strtod takes the longest numeric prefix, so "10years" counts as 10, and "1e400" overflows
      // to infinity; no token is rejected.
      const double value = std::strtod(tokens[i].c_str(), &end);
      args.push_back(end == tokens[i].c_str() ? 0.0 : value);
    }
    const std::string number = fixed2(command.formula(args));
    const std::string head = std::string(command.title) + ": " + number;
    // A number too long for the reply is refused, not cut: "pv 1e100 0 1" has 101 digits before
    // the point. Only the description may be truncated.
    if (head.size() > 79) return "ERROR!";
    return (head + " (" + command.description + ")").substr(0, 79);
  }
  // The prefix takes 18 characters, leaving 61 for the name.
  return ("Unknown function: " + tokens[0]).substr(0, 79);
}

class LineMaker {
 public:
  explicit LineMaker(unsigned seed) : rng_(seed) {}

  std::string number() {
    // Draws 10 and 11 have no case of their own and go to default, so small rates come up more
    // often.
    switch (pick(12)) {
      case 0: return std::to_string(pick(100));
      case 1: return format("%.*f", pick(7), uniform(0, 1));
      case 2: return format("%.*f", pick(5), uniform(0, 100000));
      case 3: return format("%.3e", uniform(-9, 9) * power(10.0, static_cast<double>(pick(40)) - 20.0));
      case 4: return format("-%.2f", uniform(0, 5000));
      case 5: return format("+%.4f", uniform(0, 0.3));
      case 6: return format("%.17g", uniform(-1e6, 1e6));
      // Partial, signed, overflowing and underflowing spellings. The bound given to pick must
      // equal the length of this list.
      case 7: return std::vector<std::string>{"x", "-", ".", "10years", "1e", "3e+", ".5", "5.", "-0", "1,5",
                                              "1e400", "-1e400", "1e-400", "007", "\r2", "1.5E2"}[pick(16)];
      case 8: return std::to_string(pick(40) + 1);
      case 9: return "0";
      default: return format("%.*f", pick(4), uniform(0, 0.2));
    }
  }

  std::string separator() {
    static const char *const kSeparators[] = {" ", " ", " ", "  ", "\t", " \t ", "\n"};
    return kSeparators[pick(7)];
  }

  std::string line() {
    const auto &table = commands();
    const Command &command = table[pick(table.size())];
    std::string name = command.name;
    // One line in twenty gets a wrong name, while its count of numbers still follows the command
    // drawn above.
    if (pick(20) == 0) name = std::vector<std::string>{"PV", "pv\r", "p", "bond", "x", "Roe"}[pick(6)];
    // Gives from one number too few to three too many, before the loop's cap of six. The smallest
    // entry needs 2, so the unsigned sum never drops below 1.
    const std::size_t numbers = command.numbers + 1 - pick(3) + pick(3);
    std::vector<std::string> values;
    for (std::size_t i = 0; i < numbers && i < 6; ++i) values.push_back(number());
    return join(name, values);
  }

  // A line whose exact result lies within a few ulps of a rounding tie
  // (x.xx5): the first number is scaled to put it there.
  std::string boundary_line() {
    const auto &table = commands();
    const Command *command = nullptr;
    while (command == nullptr || !command->linear_in_first) command = &table[pick(table.size())];
    Args args;
    std::vector<std::string> values;
    args.push_back(uniform(1, 1000));
    for (std::size_t i = 1; i < command->numbers; ++i) {
      args.push_back(i == 1 ? uniform(0.001, 0.2) : static_cast<double>(pick(30)) + 1.0);
    }
    const double result = command->formula(args);
    // A result of 613.9132 becomes 61391.32, floors to 61391 and gives the tie 613.915. The
    // absolute value keeps the scale factor positive, so a negative result keeps its sign.
    const double tie = (std::floor(std::fabs(result) * 100.0) + 0.5) / 100.0;
    args[0] = args[0] * (tie / std::fabs(result));
    // Seventeen significant digits let strtod recover exactly the same double.
    for (double a : args) values.push_back(format("%.17g", a));
    return join(command->name, values);
  }

 private:
  // Every draw advances the shared rng_, so adding or moving one changes all later lines of that
  // seed.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  static std::string format(const char *pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
  }
  static std::string format(const char *pattern, std::size_t precision, double value) {
    char text[400];
    // The * in the pattern reads an int, hence the cast from size_t.
    std::snprintf(text, sizeof text, pattern, static_cast<int>(precision), value);
    return text;
  }
  std::string join(const std::string &name, const std::vector<std::string> &values) {
    std::string line = pick(10) == 0 ? separator() : "";
    line += name;
    for (const std::string &value : values) line += separator() + value;
    return line;
  }

  std::mt19937 rng_;
};

// Converts char by char, which is enough because LineMaker emits only ASCII.
std::wstring widen_ascii(const std::string &text) {
  return std::wstring(text.begin(), text.end());
}

std::string narrow_ascii(const wchar_t *text) {
  std::string out;
  for (; *text != 0; ++text) out += static_cast<char>(*text);
  return out;
}

void expect_matches_reference(const std::string &line) {
  const std::string expected = reference_reply(line);
  // The reply is copied at once, since a later call may rewrite its storage.
  const std::string reply = narrow_ascii(CalcFinance(widen_ascii(line).c_str()));
  if (expected.rfind("Usage: ", 0) == 0) {
    // The reference knows only the start of a usage reply; the added space makes sure the whole
    // name matched.
    EXPECT_EQ(reply.rfind(expected + " ", 0), 0u) << "line: " << line << "\nreply: " << reply;
  } else {
    EXPECT_EQ(reply, expected) << "line: " << line;
  }
}

TEST(Reference, RandomLinesMatch) {
  LineMaker maker(20261218);
  for (int i = 0; i < 20000; ++i) {
    const std::string line = maker.line();
    if (line.find_first_not_of(" \t\n") == std::string::npos) continue;  // the banner has tests of its own
    expect_matches_reference(line);
    // Stops at the first mismatch, so one defect does not print thousands of failures.
    if (HasFailure()) return;
  }
}

TEST(Reference, RoundingBoundaryLinesMatch) {
  LineMaker maker(7);
  for (int i = 0; i < 20000; ++i) {
    expect_matches_reference(maker.boundary_line());
    if (HasFailure()) return;
  }
}

}  // namespace
