// Writes seeded command lines for comparing the replies of builds for
// different targets: typed-looking random lines, lines whose result lies
// within a few ulps of a cent's rounding tie, and lines whose result rests on
// a large power (long compounding, tiny rates over many periods).
//
//   case_lines COUNT [SEED] > lines.txt
//   zelkora-finance - < lines.txt > replies.txt   (on each target, then diff)
//
// The lines depend only on the seed: the generator is built and run on the
// build machine, never on the target.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

struct Command {
  const char *name;
  int numbers;
  bool linear_in_first;  // scaling the first number scales the result
};

const std::vector<Command> kCommands = {
    {"pv", 3, true},          {"fv", 3, true},           {"pmt", 3, true},          {"ci", 4, true},
    {"si", 3, true},          {"mortgage", 3, true},     {"eff_rate", 2, false},    {"annuity_pv", 3, true},
    {"annuity_fv", 3, true},  {"loan_balance", 4, true}, {"depreciation_sl", 3, false},
    {"depreciation_db", 3, true}, {"break_even", 3, true}, {"roe", 2, true},        {"roi", 2, false},
    {"debt_equity", 2, true}, {"bond_price", 4, true}};

// The result of a command, grouped as the module groups it; only used to put
// a line near a tie, so the C library's pow is good enough here.
double result(const std::string &name, const std::vector<double> &a) {
  auto pmt = [](double p, double r, double n) {
    if (r == 0.0) return p / n;
    const double x = std::pow(r + 1.0, n);
    return ((x * p) * r) / (x - 1.0);
  };
  auto annuity_pv = [](double p, double r, double n) {
    if (r == 0.0) return p * n;
    return ((1.0 - std::pow(r + 1.0, -n)) / r) * p;
  };
  if (name == "pv") return a[0] / std::pow(a[1] + 1.0, a[2]);
  if (name == "fv") return std::pow(a[1] + 1.0, a[2]) * a[0];
  if (name == "pmt") return pmt(a[0], a[1], a[2]);
  if (name == "ci") return std::pow((a[1] / a[3]) + 1.0, a[2] * a[3]) * a[0];
  if (name == "si") return ((a[1] * a[2]) + 1.0) * a[0];
  if (name == "mortgage") return pmt(a[0], a[1] * (1.0 / 12.0), a[2] * 12.0);
  if (name == "annuity_pv") return annuity_pv(a[0], a[1], a[2]);
  if (name == "annuity_fv") return a[1] == 0.0 ? a[0] * a[2] : ((std::pow(a[1] + 1.0, a[2]) - 1.0) / a[1]) * a[0];
  if (name == "loan_balance") return annuity_pv(pmt(a[0], a[1], a[2]), a[1], a[2] - a[3]);
  if (name == "depreciation_db") return (std::pow(1.0 - a[1], a[2] - 1.0) * a[0]) * a[1];
  if (name == "break_even") return a[0] / (a[1] - a[2]);
  if (name == "roe") return (a[0] / a[1]) * 100.0;
  if (name == "debt_equity") return a[0] / a[1];
  if (name == "bond_price") return a[0] / std::pow(a[2] + 1.0, a[3]) + annuity_pv(a[0] * a[1], a[2], a[3]);
  return 0.0;
}

class Maker {
 public:
  explicit Maker(unsigned long seed) : rng_(seed) {}

  std::string random_line() {
    const Command &c = kCommands[pick(kCommands.size())];
    std::string line = c.name;
    const int count = c.numbers - 1 + static_cast<int>(pick(3));
    for (int i = 0; i < count; ++i) line += " " + number();
    return line;
  }

  std::string boundary_line() {
    const Command *c = nullptr;
    while (c == nullptr || !c->linear_in_first) c = &kCommands[pick(kCommands.size())];
    std::vector<double> a{uniform(1, 100000)};
    for (int i = 1; i < c->numbers; ++i) {
      a.push_back(i == 1 ? uniform(0.001, 0.2) : static_cast<double>(pick(40) + 1));
    }
    if (std::string(c->name) == "loan_balance") a[3] = std::floor(a[2] / 2);
    if (std::string(c->name) == "bond_price") a[2] = uniform(0.001, 0.2);
    const double r = result(c->name, a);
    if (!std::isfinite(r) || r == 0.0) return random_line();
    const double tie = (std::floor(std::fabs(r) * 100.0) + 0.5) / 100.0;
    a[0] = a[0] * (tie / std::fabs(r));
    return join(c->name, a);
  }

  std::string power_line() {
    switch (pick(4)) {
      case 0:  // compound interest with many compounding periods
        return join("ci", {uniform(1, 10000), uniform(0.01, 2), static_cast<double>(pick(30) + 1),
                           std::floor(uniform(1, 1e7)) + (pick(2) ? 0.5 : 0.0)});
      case 1:  // a tiny rate over very many periods
        return join("annuity_pv", {uniform(1, 1000), uniform(1e-10, 1e-6), std::floor(uniform(1e5, 1e8))});
      case 2:
        return join("fv", {uniform(1, 1e6), uniform(0.001, 0.5), uniform(1, 600)});
      default:
        return join("eff_rate", {uniform(0.001, 0.5), std::floor(uniform(1, 1e6))});
    }
  }

 private:
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

  std::string number() {
    char text[64];
    switch (pick(6)) {
      case 0: std::snprintf(text, sizeof text, "%d", static_cast<int>(pick(1000))); break;
      case 1: std::snprintf(text, sizeof text, "%.*f", static_cast<int>(pick(5)), uniform(0, 0.3)); break;
      case 2: std::snprintf(text, sizeof text, "%.2f", uniform(0, 100000)); break;
      case 3: std::snprintf(text, sizeof text, "%d", static_cast<int>(pick(40) + 1)); break;
      case 4: std::snprintf(text, sizeof text, "-%.2f", uniform(0, 5000)); break;
      default: std::snprintf(text, sizeof text, "%.17g", uniform(-1e6, 1e6)); break;
    }
    return text;
  }

  static std::string join(const char *name, const std::vector<double> &a) {
    std::string line = name;
    char text[64];
    for (double v : a) {
      std::snprintf(text, sizeof text, " %.17g", v);
      line += text;
    }
    return line;
  }

  std::mt19937_64 rng_;
};

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fputs("usage: case_lines COUNT [SEED]\n", stderr);
    return 2;
  }
  const long count = std::strtol(argv[1], nullptr, 10);
  Maker maker(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 20261218ul);
  for (long i = 0; i < count; ++i) {
    const std::string line = i % 3 == 0 ? maker.random_line() : i % 3 == 1 ? maker.boundary_line() : maker.power_line();
    std::printf("%s\n", line.c_str());
  }
  return 0;
}
