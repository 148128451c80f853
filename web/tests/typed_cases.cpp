// Seeded cases of every typed function with the native library's results,
// for the npm package to give bit for bit (typed.test.mjs). One case a line:
// the function's name, its arguments, "=", its results; a double as the 16
// hex digits of its bits, a count, day number or `when` in decimal.
//
//   zelkora-typed-cases COUNT [SEED] > cases.txt
//
//   pv RATE NPER PMT FV WHEN = RESULT                (fv, pmt, nper alike)
//   ipmt RATE PER NPER PV FV WHEN = RESULT           (ppmt alike)
//   rate NPER PMT PV FV WHEN GUESS = STATUS RESULT
//   npv RATE N V... = RESULT
//   mirr FINANCE REINVEST N V... = RESULT
//   xnpv RATE N V... D... = RESULT
//   irr N V... = STATUS RESULT
//   irr_all N V... = STATUS COUNT ROOT...
//   xirr GUESS N V... D... = STATUS RESULT
//   schedule RATE NPER PV WHEN CENTS = STATUS PAYMENT... INTEREST... PRINCIPAL... BALANCE...
//   command NAME A B C D = RESULT                    (the command's arity of the four)
#include <ZelkoraCalculatorFinance/numbers.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

std::mt19937_64 random_bits;

double uniform(double low, double high) {
  return low + (high - low) * std::uniform_real_distribution<double>(0.0, 1.0)(random_bits);
}

long whole(long low, long high) { return std::uniform_int_distribution<long>(low, high)(random_bits); }

bool one_in(long n) { return whole(1, n) == 1; }

// Values where the formulas change branch, and values past the finance range.
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kEdges[] = {0.0,     -0.0,  1.0,    -1.0, 0.5,   1e-300,
                         -1e-300, 1e300, -1e300, kInf, -kInf, std::numeric_limits<double>::quiet_NaN(),
                         1e-17,   -0.99, 12.0,   360.0};

double edge() { return kEdges[whole(0, sizeof kEdges / sizeof kEdges[0] - 1)]; }

// Rates mostly in -0.99 .. 1, periods up to 1,000 (whole or not), amounts up
// to 1e12; one argument in twenty an edge value.
double a_rate() {
  if (one_in(20)) return edge();
  if (one_in(4)) return uniform(0, 0.02);
  return uniform(-0.99, 1);
}

double a_count() {
  if (one_in(20)) return edge();
  return one_in(3) ? uniform(0, 1000) : static_cast<double>(whole(0, 1000));
}

double an_amount() {
  if (one_in(20)) return edge();
  if (one_in(5)) return 0.0;
  const double magnitude = std::pow(10.0, uniform(-2, 12));
  return one_in(2) ? -magnitude : magnitude;
}

int a_when() { return one_in(50) ? static_cast<int>(whole(2, 3)) : static_cast<int>(whole(0, 1)); }

void put(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  std::printf(" %016" PRIx64, bits);
}

// Flows with sign changes: an outlay, then mostly returns, now and then a
// negative one; sometimes all of one sign or a non-finite value.
std::vector<double> flows(long most = 100) {
  const std::size_t n = static_cast<std::size_t>(one_in(30) ? whole(0, 1) : whole(2, most));
  std::vector<double> values(n);
  const double scale = std::pow(10.0, uniform(0, 9));
  for (std::size_t i = 0; i < n; ++i) {
    values[i] = i == 0 ? -scale * uniform(0.5, 2) : scale * uniform(-0.3, 1) / static_cast<double>(n) * 2;
  }
  if (n > 0 && one_in(25)) values[static_cast<std::size_t>(whole(0, static_cast<long>(n) - 1))] = edge();
  if (n > 0 && one_in(25)) values[0] = -values[0];
  return values;
}

std::vector<long long> dates(std::size_t n) {
  std::vector<long long> days(n);
  long long day = whole(-20000, 60000);
  for (std::size_t i = 0; i < n; ++i) {
    days[i] = day;
    day += whole(0, static_cast<long>(50 * 365 / (n + 1)));
  }
  if (n > 1 && one_in(25)) days[n - 1] = days[0] - 1;
  return days;
}

void put_flows(const std::vector<double> &values) {
  std::printf(" %zu", values.size());
  for (double v : values) put(v);
}

void put_days(const std::vector<long long> &days) {
  for (long long d : days) std::printf(" %lld", d);
}

struct Command {
  const char *name;
  int arity;
  double (*f4)(double, double, double, double);
  double (*f3)(double, double, double);
  double (*f2)(double, double);
};

const Command kCommands[] = {
    {"pv", 3, nullptr, zf_command_pv, nullptr},
    {"fv", 3, nullptr, zf_command_fv, nullptr},
    {"pmt", 3, nullptr, zf_command_pmt, nullptr},
    {"ci", 4, zf_command_ci, nullptr, nullptr},
    {"si", 3, nullptr, zf_command_si, nullptr},
    {"mortgage", 3, nullptr, zf_command_mortgage, nullptr},
    {"eff_rate", 2, nullptr, nullptr, zf_command_eff_rate},
    {"annuity_pv", 3, nullptr, zf_command_annuity_pv, nullptr},
    {"annuity_fv", 3, nullptr, zf_command_annuity_fv, nullptr},
    {"loan_balance", 4, zf_command_loan_balance, nullptr, nullptr},
    {"depreciation_sl", 3, nullptr, zf_command_depreciation_sl, nullptr},
    {"depreciation_db", 3, nullptr, zf_command_depreciation_db, nullptr},
    {"break_even", 3, nullptr, zf_command_break_even, nullptr},
    {"roe", 2, nullptr, nullptr, zf_command_roe},
    {"roi", 2, nullptr, nullptr, zf_command_roi},
    {"debt_equity", 2, nullptr, nullptr, zf_command_debt_equity},
    {"bond_price", 4, zf_command_bond_price, nullptr, nullptr},
};

void closed_form(const char *name, double (*f)(double, double, double, double, int), bool rate_first,
                 bool count_second) {
  const double a = rate_first ? a_rate() : a_count();
  const double b = count_second ? a_count() : an_amount();
  const double c = an_amount();
  const double d = one_in(3) ? 0.0 : an_amount();
  const int when = a_when();
  std::printf("%s", name);
  put(a), put(b), put(c), put(d);
  std::printf(" %d =", when);
  put(f(a, b, c, d, when));
  std::printf("\n");
}

void period_form(const char *name, double (*f)(double, double, double, double, double, int)) {
  const double rate = a_rate();
  const double nper = static_cast<double>(whole(1, 480));
  const double per = one_in(10) ? edge() : static_cast<double>(whole(0, static_cast<long>(nper) + 1));
  const double pv = an_amount();
  const double fv = one_in(3) ? 0.0 : an_amount();
  const int when = a_when();
  std::printf("%s", name);
  put(rate), put(per), put(nper), put(pv), put(fv);
  std::printf(" %d =", when);
  put(f(rate, per, nper, pv, fv, when));
  std::printf("\n");
}

void one_case(long i) {
  double r = 0;
  switch (i % 20) {
    case 0:
    case 1:
      closed_form("fv", zf_fv, true, true);
      break;
    case 2:
    case 3:
      closed_form("pv", zf_pv, true, true);
      break;
    case 4:
    case 5:
      closed_form("pmt", zf_pmt, true, true);
      break;
    case 6:
      closed_form("nper", zf_nper, true, false);
      break;
    case 7:
      period_form("ipmt", zf_ipmt);
      break;
    case 8:
      period_form("ppmt", zf_ppmt);
      break;
    case 9: {
      const double nper = a_count(), pmt = an_amount(), pv = an_amount(), fv = an_amount();
      const double guess = one_in(3) ? uniform(-0.5, 0.5) : 0.1;
      const int when = a_when();
      const zf_status status = zf_rate(nper, pmt, pv, fv, when, guess, &r);
      std::printf("rate");
      put(nper), put(pmt), put(pv), put(fv);
      std::printf(" %d", when);
      put(guess);
      std::printf(" = %d", status);
      put(r);
      std::printf("\n");
      break;
    }
    case 10:
    case 11: {
      const std::vector<double> values = flows();
      const zf_status status = zf_irr(values.data(), values.size(), &r);
      std::printf("irr");
      put_flows(values);
      std::printf(" = %d", status);
      put(r);
      std::printf("\n");
      break;
    }
    case 12: {
      const std::vector<double> values = flows();
      std::vector<double> roots(values.size() + 1);
      std::size_t count = 0;
      const zf_status status = zf_irr_all(values.data(), values.size(), roots.data(), roots.size(), &count);
      std::printf("irr_all");
      put_flows(values);
      std::printf(" = %d %zu", status, count);
      for (std::size_t k = 0; k < count; ++k) put(roots[k]);
      std::printf("\n");
      break;
    }
    case 13: {
      if (i % 40 == 33) {  // every other one: pmt, the other xirr's slot
        closed_form("pmt", zf_pmt, true, true);
        break;
      }
      // Up to 30 flows: xirr's paths are the same as with more, and a case
      // of 100 dated flows costs a few milliseconds.
      const std::vector<double> values = flows(30);
      const std::vector<long long> days = dates(values.size());
      const double guess = one_in(3) ? uniform(-0.5, 0.5) : 0.1;
      const zf_status status = zf_xirr(values.data(), days.data(), values.size(), guess, &r);
      std::printf("xirr");
      put(guess);
      put_flows(values);
      put_days(days);
      std::printf(" = %d", status);
      put(r);
      std::printf("\n");
      break;
    }
    case 14: {
      const double rate = a_rate();
      const std::vector<double> values = flows();
      std::printf("npv");
      put(rate);
      put_flows(values);
      std::printf(" =");
      put(zf_npv(rate, values.data(), values.size()));
      std::printf("\n");
      break;
    }
    case 15: {
      const double finance = a_rate(), reinvest = a_rate();
      const std::vector<double> values = flows();
      std::printf("mirr");
      put(finance), put(reinvest);
      put_flows(values);
      std::printf(" =");
      put(zf_mirr(values.data(), values.size(), finance, reinvest));
      std::printf("\n");
      break;
    }
    case 16: {
      const double rate = a_rate();
      const std::vector<double> values = flows();
      const std::vector<long long> days = dates(values.size());
      std::printf("xnpv");
      put(rate);
      put_flows(values);
      put_days(days);
      std::printf(" =");
      put(zf_xnpv(rate, values.data(), days.data(), values.size()));
      std::printf("\n");
      break;
    }
    case 17: {
      const double rate = one_in(10) ? edge() : uniform(0, 0.02);
      const std::size_t nper = static_cast<std::size_t>(whole(0, 40));
      const double pv = an_amount();
      const int when = a_when(), cents = static_cast<int>(whole(0, 1));
      std::vector<double> columns(4 * nper + 4);
      double *c = columns.data();
      const zf_status status =
          zf_amortization_schedule(rate, nper, pv, when, cents, c, c + nper, c + 2 * nper, c + 3 * nper);
      std::printf("schedule");
      put(rate);
      std::printf(" %zu", nper);
      put(pv);
      std::printf(" %d %d = %d", when, cents, status);
      if (status == ZF_OK) {
        for (std::size_t k = 0; k < 4 * nper; ++k) put(columns[k]);
      }
      std::printf("\n");
      break;
    }
    default: {
      const Command &command = kCommands[whole(0, sizeof kCommands / sizeof kCommands[0] - 1)];
      const double a = an_amount(), b = a_rate(), c = a_count(), d = one_in(2) ? a_count() : a_rate();
      const double result = command.f4 ? command.f4(a, b, c, d) : command.f3 ? command.f3(a, b, c) : command.f2(a, b);
      std::printf("command %s", command.name);
      put(a), put(b), put(c), put(d);
      std::printf(" =");
      put(result);
      std::printf("\n");
      break;
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fputs("usage: zelkora-typed-cases COUNT [SEED]\n", stderr);
    return 2;
  }
  const long count = std::strtol(argv[1], nullptr, 10);
  random_bits.seed(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261218u);
  for (long i = 0; i < count; ++i) one_case(i);
  return 0;
}
