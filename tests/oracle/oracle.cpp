/*
 * Works out the expected reply to a command line, independently of the C library's pow. reply_to
 * drives the path: the wide line becomes UTF-8, is split into tokens, and the first token picks a
 * row of the command table; the others are read as numbers and handed to that row's formula, whose
 * result is printed with two decimals and widened again. Powers go through MPFR, rounded once to a
 * double, and the rest is plain double arithmetic in a fixed order. Number reading and printing
 * share one "C" locale, made on first use, so the process's locale has no say. The last functions
 * turn text into printable form for failure messages.
 */
#include "oracle.hpp"

#include <locale.h>
#include <mpfr.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zelkora::oracle {
namespace {

// Tells UTF-16 wide strings from those with one code point per wchar_t. Both branches of each test
// on it are compiled everywhere.
constexpr bool kWide16 = sizeof(wchar_t) == 2;

// The formulas, each written from its documented equation: one IEEE double
// operation at a time, grouped as the parentheses say (this file is compiled
// with -ffp-contract=off, so no two of them are fused).

double pv(double future_value, double rate, double periods) { return future_value / power(rate + 1.0, periods); }

double fv(double present_value, double rate, double periods) { return power(rate + 1.0, periods) * present_value; }

// Without the zero case a - 1 would be 0 and the quotient 0/0. For 1000 at 0.01 over 3 periods, a
// is 1.030301 and the payment 340.02.
double pmt(double principal, double rate, double periods) {
  if (rate == 0.0) {
    return principal / periods;
  }
  const double a = power(rate + 1.0, periods);
  return ((a * principal) * rate) / (a - 1.0);
}

// With zero compounding periods and a finite time the exponent is 0, and power gives 1 for any
// base, even an infinity, so the result is the principal.
double ci(double principal, double rate, double time, double compounding_periods) {
  return power((rate / compounding_periods) + 1.0, time * compounding_periods) * principal;
}

double si(double principal, double rate, double time) { return ((rate * time) + 1.0) * principal; }

double mortgage(double principal, double annual_rate, double years) {
  const double n = years * 12.0;
  // The rate is multiplied by a rounded 1/12. Dividing by 12 can differ in the last bit, so the
  // two forms are not interchangeable here.
  const double r = annual_rate * (1.0 / 12.0);
  return pmt(principal, r, n);
}

// A nominal 0.12 compounded 12 times gives 1.01^12 - 1, about 0.1268. The subtraction makes the
// result not proportional to the rate.
double eff_rate(double nominal_rate, double compounding_periods) {
  return power((nominal_rate / compounding_periods) + 1.0, compounding_periods) - 1.0;
}

// Periods may be zero or negative, as loan_balance can pass what is left after more payments than
// periods. A payment of 100 at 0.05 over 2 periods is worth about 185.94.
double annuity_pv(double payment, double rate, double periods) {
  if (rate == 0.0) {
    return payment * periods;
  }
  return ((1.0 - power(rate + 1.0, -periods)) / rate) * payment;
}

// A zero rate would divide by zero, so the payments are simply added up. At 0.05, two payments of
// 100 grow to 205.
double annuity_fv(double payment, double rate, double periods) {
  if (rate == 0.0) {
    return payment * periods;
  }
  return ((power(rate + 1.0, periods) - 1.0) / rate) * payment;
}

// The balance is the present value of the payments still to come. A loan of 1000 at rate 0 over 10
// periods, with 4 paid, leaves 6 payments of 100, or 600.
double loan_balance(double principal, double rate, double periods, double payments_made) {
  const double p = pmt(principal, rate, periods);
  return annuity_pv(p, rate, periods - payments_made);
}

// The coupons are valued as an annuity and the face value as one payment at the end. Face 1000,
// coupon 0.05, market rate 0 and 10 periods give 500 + 1000.
double bond_price(double face_value, double coupon_rate, double market_rate, double periods) {
  const double c = face_value * coupon_rate;
  const double a = annuity_pv(c, market_rate, periods);
  const double f = pv(face_value, market_rate, periods);
  return f + a;
}

// Not linear in the cost: 10000 less 1000 over 5 years is 1800, but a cost of 20000 gives 3800.
// The table's last field is therefore false, as it is for roi.
double depreciation_sl(double cost, double salvage_value, double life_years) {
  return (cost - salvage_value) / life_years;
}

// The first year has exponent 0 and takes the rate on the full cost. Cost 1000 at 0.2 in year 3
// gives 0.64 * 1000 * 0.2 = 128.
double depreciation_db(double cost, double rate, double year) {
  const double e = year - 1.0;
  return (power(1.0 - rate, e) * cost) * rate;
}

// Equal price and variable cost divide by zero, which IEEE arithmetic turns into an infinity or a
// NaN; fixed2 prints either.
double break_even(double fixed_costs, double price_per_unit, double variable_cost_per_unit) {
  return fixed_costs / (price_per_unit - variable_cost_per_unit);
}

double roe(double net_income, double shareholders_equity) { return (net_income / shareholders_equity) * 100.0; }

double roi(double gain, double cost) { return ((gain - cost) / cost) * 100.0; }

double debt_equity(double total_debt, double total_equity) { return total_debt / total_equity; }

// kinds: a amount, r rate, n periods, m compounding frequency, d payments made.
const Command kCommands[] = {
    {"pv", 3, "Usage: pv future_value rate periods", "Present Value", "Value today of future cash flow",
     [](const double *v) { return pv(v[0], v[1], v[2]); }, "arn", true},
    {"fv", 3, "Usage: fv present_value rate periods", "Future Value", "Value at future date",
     [](const double *v) { return fv(v[0], v[1], v[2]); }, "arn", true},
    {"pmt", 3, "Usage: pmt principal rate periods", "Payment", "Regular payment amount",
     [](const double *v) { return pmt(v[0], v[1], v[2]); }, "arn", true},
    {"ci", 4, "Usage: ci principal rate time compounding_periods", "Compound Interest",
     "Total amount with compound interest", [](const double *v) { return ci(v[0], v[1], v[2], v[3]); }, "arnm", true},
    {"si", 3, "Usage: si principal rate time", "Simple Interest", "Total amount with simple interest",
     [](const double *v) { return si(v[0], v[1], v[2]); }, "arn", true},
    {"mortgage", 3, "Usage: mortgage principal annual_rate years", "Mortgage Payment", "Monthly mortgage payment",
     [](const double *v) { return mortgage(v[0], v[1], v[2]); }, "arn", true},
    {"eff_rate", 2, "Usage: eff_rate nominal_rate compounding_periods", "Effective Rate", "Effective annual rate",
     [](const double *v) { return eff_rate(v[0], v[1]); }, "rm", false},
    {"annuity_pv", 3, "Usage: annuity_pv payment rate periods", "Annuity Present Value", "Present value of annuity",
     [](const double *v) { return annuity_pv(v[0], v[1], v[2]); }, "arn", true},
    {"annuity_fv", 3, "Usage: annuity_fv payment rate periods", "Annuity Future Value", "Future value of annuity",
     [](const double *v) { return annuity_fv(v[0], v[1], v[2]); }, "arn", true},
    {"loan_balance", 4, "Usage: loan_balance principal rate periods payments_made", "Loan Balance",
     "Remaining loan balance", [](const double *v) { return loan_balance(v[0], v[1], v[2], v[3]); }, "arnd", true},
    {"depreciation_sl", 3, "Usage: depreciation_sl cost salvage_value life_years", "Straight Line Depreciation",
     "Annual depreciation amount", [](const double *v) { return depreciation_sl(v[0], v[1], v[2]); }, "aan", false},
    {"depreciation_db", 3, "Usage: depreciation_db cost rate year", "Declining Balance Depreciation",
     "Depreciation for specified year", [](const double *v) { return depreciation_db(v[0], v[1], v[2]); }, "arn", true},
    {"break_even", 3, "Usage: break_even fixed_costs price_per_unit variable_cost_per_unit", "Break Even Units",
     "Units needed to break even", [](const double *v) { return break_even(v[0], v[1], v[2]); }, "aaa", true},
    {"roe", 2, "Usage: roe net_income shareholders_equity", "Return on Equity", "ROE percentage",
     [](const double *v) { return roe(v[0], v[1]); }, "aa", true},
    {"roi", 2, "Usage: roi gain cost", "Return on Investment", "ROI percentage",
     [](const double *v) { return roi(v[0], v[1]); }, "aa", false},
    {"debt_equity", 2, "Usage: debt_equity total_debt total_equity", "Debt to Equity Ratio", "Debt/Equity ratio",
     [](const double *v) { return debt_equity(v[0], v[1]); }, "aa", true},
    {"bond_price", 4, "Usage: bond_price face_value coupon_rate market_rate periods", "Bond Price",
     "Current bond price", [](const double *v) { return bond_price(v[0], v[1], v[2], v[3]); }, "arrn", true},
};

constexpr std::string_view kError = "ERROR!";
constexpr std::string_view kUnknown = "Unknown function: ";
constexpr std::size_t kMostTokens = 5;  // the name and four numbers; later tokens are never looked at

// Narrower than is_c_space: a carriage return, vertical tab or form feed stays inside its token,
// so it spoils a name but is skipped in front of a number.
bool separates(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::vector<std::string> tokens_of(const std::string &line) {
  std::vector<std::string> tokens;
  std::string token;
  for (const char c : line) {
    if (!separates(c)) {
      token += c;
    } else if (!token.empty()) {
      tokens.push_back(token);
      token.clear();
    }
  }
  if (!token.empty()) {
    tokens.push_back(token);
  }
  // This limit also keeps reply_to within its array of four values.
  if (tokens.size() > kMostTokens) {
    tokens.resize(kMostTokens);
  }
  return tokens;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_c_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Made once and kept for the life of the process, since callers hold on to no copy and free
// nothing.
locale_t c_locale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) {
    std::perror("newlocale");
    std::abort();
  }
  return locale;
}

// Only for ASCII: where char is signed, a byte above 0x7F would widen to a wrong value.
std::wstring widen_ascii(std::string_view text) { return std::wstring(text.begin(), text.end()); }

// Cuts wide text to at most limit units, never between the halves of a UTF-16 pair.
std::wstring cut(std::wstring text, std::size_t limit) {
  if (text.size() > limit) {
    std::size_t n = limit;
    // If the last unit kept is a high surrogate, its partner is about to be cut off, so it goes
    // too and the text ends one unit short of the limit.
    if (kWide16 && n > 0 && static_cast<char16_t>(text[n - 1]) >= 0xD800 &&
        static_cast<char16_t>(text[n - 1]) <= 0xDBFF) {
      --n;
    }
    text.resize(n);
  }
  return text;
}

// The caller must have ruled out surrogates and values above 0x10FFFF, as encode_utf8 does. U+20AC
// becomes E2 82 AC.
void put_utf8(char32_t c, std::string &out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void put_wide(char32_t c, std::wstring &out) {
  if (kWide16 && c >= 0x10000) {
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten,
    // 0x200, give DE00.
    out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    out += static_cast<wchar_t>(c);
  }
}

// The well-formed UTF-8 byte sequences (Unicode's table of them): for each
// lead byte, how many continuation bytes follow and the range of the first;
// every later one is 80..BF.
struct Lead {
  unsigned char first, last;  // the lead bytes of the row
  std::size_t continuations;
  unsigned char low, high;  // range of the first continuation byte
};
// Leads 80..C1 and F5..FF have no row and never start a character. The narrowed ranges shut out
// overlong forms after E0 and F0, surrogates after ED, and values above 10FFFF after F4.
constexpr Lead kLeads[] = {
    {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF}, {0xE1, 0xEC, 2, 0x80, 0xBF}, {0xED, 0xED, 2, 0x80, 0x9F},
    {0xEE, 0xEF, 2, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x90, 0xBF}, {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
};

}  // namespace

std::span<const Command> commands() { return kCommands; }

// The match is exact, case included. The pointer leads into the static table and stays good; null
// means no such command.
const Command *find_command(std::string_view name) {
  for (const Command &command : kCommands) {
    if (command.name == name) {
      return &command;
    }
  }
  return nullptr;
}

double power(double base, double exponent) {
  // Double's exponent range in MPFR's terms (a significand in [1/2, 1)):
  // 2^-1074 is the least subnormal, and below 2^1024 the greatest value.
  const mpfr_exp_t saved_emin = mpfr_get_emin();
  const mpfr_exp_t saved_emax = mpfr_get_emax();
  mpfr_set_emin(-1073);
  mpfr_set_emax(1024);
  mpfr_t x;
  mpfr_t y;
  mpfr_t result;
  mpfr_init2(x, 53);
  mpfr_init2(y, 53);
  mpfr_init2(result, 53);
  mpfr_set_d(x, base, MPFR_RNDN);  // exact: both have 53 bits
  mpfr_set_d(y, exponent, MPFR_RNDN);
  // The return value says on which side of the true power the result was rounded.
  int inexact = mpfr_pow(result, x, y, MPFR_RNDN);
  // A subnormal has fewer than 53 bits and must be rounded again; knowing the side of the first
  // rounding avoids an error from rounding twice.
  inexact = mpfr_subnormalize(result, inexact, MPFR_RNDN);
  (void)inexact;
  const double value = mpfr_get_d(result, MPFR_RNDN);  // exact after subnormalize
  mpfr_clear(x);
  mpfr_clear(y);
  mpfr_clear(result);
  // MPFR keeps the exponent range outside its variables, so leaving it narrowed would affect other
  // MPFR work in the caller.
  mpfr_set_emin(saved_emin);
  mpfr_set_emax(saved_emax);
  return value;
}

std::string fixed2(double value) {
  // C libraries may print a NaN with a sign, so its text is settled here. Infinities come out of
  // printf as "inf" or "-inf", and -0.001 as "-0.00".
  if (std::isnan(value)) {
    return "nan";
  }
  // At most a sign, 309 integer digits, the point and two decimals.
  char text[400];
  const locale_t host = uselocale(c_locale());  // a '.' whatever locale the process has set
  std::snprintf(text, sizeof text, "%.2f", value);
  // uselocale changes the locale of the calling thread, so the one found must be put back.
  uselocale(host);
  return text;
}

// Finds the longest plain decimal number at the front and ignores the rest: "10years" is 10 and
// "1,5" is 1. Scanning first keeps strtod from taking forms it knows but this grammar lacks, so
// "0x1p3" and "inf" both read as 0.
double read_number(std::string_view token) {
  std::size_t i = 0;
  while (i < token.size() && is_c_space(token[i])) {
    ++i;
  }
  const std::size_t start = i;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    ++i;
  }
  std::size_t digits = 0;
  for (; i < token.size() && is_digit(token[i]); ++i) {
    ++digits;
  }
  if (i < token.size() && token[i] == '.') {
    for (++i; i < token.size() && is_digit(token[i]); ++i) {
      ++digits;
    }
  }
  // Digits on both sides of the point are counted together, so ".5" and "5." pass while "-", "."
  // and "-.e1" give 0.
  if (digits == 0) {
    return 0.0;
  }
  // An exponent counts only with at least one digit after its optional sign.
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < token.size() && (token[j] == '+' || token[j] == '-')) {
      ++j;
    }
    if (j < token.size() && is_digit(token[j])) {
      while (j < token.size() && is_digit(token[j])) {
        ++j;
      }
      // The end moves only past a complete exponent; for "3e+" it stays before the 'e' and the
      // value is 3.
      i = j;
    }
  }
  const std::string number(token.substr(start, i - start));
  char *end = nullptr;
  const double value = strtod_l(number.c_str(), &end, c_locale());
  // The text cut out above must be consumed whole by strtod; a difference means the two grammars
  // disagree, and no reply could be relied on.
  if (end != number.c_str() + number.size()) {
    std::fprintf(stderr, "oracle: strtod read \"%s\" otherwise\n", number.c_str());
    std::abort();
  }
  return value;
}

std::string encode_utf8(std::wstring_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = kWide16 ? static_cast<char16_t>(text[i]) : static_cast<char32_t>(text[i]);
    if (kWide16 && c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
      const char32_t next = static_cast<char16_t>(text[i + 1]);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
        ++i;
      }
    }
    // Catches a surrogate half without its partner and, where wchar_t is wide, any surrogate at
    // all, which UTF-8 cannot carry.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      c = U'?';
    }
    put_utf8(c, out);
  }
  return out;
}

std::wstring decode_utf8(std::string_view bytes) {
  std::wstring out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out += static_cast<wchar_t>(lead);
      ++i;
      continue;
    }
    const Lead *row = nullptr;
    for (const Lead &candidate : kLeads) {
      if (lead >= candidate.first && lead <= candidate.last) {
        row = &candidate;
      }
    }
    if (row == nullptr) {
      out += static_cast<wchar_t>(0xFFFD);
      ++i;
      continue;
    }
    // The maximal subpart: the lead and as many continuation bytes as fit
    // the table, which is the whole character or one replacement.
    char32_t c = lead & (0x7Fu >> (row->continuations + 1));
    std::size_t taken = 1;
    // For E2 82 41 the loop takes E2 and 82 and stops at 41, which gives one replacement
    // character; 41 is not consumed and is decoded next as 'A'.
    while (taken <= row->continuations && i + taken < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i + taken]);
      const unsigned char low = taken == 1 ? row->low : 0x80;
      const unsigned char high = taken == 1 ? row->high : 0xBF;
      if (b < low || b > high) {
        break;
      }
      c = (c << 6) | (b & 0x3Fu);
      ++taken;
    }
    if (taken == row->continuations + 1) {
      put_wide(c, out);
    } else {
      out += static_cast<wchar_t>(0xFFFD);
    }
    i += taken;
  }
  return out;
}

Reply reply_to(std::wstring_view line) {
  // The line ends at its first NUL. With none, find gives npos and substr keeps it all.
  line = line.substr(0, line.find(L'\0'));
  const std::string bytes = encode_utf8(line);
  // The limit counts UTF-8 bytes, not wide units, so a line of non-ASCII text reaches it sooner.
  if (bytes.size() > kLineMax) {
    return {widen_ascii(kError), false};
  }
  const std::vector<std::string> tokens = tokens_of(bytes);
  // A line of nothing but separators is the one case whose reply carries true.
  if (tokens.empty()) {
    return {widen_ascii(kError), true};
  }
  const Command *command = find_command(tokens[0]);
  if (command == nullptr) {
    // The name is decoded before the cut, so the limit here counts wide units and no character is
    // split.
    return {cut(decode_utf8(std::string(kUnknown) + tokens[0]), kLineMax), false};
  }
  if (tokens.size() < command->arity + 1) {
    return {widen_ascii(command->usage), false};
  }
  double values[4] = {0.0, 0.0, 0.0, 0.0};
  // Numbers beyond the arity, up to the fourth, are read too, but the formula does not look at
  // them.
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    values[i - 1] = read_number(tokens[i]);
  }
  const std::string head = std::string(command->title) + ": " + fixed2(command->formula(values));
  // A title and number that do not fit are an error, while a description that does not fit is
  // merely cut short below.
  if (head.size() > kLineMax) {
    return {widen_ascii(kError), false};
  }
  const std::string whole = head + " (" + std::string(command->description) + ")";
  return {widen_ascii(std::string_view(whole).substr(0, kLineMax)), false};
}

std::string printable(std::wstring_view text) {
  std::string out;
  for (const wchar_t c : text) {
    if (c >= 0x20 && c < 0x7F && c != L'\\') {
      out += static_cast<char>(c);
    } else {
      char code[32];
      std::snprintf(code, sizeof code, "\\u{%lx}", static_cast<unsigned long>(static_cast<std::uint32_t>(c)));
      out += code;
    }
  }
  return out;
}

std::string printable_bytes(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    // Bytes from 0x80 up fail this test whether char is signed or not; the cast below then keeps
    // them to two hex digits.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += c;
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += code;
    }
  }
  return out;
}

// Does not return: the escaped texts go to stderr and the process aborts.
void fail(const char *what, std::wstring_view line, std::wstring_view got, std::wstring_view expected) {
  std::fprintf(stderr, "property failed: %s\n  line:     \"%s\"\n  reply:    \"%s\"\n  expected: \"%s\"\n", what,
               printable(line).c_str(), printable(got).c_str(), printable(expected).c_str());
  std::abort();
}

}  // namespace zelkora::oracle
