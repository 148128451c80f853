// The spreadsheet functions through their C interface, row by row from
// tests/sheet/cases.txt (the help pages' examples, worked cases and error
// values; see the file's head for its format), plus what a table cannot
// say: null pointers, NaN and the error texts.
#include <ZelkoraCalculatorFinance/sheet.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An argument: a number (dates already serials) or a list.
struct Arg {
  // Set for a plain argument, and left at 0.0 when the argument is a braced list.
  double number = 0.0;
  std::vector<double> list;
  // Kept in step with list: the parser pushes each braced element into both, here with any
  // fraction cut off. A list can therefore serve as flows or as dates, and the function called
  // decides which of the two it reads.
  std::vector<long long> dates;
};

// The parsed arguments of one row, in written order. The accessors index without a bounds check,
// so the test compares items.size() with the function's arity before a call goes through them.
struct Args {
  std::vector<Arg> items;
  double number(size_t i) const { return items[i].number; }
  // Turns a number into the C interface's int flag. TRUE and FALSE are read as 1.0 and 0.0, and
  // any other non-zero number also gives 1.
  int flag(size_t i) const { return items[i].number != 0.0 ? 1 : 0; }
  const std::vector<double> &list(size_t i) const { return items[i].list; }
  // XNPV and XIRR pass the size of the flows as the count for both arrays, so a row for them must
  // hold at least as many dates as flows.
  const std::vector<long long> &dates(size_t i) const { return items[i].dates; }
};

using Call = zf_sheet_error (*)(const Args &, double *);
// Ties a name in the table to its C function. A new function needs one entry here, and its lambda
// must capture nothing, or it will not convert to the plain function pointer in call.
struct Function {
  const char *name;
  // Counts arguments as the row writes them, a braced list being one: NPV has arity 2, a rate and
  // a list, although its C function also takes the list's length.
  size_t arity;
  Call call;
};

// clang-format off
const Function kFunctions[] = {
    {"YEARFRAC", 3, [](const Args &a, double *r) { return zf_sheet_yearfrac(a.number(0), a.number(1), a.number(2), r); }},
    {"COUPDAYBS", 4, [](const Args &a, double *r) { return zf_sheet_coupdaybs(a.number(0), a.number(1), a.number(2), a.number(3), r); }},
    {"COUPDAYS", 4, [](const Args &a, double *r) { return zf_sheet_coupdays(a.number(0), a.number(1), a.number(2), a.number(3), r); }},
    {"COUPDAYSNC", 4, [](const Args &a, double *r) { return zf_sheet_coupdaysnc(a.number(0), a.number(1), a.number(2), a.number(3), r); }},
    {"COUPNCD", 4, [](const Args &a, double *r) { return zf_sheet_coupncd(a.number(0), a.number(1), a.number(2), a.number(3), r); }},
    {"COUPNUM", 4, [](const Args &a, double *r) { return zf_sheet_coupnum(a.number(0), a.number(1), a.number(2), a.number(3), r); }},
    {"COUPPCD", 4, [](const Args &a, double *r) { return zf_sheet_couppcd(a.number(0), a.number(1), a.number(2), a.number(3), r); }},
    {"PRICE", 7, [](const Args &a, double *r) { return zf_sheet_price(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5), a.number(6), r); }},
    {"YIELD", 7, [](const Args &a, double *r) { return zf_sheet_yield(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5), a.number(6), r); }},
    {"DURATION", 6, [](const Args &a, double *r) { return zf_sheet_duration(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5), r); }},
    {"MDURATION", 6, [](const Args &a, double *r) { return zf_sheet_mduration(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5), r); }},
    {"ACCRINT", 8, [](const Args &a, double *r) { return zf_sheet_accrint(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5), a.number(6), a.flag(7), r); }},
    {"ACCRINTM", 5, [](const Args &a, double *r) { return zf_sheet_accrintm(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), r); }},
    {"ODDFPRICE", 9, [](const Args &a, double *r) { return zf_sheet_oddfprice(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5), a.number(6), a.number(7), a.number(8), r); }},
    {"ODDFYIELD", 9, [](const Args &a, double *r) { return zf_sheet_oddfyield(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5), a.number(6), a.number(7), a.number(8), r); }},
    {"ODDLPRICE", 8, [](const Args &a, double *r) { return zf_sheet_oddlprice(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5), a.number(6), a.number(7), r); }},
    {"ODDLYIELD", 8, [](const Args &a, double *r) { return zf_sheet_oddlyield(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5), a.number(6), a.number(7), r); }},
    {"DISC", 5, [](const Args &a, double *r) { return zf_sheet_disc(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), r); }},
    {"INTRATE", 5, [](const Args &a, double *r) { return zf_sheet_intrate(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), r); }},
    {"RECEIVED", 5, [](const Args &a, double *r) { return zf_sheet_received(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), r); }},
    {"PRICEDISC", 5, [](const Args &a, double *r) { return zf_sheet_pricedisc(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), r); }},
    {"YIELDDISC", 5, [](const Args &a, double *r) { return zf_sheet_yielddisc(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), r); }},
    {"PRICEMAT", 6, [](const Args &a, double *r) { return zf_sheet_pricemat(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5), r); }},
    {"YIELDMAT", 6, [](const Args &a, double *r) { return zf_sheet_yieldmat(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5), r); }},
    {"TBILLEQ", 3, [](const Args &a, double *r) { return zf_sheet_tbilleq(a.number(0), a.number(1), a.number(2), r); }},
    {"TBILLPRICE", 3, [](const Args &a, double *r) { return zf_sheet_tbillprice(a.number(0), a.number(1), a.number(2), r); }},
    {"TBILLYIELD", 3, [](const Args &a, double *r) { return zf_sheet_tbillyield(a.number(0), a.number(1), a.number(2), r); }},
    {"SLN", 3, [](const Args &a, double *r) { return zf_sheet_sln(a.number(0), a.number(1), a.number(2), r); }},
    {"SYD", 4, [](const Args &a, double *r) { return zf_sheet_syd(a.number(0), a.number(1), a.number(2), a.number(3), r); }},
    {"DB", 5, [](const Args &a, double *r) { return zf_sheet_db(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), r); }},
    {"DDB", 5, [](const Args &a, double *r) { return zf_sheet_ddb(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), r); }},
    {"VDB", 7, [](const Args &a, double *r) { return zf_sheet_vdb(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5), a.flag(6), r); }},
    {"AMORLINC", 7, [](const Args &a, double *r) { return zf_sheet_amorlinc(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5), a.number(6), r); }},
    {"AMORDEGRC", 7, [](const Args &a, double *r) { return zf_sheet_amordegrc(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5), a.number(6), r); }},
    {"FV", 5, [](const Args &a, double *r) { return zf_sheet_fv(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), r); }},
    {"PV", 5, [](const Args &a, double *r) { return zf_sheet_pv(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), r); }},
    {"PMT", 5, [](const Args &a, double *r) { return zf_sheet_pmt(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), r); }},
    {"NPER", 5, [](const Args &a, double *r) { return zf_sheet_nper(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), r); }},
    {"IPMT", 6, [](const Args &a, double *r) { return zf_sheet_ipmt(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5), r); }},
    {"PPMT", 6, [](const Args &a, double *r) { return zf_sheet_ppmt(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5), r); }},
    {"RATE", 6, [](const Args &a, double *r) { return zf_sheet_rate(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5), r); }},
    {"NPV", 2, [](const Args &a, double *r) { return zf_sheet_npv(a.number(0), a.list(1).data(), a.list(1).size(), r); }},
    {"IRR", 2, [](const Args &a, double *r) { return zf_sheet_irr(a.list(0).data(), a.list(0).size(), a.number(1), r); }},
    {"MIRR", 3, [](const Args &a, double *r) { return zf_sheet_mirr(a.list(0).data(), a.list(0).size(), a.number(1), a.number(2), r); }},
    {"XNPV", 3, [](const Args &a, double *r) { return zf_sheet_xnpv(a.number(0), a.list(1).data(), a.dates(2).data(), a.list(1).size(), r); }},
    {"XIRR", 3, [](const Args &a, double *r) { return zf_sheet_xirr(a.list(0).data(), a.dates(1).data(), a.list(0).size(), a.number(2), r); }},
    {"CUMIPMT", 6, [](const Args &a, double *r) { return zf_sheet_cumipmt(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5), r); }},
    {"CUMPRINC", 6, [](const Args &a, double *r) { return zf_sheet_cumprinc(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5), r); }},
    {"ISPMT", 4, [](const Args &a, double *r) { return zf_sheet_ispmt(a.number(0), a.number(1), a.number(2), a.number(3), r); }},
    {"PDURATION", 3, [](const Args &a, double *r) { return zf_sheet_pduration(a.number(0), a.number(1), a.number(2), r); }},
    {"RRI", 3, [](const Args &a, double *r) { return zf_sheet_rri(a.number(0), a.number(1), a.number(2), r); }},
    {"FVSCHEDULE", 2, [](const Args &a, double *r) { return zf_sheet_fvschedule(a.number(0), a.list(1).data(), a.list(1).size(), r); }},
    {"EFFECT", 2, [](const Args &a, double *r) { return zf_sheet_effect(a.number(0), a.number(1), r); }},
    {"NOMINAL", 2, [](const Args &a, double *r) { return zf_sheet_nominal(a.number(0), a.number(1), r); }},
    {"DOLLARDE", 2, [](const Args &a, double *r) { return zf_sheet_dollarde(a.number(0), a.number(1), r); }},
    {"DOLLARFR", 2, [](const Args &a, double *r) { return zf_sheet_dollarfr(a.number(0), a.number(1), r); }},
};
// clang-format on

// Days since 1899-12-30 (the test's own count: whole years of 365 days and
// the leap days before them, then the months).
long long serial_of(int y, int m, int d) {
  // Days before each month in a common year, indexed by m - 1, so m must be 1 to 12. From March
  // on, a leap year's extra day is added separately.
  static const int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const auto leap = [](int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; };
  long long days = 0;
  // Counts the whole years before y, so 1900 itself adds nothing. For 2008-02-15: 108 years of 365
  // days plus 26 leap days make 39446, then 31 + 15 makes 39492, and the final 1 gives serial
  // 39493.
  for (int year = 1900; year < y; ++year) days += leap(year) ? 366 : 365;
  days += kBefore[m - 1] + (m > 2 && leap(y) ? 1 : 0) + d;
  return days + 1;  // 1900-01-01 is serial 2
}

// A reader of one row: NAME(args) = expected.
class Row {
 public:
  // Keeps its own copy of the text, since the parser walks it by position and strtod needs a
  // terminated string that stays in place.
  explicit Row(const std::string &text) : s_(text) {}

  // Reads from left to right with a single position and no backing up. It appends to name and
  // args, so both must come in empty. On false they may hold what was read before the mismatch.
  bool parse(std::string *name, Args *args, std::string *expected) {
    skip();
    while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) != 0)) *name += s_[pos_++];
    if (!eat('(')) return false;
    skip();
    // Tries the closing bracket first, so NAME() yields no arguments. Otherwise the loop below
    // would read at least one.
    if (!eat(')')) {
      do {
        Arg a;
        skip();
        if (eat('{')) {
          do {
            bool is_date = false;
            // Each element goes through the same reader as a plain argument, so a list may mix
            // numbers and DATE(...) terms. Semicolons part the elements, leaving the comma to part
            // the arguments.
            const double v = scalar(&is_date);
            a.list.push_back(v);
            a.dates.push_back(static_cast<long long>(v));
            skip();
          } while (eat(';'));
          if (!eat('}')) return false;
        } else {
          bool is_date = false;
          a.number = scalar(&is_date);
        }
        args->items.push_back(a);
        skip();
      } while (eat(','));
      // Also catches text that is no number: scalar reads it as 0 without moving on, so neither a
      // comma nor this bracket matches and the row is refused.
      if (!eat(')')) return false;
    }
    skip();
    if (!eat('=')) return false;
    skip();
    *expected = s_.substr(pos_);
    while (!expected->empty() && std::isspace(static_cast<unsigned char>(expected->back())) != 0) expected->pop_back();
    return true;
  }

 private:
  void skip() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_])) != 0) ++pos_;
  }
  // Takes c if it comes next after any spaces. On a mismatch only the spaces are consumed, so the
  // caller can try another character.
  bool eat(char c) {
    skip();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool word(const char *w) {
    skip();
    const std::string t(w);
    // compare cuts the range at the end of the text, so a remainder shorter than the word just
    // fails to match. pos_ never passes the end, which compare would answer with an exception.
    if (s_.compare(pos_, t.size(), t) == 0) {
      pos_ += t.size();
      return true;
    }
    return false;
  }
  // Reads one value: a date as its serial, a truth value as 1 or 0, or a number. The words are
  // tried before strtod, which would take nothing from them and return 0.
  double scalar(bool *is_date) {
    skip();
    if (word("DATE(")) {
      // Year, month and day are read in separate statements because each read moves pos_; as
      // arguments of a single call their order would be unspecified. The commas are consumed here,
      // so DATE(2008,2,15) counts as one argument of the row.
      const int y = static_cast<int>(scalar(is_date));
      eat(',');
      const int m = static_cast<int>(scalar(is_date));
      eat(',');
      const int d = static_cast<int>(scalar(is_date));
      eat(')');
      *is_date = true;
      return static_cast<double>(serial_of(y, m, d));
    }
    if (word("TRUE")) return 1.0;
    if (word("FALSE")) return 0.0;
    const char *start = s_.c_str() + pos_;
    char *end = nullptr;
    const double v = std::strtod(start, &end);
    // Advances by exactly what strtod took. When it took nothing, end equals start and the
    // position stays, leaving the next expected character to settle whether the row is well
    // formed.
    pos_ += static_cast<size_t>(end - start);
    return v;
  }
  std::string s_;
  size_t pos_ = 0;
};

// Digits after the decimal point and significant digits of a literal.
void digits_of(const std::string &e, int *after_point, int *significant) {
  *after_point = 0;
  *significant = 0;
  bool point = false;
  // Zeros before the first non-zero digit are not significant, though those after the point still
  // count as decimals: 0.052 gives 3 after the point and 2 significant. Later zeros count in both:
  // 10.50 gives 2 and 4.
  bool leading = true;
  for (char c : e) {
    if (c == '.') {
      point = true;
    } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
      if (point) ++*after_point;
      if (c != '0') leading = false;
      if (!leading) ++*significant;
    }
  }
}

// One row of the table, kept as text. It is parsed inside its own test, so a malformed row fails
// alone and is named by its line.
struct Case {
  int line;
  std::string text;
};

// The included file must expand to string literals, which become this array's initializer. The
// table is thus compiled into the test, and no file is opened when it runs.
const char kCases[] =
#include "sheet_cases.inc"
    ;

std::vector<Case> read_cases() {
  std::vector<Case> cases;
  std::istringstream in(kCases);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before blank lines and # comments are skipped, so the number in a failure message is
    // the line's place in the whole table, starting from 1.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    cases.push_back({number, line});
  }
  return cases;
}

class SheetCase : public ::testing::TestWithParam<Case> {};

TEST_P(SheetCase, GivesTheTablesAnswer) {
  const Case &c = GetParam();
  std::string name;
  Args args;
  std::string expected;
  // Assertions rather than expectations here and below: each later step uses what the earlier one
  // established, and the call would index past the arguments if their count were wrong.
  ASSERT_TRUE(Row(c.text).parse(&name, &args, &expected)) << "line " << c.line << ": cannot read " << c.text;
  const Function *f = nullptr;
  for (const Function &candidate : kFunctions) {
    if (name == candidate.name) f = &candidate;
  }
  ASSERT_NE(f, nullptr) << "line " << c.line << ": no function " << name;
  ASSERT_EQ(args.items.size(), f->arity) << "line " << c.line;
  // A marker value that shows whether the function wrote its result. The error branch requires it
  // to be unchanged.
  double result = -12345.0;
  const zf_sheet_error e = f->call(args, &result);
  // An expected value starting with # is an error text, compared through zf_sheet_error_text, so
  // the table can hold #NUM! as a spreadsheet shows it.
  if (expected[0] == '#') {
    EXPECT_STREQ(zf_sheet_error_text(e), expected.c_str()) << "line " << c.line << ": " << c.text;
    EXPECT_EQ(result, -12345.0) << "an error writes nothing";
    return;
  }
  ASSERT_EQ(e, ZF_SHEET_OK) << "line " << c.line << ": " << c.text << " gave " << zf_sheet_error_text(e);
  const double want = std::strtod(expected.c_str(), nullptr);
  int after_point = 0;
  int significant = 0;
  digits_of(expected, &after_point, &significant);
  // Seventeen significant digits are enough to identify one double, so such a row demands the very
  // same value. Shorter literals are treated as rounded and get a tolerance.
  if (significant >= 17) {
    EXPECT_EQ(result, want) << "line " << c.line << ": " << c.text;
  } else {
    // Allows half a unit of the last decimal written: 94.63 has two, so the result may differ by
    // 0.005. The factor 1 + 1e-9 keeps a result lying on that edge from failing through binary
    // rounding.
    EXPECT_LE(std::fabs(result - want), 0.5 * std::pow(10.0, -after_point) * (1 + 1e-9))
        << "line " << c.line << ": " << c.text << " gave " << result;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SheetCase, ::testing::ValuesIn(read_cases()),
                         [](const ::testing::TestParamInfo<Case> &param) {
                           // Makes names such as PV_line12; the line number keeps rows of the same
                           // function apart, as GoogleTest needs unique names. It also takes only
                           // letters, digits and underscores, so a row must start with the
                           // function's name and have no space before the bracket.
                           std::string n = param.param.text.substr(0, param.param.text.find('('));
                           return n + "_line" + std::to_string(param.param.line);
                         });

// The SLN arguments are valid, so the null result pointer alone causes the error. The two array
// calls share r, whose 7.0 must survive both.
TEST(SheetBoundary, NullResultOrArraysAreValueErrorsAndWriteNothing) {
  EXPECT_EQ(zf_sheet_sln(1, 0, 1, nullptr), ZF_SHEET_VALUE);
  double r = 7.0;
  EXPECT_EQ(zf_sheet_npv(0.1, nullptr, 3, &r), ZF_SHEET_VALUE);
  EXPECT_EQ(zf_sheet_xirr(nullptr, nullptr, 2, 0.1, &r), ZF_SHEET_VALUE);
  EXPECT_EQ(r, 7.0);
}

// Pairs a NaN with a second fault in most calls, so the code returned shows which check comes
// first.
TEST(SheetBoundary, NaNIsAValueErrorAndInfinityANumError) {
  double r = 0.0;
  EXPECT_EQ(zf_sheet_price(NAN, 43054, 0.0575, 0.065, 100, 2, 0, &r), ZF_SHEET_VALUE);
  EXPECT_EQ(zf_sheet_price(39493, 43054, 0.0575, INFINITY, 100, 2, 0, &r), ZF_SHEET_NUM);
  EXPECT_EQ(zf_sheet_effect(NAN, INFINITY, &r), ZF_SHEET_VALUE) << "the first bad argument decides";
  // The arguments' own faults in their order, then the conditions between
  // them (settlement before maturity), in every family alike.
  EXPECT_EQ(zf_sheet_disc(39493, 39600, NAN, 100, 7, &r), ZF_SHEET_VALUE);
  // Settlement lies after maturity and the third argument is NaN. The value error shows that
  // single arguments are checked before the order of the dates.
  EXPECT_EQ(zf_sheet_disc(39600, 39493, NAN, 100, 0, &r), ZF_SHEET_VALUE);
  // The NaN stands before the basis of 7 in the argument list, so it is the one reported.
  EXPECT_EQ(zf_sheet_pricemat(39493, 39600, 39000, NAN, 0.05, 7, &r), ZF_SHEET_VALUE);
  EXPECT_EQ(zf_sheet_tbillprice(39600, 39493, NAN, &r), ZF_SHEET_VALUE);
  EXPECT_EQ(zf_sheet_price(43054, 39493, NAN, 0.065, 100, 2, 0, &r), ZF_SHEET_VALUE);
}

// Pins the texts that the table's error rows are compared with; a changed text would also fail
// those rows.
TEST(SheetBoundary, ErrorTexts) {
  EXPECT_STREQ(zf_sheet_error_text(ZF_SHEET_OK), "");
  EXPECT_STREQ(zf_sheet_error_text(ZF_SHEET_NUM), "#NUM!");
  EXPECT_STREQ(zf_sheet_error_text(ZF_SHEET_VALUE), "#VALUE!");
  EXPECT_STREQ(zf_sheet_error_text(ZF_SHEET_DIV0), "#DIV/0!");
}

}  // namespace
