// Fuzz target over the typed library's solvers: zf_irr, zf_irr_all,
// zf_rate and zf_xirr on flows, days and guesses made from the input.
//
// Properties, for every input:
//   - every call returns (the fuzzer's time limit catches a hang);
//   - a status other than ZF_OK comes with a NaN result (irr_all: with
//     count 0, or count == capacity for ZF_TOO_SMALL);
//   - every root returned is a double above -1 next to a root of the exact
//     function, evaluated with MPFR at 640 bits: its sign is zero, or changes
//     between the root and one of its neighbours, or cannot be told at 2^-86
//     of the terms' size (a root as far as double-double can tell, as
//     numbers.h documents); irr_all's roots increase.
// The check shares no code with the library: its own formulas, MPFR's
// arithmetic.
#include <ZelkoraCalculatorFinance/numbers.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

constexpr mpfr_prec_t kBits = 640;
// Past 65 flows irr_all isolates by a truncated expansion: both kinds are met.
constexpr std::size_t kMaxFlows = 128;

[[noreturn]] void finding(const char *what, double r) {
  std::fprintf(stderr, "solvers_fuzzer: %s (%.17g)\n", what, r);
  std::abort();
}

// Reads the input as a stream of fields; past its end every field is 0.
struct Reader {
  const std::uint8_t *data;
  std::size_t size;
  std::size_t at = 0;
  std::uint64_t bits(int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | (at < size ? data[at++] : 0u);
    return v;
  }
  // A double: raw bits, or a whole number of cents up to +-2^31 scaled by a
  // power of ten, as amounts are.
  double amount() {
    if ((bits(1) & 3) == 0) {
      const std::uint64_t raw = bits(8);
      double d = 0.0;
      std::memcpy(&d, &raw, sizeof d);
      return d;
    }
    const auto cents = static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits(4))));
    return cents * std::pow(10.0, static_cast<double>(bits(1) % 20) - 8.0);
  }
};

// The exact function's value at r, and the sum of its terms' magnitudes.
struct Exact {
  mpfr_t value;
  mpfr_t size;
  Exact() {
    mpfr_init2(value, kBits);
    mpfr_init2(size, kBits);
  }
  ~Exact() {
    mpfr_clear(value);
    mpfr_clear(size);
  }
  Exact(const Exact &) = delete;
  Exact &operator=(const Exact &) = delete;
  // +1, -1, 0 (exactly zero), or 2 when within 2^-86 of the size.
  int sign() const {
    if (mpfr_zero_p(value)) return 0;
    mpfr_t bound;
    mpfr_init2(bound, kBits);
    mpfr_mul_2si(bound, size, -86, MPFR_RNDN);
    const bool tiny = mpfr_cmpabs(value, bound) <= 0;
    mpfr_clear(bound);
    return tiny ? 2 : mpfr_sgn(value);
  }
};

// value += v * t, size += |v| t.
void add_term(Exact &e, double v, const mpfr_t t) {
  mpfr_t term;
  mpfr_init2(term, kBits);
  mpfr_mul_d(term, t, v, MPFR_RNDN);
  mpfr_add(e.value, e.value, term, MPFR_RNDN);
  mpfr_abs(term, term, MPFR_RNDN);
  mpfr_add(e.size, e.size, term, MPFR_RNDN);
  mpfr_clear(term);
}

// sum v_i (1 + r) ^ -e_i, e_i = times[i] / unit.
void discounted(Exact &e, mpfr_srcptr r, const std::vector<double> &flows, const std::vector<double> &times,
                double unit) {
  mpfr_t y;
  mpfr_t t;
  mpfr_init2(y, kBits);
  mpfr_init2(t, kBits);
  mpfr_add_ui(y, r, 1, MPFR_RNDN);
  mpfr_set_zero(e.value, 1);
  mpfr_set_zero(e.size, 1);
  for (std::size_t i = 0; i < flows.size(); ++i) {
    mpfr_set_d(t, -times[i], MPFR_RNDN);
    mpfr_div_d(t, t, unit, MPFR_RNDN);
    mpfr_pow(t, y, t, MPFR_RNDN);
    add_term(e, flows[i], t);
  }
  mpfr_clear(y);
  mpfr_clear(t);
}

// numpy-financial's rate equation at r:
// fv + pv y^n + pmt (1 + r when) (y^n - 1) / r, y = 1 + r (at r = 0:
// fv + pv + pmt n).
void annuity(Exact &e, mpfr_srcptr r, double nper, double pmt, double pv, double fv, int when) {
  mpfr_t y;
  mpfr_t yn;
  mpfr_t t;
  mpfr_inits2(kBits, y, yn, t, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_zero(e.value, 1);
  mpfr_set_zero(e.size, 1);
  mpfr_set_ui(t, 1, MPFR_RNDN);
  add_term(e, fv, t);
  if (mpfr_zero_p(r)) {
    add_term(e, pv, t);
    mpfr_set_d(t, nper, MPFR_RNDN);
    add_term(e, pmt, t);
  } else {
    mpfr_add_ui(y, r, 1, MPFR_RNDN);
    mpfr_pow_ui(yn, y, static_cast<unsigned long>(nper), MPFR_RNDN);
    add_term(e, pv, yn);
    mpfr_sub_ui(t, yn, 1, MPFR_RNDN);
    mpfr_div(t, t, r, MPFR_RNDN);
    if (when == ZF_WHEN_BEGIN) mpfr_mul(t, t, y, MPFR_RNDN);
    add_term(e, pmt, t);
  }
  mpfr_clears(y, yn, t, static_cast<mpfr_ptr>(nullptr));
}

double neighbour(double r, bool up) { return std::nextafter(r, up ? INFINITY : -INFINITY); }

// r must be next to a root of f, as the header promises.
template <class F>
void check_root(F &&f, double r) {
  // -1 is the nearest double to a root with 1 + r below 2^-54.
  if (r == -1.0) return;
  if (!(r > -1.0) || !std::isfinite(r)) finding("a root outside [-1, inf)", r);
  Exact e;
  mpfr_t x;
  mpfr_init2(x, kBits);
  mpfr_set_d(x, r, MPFR_RNDN);
  f(e, x);
  const int s = e.sign();
  bool next_to_root = s == 0 || s == 2;
  for (const bool up : {false, true}) {
    if (next_to_root) break;
    const double n = neighbour(r, up);
    if (n > -1.0) {
      mpfr_set_d(x, n, MPFR_RNDN);
    } else {
      // Below the least double above -1, where f has no value at the
      // neighbour: the midpoint 1 + r = 2^-54, exactly (a root between it
      // and r has r as its nearest double).
      mpfr_set_si(x, -1, MPFR_RNDN);
      mpfr_add_d(x, x, 0.5 * (1.0 + r), MPFR_RNDN);
    }
    f(e, x);
    const int sn = e.sign();
    next_to_root = sn == -s || sn == 0 || sn == 2;
  }
  mpfr_clear(x);
  if (!next_to_root) finding("not next to a root", r);
}

void check_status(zf_status s, double r) {
  if (s != ZF_OK && !std::isnan(r)) finding("a status other than ZF_OK with a number", r);
  if (static_cast<int>(s) < ZF_OK || static_cast<int>(s) > ZF_TOO_SMALL) finding("an unknown status", 0.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  Reader in{data, size};
  const unsigned choice = static_cast<unsigned>(in.bits(1));
  const std::size_t n = static_cast<std::size_t>(in.bits(1)) % (kMaxFlows + 1);
  std::vector<double> flows(n);
  std::vector<long long> days(n);
  std::vector<double> times(n);
  long long day = static_cast<long long>(in.bits(2));
  for (std::size_t i = 0; i < n; ++i) {
    flows[i] = in.amount();
    // Mostly increasing days over up to 60 years; now and then one earlier.
    const auto step = static_cast<long long>(in.bits(2) % 1200);
    day = (choice & 0x80) != 0 && i > 0 && step % 97 == 0 ? day - step : day + step;
    days[i] = day;
    times[i] = static_cast<double>(i);
  }
  const double guess = in.amount();
  if (std::getenv("SOLVERS_FUZZER_VERBOSE") != nullptr) {
    std::fprintf(stderr, "choice %u guess %.17g\n", choice, guess);
    for (std::size_t i = 0; i < n; ++i) std::fprintf(stderr, "  %.17g at %lld\n", flows[i], days[i]);
  }

  switch (choice % 4) {
    case 0: {
      double r = 0.0;
      const zf_status s = zf_irr(flows.data(), n, &r);
      check_status(s, r);
      if (s == ZF_OK) check_root([&](Exact &e, mpfr_srcptr x) { discounted(e, x, flows, times, 1.0); }, r);
      break;
    }
    case 1: {
      double roots[8];
      const std::size_t capacity = static_cast<std::size_t>(choice >> 2) % 9;
      std::size_t count = 99;
      const zf_status s = zf_irr_all(flows.data(), n, roots, capacity, &count);
      check_status(s, NAN);
      if ((s == ZF_TOO_SMALL && count != capacity) || (s != ZF_OK && s != ZF_TOO_SMALL && count != 0) ||
          count > capacity) {
        finding("irr_all's count does not fit its status", static_cast<double>(count));
      }
      for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && !(roots[i] > roots[i - 1])) finding("irr_all's roots out of order", roots[i]);
        check_root([&](Exact &e, mpfr_srcptr x) { discounted(e, x, flows, times, 1.0); }, roots[i]);
      }
      break;
    }
    case 2: {
      // rate's equation: nper periods, pmt, pv, fv, when from the flows. Its
      // work grows with nper (each evaluation sums the periods), so periods
      // stay below 65,536 here, where one input takes well under the time
      // limit; near the million periods it takes, a call can take seconds.
      const double nper = static_cast<double>((choice >> 2) % 64 == 63 ? in.bits(2) : (choice >> 2) % 64);
      const double pmt = n > 0 ? flows[0] : 0.0;
      const double pv = n > 1 ? flows[1] : 0.0;
      const double fv = n > 2 ? flows[2] : 0.0;
      const int when = static_cast<int>(in.bits(1) % 3);
      double r = 0.0;
      const zf_status s = zf_rate(nper, pmt, pv, fv, when, guess, &r);
      check_status(s, r);
      if (s == ZF_OK) check_root([&](Exact &e, mpfr_srcptr x) { annuity(e, x, nper, pmt, pv, fv, when); }, r);
      break;
    }
    default: {
      std::vector<double> elapsed(n);
      for (std::size_t i = 0; i < n; ++i) elapsed[i] = static_cast<double>(days[i] - days[0]);
      double r = 0.0;
      const zf_status s = zf_xirr(flows.data(), days.data(), n, guess, &r);
      check_status(s, r);
      if (s == ZF_OK) check_root([&](Exact &e, mpfr_srcptr x) { discounted(e, x, flows, elapsed, 365.0); }, r);
      break;
    }
  }
  return 0;
}
