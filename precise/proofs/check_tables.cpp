// Checks the constants of precise/exp_log_tables.hpp with MPFR at 1200 bits
// and prints, as `name tenths` (log2 of the bound times ten, rounded up),
// the figures the comments of precise/elementary.hpp and
// power/power_kernel.hpp rely on; exit status 1 when a constant lacks a
// property the code needs (a significand too wide, a table entry off its
// interval, a coefficient not the nearest pair).
//
//   g++ -std=c++20 -I precise precise/proofs/check_tables.cpp -lmpfr -lgmp
#include <gmp.h>
#include <mpfr.h>

#include <cmath>
#include <cstdio>

#include "exp_log_tables.hpp"

namespace t = zelkora::dd::tables;

namespace {

int failures = 0;

void require(bool ok, const char *what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what);
    ++failures;
  }
}

// The significant bits of a double.
int significant_bits(double v) {
  if (v == 0.0) return 0;
  int e = 0;
  double m = std::frexp(std::fabs(v), &e);
  int bits = 0;
  while (m != 0.0) {
    m = (m * 2.0) - std::floor(m * 2.0);
    ++bits;
  }
  return bits;
}

double log2_of(mpfr_t v) {
  mpfr_t a;
  mpfr_init2(a, 1200);
  mpfr_abs(a, v, MPFR_RNDN);
  const double r = mpfr_zero_p(a) ? -2000.0 : std::log2(mpfr_get_d(a, MPFR_RNDU));
  mpfr_clear(a);
  return r;
}

void print_bound(const char *name, double log2_value) {
  std::printf("%s %d\n", name, static_cast<int>(std::ceil(log2_value * 10.0)));
}

}  // namespace

int main() {
  mpfr_t ln2, v, w, u;
  mpfr_inits2(1200, ln2, v, w, u, static_cast<mpfr_ptr>(nullptr));
  mpfr_const_log2(ln2, MPFR_RNDN);

  // ln 2 = kLn2Hi + kLn2Lo: e kLn2Hi exact for |e| < 2^11.
  require(significant_bits(t::kLn2Hi) <= 42, "kLn2Hi has at most 42 bits");
  mpfr_set_d(v, t::kLn2Hi, MPFR_RNDN);
  mpfr_add_d(v, v, t::kLn2Lo, MPFR_RNDN);
  mpfr_sub(v, v, ln2, MPFR_RNDN);
  print_bound("ln2_pair", log2_of(v));

  // ln 2 / 128 = A + B + C: k A and k B exact for |k| < 2^18.
  require(significant_bits(t::kLn2By128A) <= 35 && significant_bits(t::kLn2By128B) <= 35,
          "kLn2By128A and kLn2By128B have at most 35 bits");
  mpfr_set_d(v, t::kLn2By128A, MPFR_RNDN);
  mpfr_add_d(v, v, t::kLn2By128B, MPFR_RNDN);
  mpfr_add_d(v, v, t::kLn2By128C, MPFR_RNDN);
  mpfr_div_ui(w, ln2, 128, MPFR_RNDN);
  mpfr_sub(v, v, w, MPFR_RNDN);
  print_bound("ln2_by_128_triple", log2_of(v));
  mpfr_ui_div(w, 128, ln2, MPFR_RNDN);
  require(mpfr_get_d(w, MPFR_RNDN) == t::k128ByLn2, "k128ByLn2 is 128 / ln 2 rounded");

  // 1/3 = kThirdHi + kThirdLo.
  mpfr_set_d(v, t::kThirdHi, MPFR_RNDN);
  mpfr_add_d(v, v, t::kThirdLo, MPFR_RNDN);
  mpfr_set_ui(w, 1, MPFR_RNDN);
  mpfr_div_ui(w, w, 3, MPFR_RNDN);
  mpfr_sub(v, v, w, MPFR_RNDN);
  print_bound("third_pair", log2_of(v));

  // The logarithm's table: c of 12 bits, -ln c to 2^-106 of itself, and
  // z = m c - 1 over each entry's interval of m.
  double worst_log = -2000.0;
  double worst_z = -2000.0;
  for (std::size_t i = 0; i < t::kLog.size(); ++i) {
    const t::LogEntry &entry = t::kLog[i];
    require(significant_bits(entry.c) <= 12, "a table c has at most 12 bits");
    mpfr_set_d(w, entry.c, MPFR_RNDN);
    mpfr_log(w, w, MPFR_RNDN);
    mpfr_neg(w, w, MPFR_RNDN);  // -ln c
    mpfr_set_d(v, entry.neg_ln_hi, MPFR_RNDN);
    mpfr_add_d(v, v, entry.neg_ln_lo, MPFR_RNDN);
    mpfr_sub(v, v, w, MPFR_RNDN);
    if (!mpfr_zero_p(w)) {
      mpfr_div(v, v, w, MPFR_RNDN);
      worst_log = std::fmax(worst_log, log2_of(v));
    } else {
      require(mpfr_zero_p(v), "-ln 1 is 0");
    }
    // m in [(i + first) / 256, (i + first + 1) / 256), within [1/sqrt 2, sqrt 2).
    const int n = static_cast<int>(i) + t::kLogFirst;
    for (int end = 0; end < 2; ++end) {
      double m = (n + end) / 256.0;
      if (end == 1) m = std::nextafter(m, 0.0);
      m = std::fmax(m, 0x1.6a09e667f3bccp-1);
      m = std::fmin(m, 0x1.6a09e667f3bccp+0);
      mpfr_set_d(v, m, MPFR_RNDN);
      mpfr_mul_d(v, v, entry.c, MPFR_RNDN);
      mpfr_sub_ui(v, v, 1, MPFR_RNDN);
      worst_z = std::fmax(worst_z, log2_of(v));
    }
  }
  print_bound("log_table", worst_log);
  print_bound("log_table_z", worst_z);  // |z| <= 2^-8

  // 2^(j/128) = hi + lo.
  double worst_exp = -2000.0;
  for (std::size_t j = 0; j < t::kExp2.size(); ++j) {
    mpfr_set_ui(w, static_cast<unsigned long>(j), MPFR_RNDN);
    mpfr_div_ui(w, w, 128, MPFR_RNDN);
    mpfr_exp2(w, w, MPFR_RNDN);
    mpfr_set_d(v, t::kExp2[j].hi, MPFR_RNDN);
    mpfr_add_d(v, v, t::kExp2[j].lo, MPFR_RNDN);
    mpfr_sub(v, v, w, MPFR_RNDN);
    mpfr_div(v, v, w, MPFR_RNDN);
    worst_exp = std::fmax(worst_exp, log2_of(v));
  }
  print_bound("exp2_table", worst_exp);

  // 2^(k/128) - 1 = hi + lo for k = -64 .. 64.
  double worst_minus_1 = -2000.0;
  for (int k = -64; k <= 64; ++k) {
    if (k == 0) continue;
    mpfr_set_si(w, k, MPFR_RNDN);
    mpfr_div_ui(w, w, 128, MPFR_RNDN);
    mpfr_exp2(w, w, MPFR_RNDN);
    mpfr_sub_ui(w, w, 1, MPFR_RNDN);
    const zelkora::dd::Value &entry = t::kExp2Minus1[static_cast<std::size_t>(k + 64)];
    mpfr_set_d(v, entry.hi, MPFR_RNDN);
    mpfr_add_d(v, v, entry.lo, MPFR_RNDN);
    mpfr_sub(v, v, w, MPFR_RNDN);
    mpfr_div(v, v, w, MPFR_RNDN);
    worst_minus_1 = std::fmax(worst_minus_1, log2_of(v));
  }
  require(t::kExp2Minus1[64].hi == 0.0 && t::kExp2Minus1[64].lo == 0.0, "2^0 - 1 is 0");
  print_bound("exp2_minus_1_table", worst_minus_1);

  // The series' leading coefficients: each pair the nearest to its value
  // (the proofs use them so).
  mpfr_set_ui(u, 1, MPFR_RNDN);
  for (std::size_t d = 0; d < t::kExpSeries.size(); ++d) {
    mpfr_div_ui(u, u, static_cast<unsigned long>(d + 1), MPFR_RNDN);  // 1 / (d + 1)!
    const double hi = mpfr_get_d(u, MPFR_RNDN);
    mpfr_sub_d(v, u, hi, MPFR_RNDN);
    require(t::kExpSeries[d].hi == hi && t::kExpSeries[d].lo == mpfr_get_d(v, MPFR_RNDN),
            "kExpSeries[d] is 1 / (d + 1)! as the nearest pair");
  }
  for (std::size_t d = 0; d < t::kLogSeries.size(); ++d) {
    mpfr_set_si(u, d % 2 == 0 ? 1 : -1, MPFR_RNDN);
    mpfr_div_ui(u, u, static_cast<unsigned long>(d + 1), MPFR_RNDN);
    const double hi = mpfr_get_d(u, MPFR_RNDN);
    mpfr_sub_d(v, u, hi, MPFR_RNDN);
    require(t::kLogSeries[d].hi == hi && t::kLogSeries[d].lo == mpfr_get_d(v, MPFR_RNDN),
            "kLogSeries[d] is (-1)^d / (d + 1) as the nearest pair");
  }

  // Where c != 1 (m off [255/256, 257/256)), with e = 0: ln m = -ln c +
  // ln(1 + z), and the largest |ln(1 + z)| / |ln m| and |z| / |ln m| over
  // each entry's interval of m. Both are monotone in m on an interval that
  // leaves out 1, so their ends bound them.
  double worst_log_ratio = -2000.0;
  double worst_z_ratio = -2000.0;
  for (std::size_t i = 0; i < t::kLog.size(); ++i) {
    if (t::kLog[i].c == 1.0) continue;
    const int n = static_cast<int>(i) + t::kLogFirst;
    for (int end = 0; end < 2; ++end) {
      double m = (n + end) / 256.0;
      m = std::fmax(m, 0x1.6a09e667f3bccp-1);
      m = std::fmin(m, 0x1.6a09e667f3bcdp+0);
      mpfr_set_d(u, m, MPFR_RNDN);
      mpfr_log(u, u, MPFR_RNDN);  // ln m
      mpfr_set_d(v, m, MPFR_RNDN);
      mpfr_mul_d(v, v, t::kLog[i].c, MPFR_RNDN);
      mpfr_sub_ui(v, v, 1, MPFR_RNDN);  // z
      mpfr_div(w, v, u, MPFR_RNDN);
      worst_z_ratio = std::fmax(worst_z_ratio, log2_of(w));
      mpfr_log1p(v, v, MPFR_RNDN);
      mpfr_div(w, v, u, MPFR_RNDN);
      worst_log_ratio = std::fmax(worst_log_ratio, log2_of(w));
    }
  }
  print_bound("log_ratio", worst_log_ratio);
  print_bound("log_z_ratio", worst_z_ratio);

  mpfr_clears(ln2, v, w, u, static_cast<mpfr_ptr>(nullptr));
  mpfr_free_cache();
  return failures == 0 ? 0 : 1;
}
