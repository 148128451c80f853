// Compares zelkora::power with MPFR's mpfr_pow rounded to 53 bits
// (subnormals and overflow as a double has them) on seeded pairs of three
// kinds, a third each, and on every special value of C99 Annex F:
//
//   finance   bases 1 + r, r from 1e-6 to 0.5, exponents -1000..1000, whole
//             and fractional;
//   any       bases of random bit patterns, exponents of random bit patterns
//             or sized so that the result lies in range (subnormals
//             included) or among the subnormals, negative bases with whole
//             exponents;
//   midpoint  results that are doubles or midpoints between two (x^2 of a
//             27-bit odd number, x^3 of an 18-bit one, subnormal results
//             among them, x^0.5 of a square, powers of two), the same bases
//             moved by an ulp or two, and (1 + 2^-k)^n, whose bits are sparse.
//
//   zelkora_power_mpfr N SEED   # N pairs, every core; exit status 1 on any misrounding
//
// power_array is compared with the scalar power on the same pairs, in blocks.
// natural_log is compared with mpfr_log on the pairs' bases, random bit
// patterns and doubles near 1. Both kernels (Dekker's product and, where the
// processor has one, the fused multiply-add) are checked on every pair.
//
// It shares nothing with power.cpp but its headers.
#include <gmp.h>
#include <mpfr.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "power.hpp"
#include "power_detail.hpp"
#include "splitmix64.hpp"

namespace {

std::uint64_t bits(double v) {
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

double from_bits(std::uint64_t b) {
  double v = 0;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

// One stream per pair, so that the pairs do not depend on the number of
// threads.
using Random = zelkora::test::SplitMix64;

// A finite double of random bits.
double finite(Random &rng) {
  for (;;) {
    const double v = from_bits(rng.next());
    if (std::isfinite(v)) return v;
  }
}

struct Pair {
  double x;
  double y;
};

Pair finance_pair(Random &rng) {
  const double r = 1e-6 * std::pow(5e5, rng.unit());  // log-uniform in [1e-6, 0.5]
  double y = (rng.unit() * 2000.0) - 1000.0;
  if (rng.below(2) == 0) y = std::nearbyint(y);
  return {1.0 + r, y};
}

Pair any_pair(Random &rng) {
  double x = finite(rng);
  switch (rng.below(5)) {
    case 0:
      return {x, finite(rng)};
    case 4: {  // a subnormal result, or just past the least normal or the least subnormal
      if (x == 0.0 || std::fabs(x) == 1.0) x = 3.0;
      x = std::fabs(x);
      return {x, (-707.5 - (rng.unit() * 38.5)) / std::log(x)};
    }
    case 1: {  // exponent sized to put the result anywhere in range, subnormals included
      if (x == 0.0 || std::fabs(x) == 1.0) x = 3.0;
      x = std::fabs(x);
      return {x, ((rng.unit() * 2.1) - 1.05) * 745.0 / std::fabs(std::log(x))};
    }
    case 2: {  // a negative base with a whole exponent, result in range
      if (x == 0.0 || std::fabs(x) == 1.0) x = 3.0;
      x = -std::fabs(x);
      const double n = std::nearbyint(((rng.unit() * 2.1) - 1.05) * 745.0 / std::fabs(std::log(-x)));
      return {x, n};
    }
    default: {  // a moderate base and exponent
      const double b = std::ldexp(1.0 + rng.unit(), static_cast<int>(rng.below(80)) - 40);
      return {rng.below(2) ? -b : b, std::nearbyint((rng.unit() * 200.0) - 100.0)};
    }
  }
}

// An odd integer of exactly `bit_count` bits.
std::uint64_t odd_of_bits(Random &rng, int bit_count) {
  const std::uint64_t top = std::uint64_t{1} << (bit_count - 1);
  return top | (rng.next() & (top - 1)) | 1u;
}

Pair midpoint_pair(Random &rng) {
  const int scale = static_cast<int>(rng.below(400)) - 200;
  Pair p{};
  switch (rng.below(8)) {
    case 0:  // scaled to put some results among the subnormals
      p = {std::ldexp(static_cast<double>(odd_of_bits(rng, 27)), static_cast<int>(rng.below(1050)) - 570), 2.0};
      break;
    case 1:
      p = {std::ldexp(static_cast<double>(odd_of_bits(rng, 18)), static_cast<int>(rng.below(700)) - 380), 3.0};
      break;
    case 2: {
      const double a = static_cast<double>(odd_of_bits(rng, 1 + static_cast<int>(rng.below(26))));
      p = {std::ldexp(a * a, 2 * scale), 0.5};
      break;
    }
    case 3: {  // a^4 with y = 3/4 or 1/4, a^2 with y = 3/2
      const double a = static_cast<double>(odd_of_bits(rng, 1 + static_cast<int>(rng.below(13))));
      p = rng.below(2) ? Pair{std::ldexp(a * a * a * a, 4 * (scale / 4)), rng.below(2) ? 0.75 : 0.25}
                       : Pair{std::ldexp(a * a, 2 * (scale / 2)), 1.5};
      break;
    }
    case 4: {  // powers of two, results down to the subnormals and past them
      const int e = static_cast<int>(rng.below(2200)) - 1100;
      const int n = 1 + static_cast<int>(rng.below(8));
      p = {std::ldexp(1.0, e * n), rng.below(2) ? 1.0 / n : -1.0 / n};
      if (rng.below(4) == 0) p = {2.0, -1070.0 - static_cast<double>(rng.below(8))};
      break;
    }
    case 5: {  // a small odd base, a whole exponent, 54 bits or just over
      const std::uint64_t a = odd_of_bits(rng, 2 + static_cast<int>(rng.below(6)));
      const int n = static_cast<int>(54.0 / std::log2(static_cast<double>(a)));
      p = {std::ldexp(static_cast<double>(a), scale / 8), static_cast<double>(n - static_cast<int>(rng.below(2)))};
      break;
    }
    case 6: {  // (1 + s 2^-k)^n: sparse bits near doubles and midpoints
      const double s = static_cast<double>(1 + 2 * rng.below(8));
      const int k = 10 + static_cast<int>(rng.below(17));
      p = {1.0 + std::ldexp(s, -k), static_cast<double>(2 + rng.below(300))};
      if (rng.below(2)) p.y = -p.y;
      break;
    }
    default: {  // an exact case's base moved by one to three ulps
      p = {std::ldexp(static_cast<double>(odd_of_bits(rng, 27)), scale), 2.0};
      const double ulps = static_cast<double>(1 + rng.below(3));
      p.x = std::nextafter(p.x, rng.below(2) ? 0.0 : 1e300);
      if (ulps > 1) p.x = std::nextafter(p.x, 1e300);
      break;
    }
  }
  if (p.x < 0.0 || !std::isfinite(p.x)) p.x = 3.0;
  return p;
}

// The special values: every pair of these bases and exponents.
std::vector<Pair> special_pairs() {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // clang-format off
  const double values[] = {0.0,  -0.0, inf,   -inf,   nan,    1.0,     -1.0,    0.5,   -0.5,    2.0,
                           -2.0, 3.0,  -3.0,  1.5,    -1.5,   2.5,     -2.5,    0x1p53, -0x1p53, 0x1p53 + 2,
                           0x1p60, -0x1p60, 0x1p-1074, -0x1p-1074, 0x1.fffffffffffffp1023, -0x1.fffffffffffffp1023,
                           0x1.fffffffffffffp-1, 1.0000000000000002};
  // clang-format on
  std::vector<Pair> pairs;
  for (double x : values) {
    for (double y : values) pairs.push_back({x, y});
  }
  return pairs;
}

bool same(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return bits(a) == bits(b);
}

// mpfr_pow at 53 bits, exponents as a double's.
double reference(mpfr_t rx, mpfr_t ry, mpfr_t rr, double x, double y) {
  mpfr_set_d(rx, x, MPFR_RNDN);
  mpfr_set_d(ry, y, MPFR_RNDN);
  mpfr_clear_flags();
  int inexact = mpfr_pow(rr, rx, ry, MPFR_RNDN);
  inexact = mpfr_check_range(rr, inexact, MPFR_RNDN);
  mpfr_subnormalize(rr, inexact, MPFR_RNDN);
  return mpfr_get_d(rr, MPFR_RNDN);
}

constexpr int kClasses = 6;
const char *const kClassNames[kClasses] = {"finance", "any", "midpoint", "special", "log", "array"};

struct Counts {
  std::atomic<long long> checked[kClasses] = {};
  std::atomic<long long> misrounded[kClasses] = {};
};

std::mutex print_mutex;

using zelkora::power_detail::kernel_of;
using zelkora::power_detail::KernelKind;

bool fma_too = false;  // set once, before the threads start

void check(int cls, double x, double y, mpfr_t rx, mpfr_t ry, mpfr_t rr, Counts &counts) {
  const double want = reference(rx, ry, rr, x, y);
  const double got = kernel_of(KernelKind::kPlain).power(x, y, nullptr);
  const double got_fma = fma_too ? kernel_of(KernelKind::kFma).power(x, y, nullptr) : got;
  counts.checked[cls].fetch_add(1, std::memory_order_relaxed);
  if (!same(want, got) || !same(want, got_fma)) {
    if (counts.misrounded[cls].fetch_add(1, std::memory_order_relaxed) < 10) {
      const std::lock_guard<std::mutex> lock(print_mutex);
      std::printf("misrounded (%s): power(%a, %a) = %a (fma kernel %a), mpfr %a\n", kClassNames[cls], x, y, got,
                  got_fma, want);
    }
  }
}

// natural_log against mpfr_log at 53 bits (never subnormal, never out of
// range).
void check_log(double x, mpfr_t rx, mpfr_t rr, Counts &counts) {
  mpfr_set_d(rx, x, MPFR_RNDN);
  mpfr_log(rr, rx, MPFR_RNDN);
  const double want = mpfr_get_d(rr, MPFR_RNDN);
  const double got = kernel_of(KernelKind::kPlain).natural_log(x);
  const double got_fma = fma_too ? kernel_of(KernelKind::kFma).natural_log(x) : got;
  counts.checked[4].fetch_add(1, std::memory_order_relaxed);
  if (!same(want, got) || !same(want, got_fma)) {
    if (counts.misrounded[4].fetch_add(1, std::memory_order_relaxed) < 10) {
      const std::lock_guard<std::mutex> lock(print_mutex);
      std::printf("misrounded (log): natural_log(%a) = %a (fma kernel %a), mpfr %a\n", x, got, got_fma, want);
    }
  }
}

// A base for the logarithm: the pair's base, a random bit pattern (positive),
// or a double within a few ulps of 1.
double log_operand(Random &rng, const Pair &p) {
  switch (rng.below(3)) {
    case 0:
      return std::fabs(p.x);
    case 1:
      return std::fabs(finite(rng));
    default:
      return from_bits(bits(1.0) + rng.below(64) - 32);
  }
}

void run(long long first, long long last, std::uint64_t seed, Counts &counts) {
  mpfr_set_emin(-1073);  // the least subnormal is 0.1b * 2^-1073
  mpfr_set_emax(1024);
  mpfr_t rx, ry, rr;
  mpfr_inits2(53, rx, ry, rr, static_cast<mpfr_ptr>(nullptr));
  // power_array gets the same pairs in blocks, each element checked
  // against the scalar power (which MPFR checks).
  constexpr std::size_t kBlock = 255;  // not a multiple of 4: the tails too
  std::vector<double> xs;
  std::vector<double> ys;
  std::vector<double> rs(kBlock);
  auto check_block = [&] {
    zelkora::power_array(xs.data(), ys.data(), rs.data(), xs.size());
    for (std::size_t k = 0; k < xs.size(); ++k) {
      counts.checked[5].fetch_add(1, std::memory_order_relaxed);
      const double want = kernel_of(KernelKind::kPlain).power(xs[k], ys[k], nullptr);
      if (!same(want, rs[k]) && counts.misrounded[5].fetch_add(1, std::memory_order_relaxed) < 10) {
        const std::lock_guard<std::mutex> lock(print_mutex);
        std::printf("power_array(%a, %a) = %a, power %a\n", xs[k], ys[k], rs[k], want);
      }
    }
    xs.clear();
    ys.clear();
  };
  for (long long i = first; i < last; ++i) {
    Random rng{seed ^ (static_cast<std::uint64_t>(i) * 0xD1B54A32D192ED03u)};
    rng.next();
    const int cls = static_cast<int>(i % 3);
    const Pair p = cls == 0 ? finance_pair(rng) : cls == 1 ? any_pair(rng) : midpoint_pair(rng);
    check(cls, p.x, p.y, rx, ry, rr, counts);
    check_log(log_operand(rng, p), rx, rr, counts);
    xs.push_back(p.x);
    ys.push_back(p.y);
    if (xs.size() == kBlock) check_block();
  }
  if (!xs.empty()) check_block();
  mpfr_clears(rx, ry, rr, static_cast<mpfr_ptr>(nullptr));
  mpfr_free_cache();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PAIRS SEED\n", argv[0]);
    return 2;
  }
  const long long n = std::atoll(argv[1]);
  const std::uint64_t seed = std::strtoull(argv[2], nullptr, 10);
  fma_too = zelkora::power_detail::kernel_available(KernelKind::kFma);
  std::printf("kernels: plain%s\n", fma_too ? " and fma" : " (no fused multiply-add here)");
  Counts counts;
  {
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_t rx, ry, rr;
    mpfr_inits2(53, rx, ry, rr, static_cast<mpfr_ptr>(nullptr));
    for (const Pair &p : special_pairs()) {
      check(3, p.x, p.y, rx, ry, rr, counts);
      if (p.y == 0.0) check_log(p.x, rx, rr, counts);
    }
    mpfr_clears(rx, ry, rr, static_cast<mpfr_ptr>(nullptr));
  }
  const unsigned cores = std::thread::hardware_concurrency() == 0 ? 1 : std::thread::hardware_concurrency();
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < cores; ++t) {
    const long long first = n * t / cores;
    const long long last = n * (t + 1) / cores;
    threads.emplace_back(run, first, last, seed, std::ref(counts));
  }
  for (std::thread &t : threads) t.join();
  long long total = 0;
  for (int c = 0; c < kClasses; ++c) {
    std::printf("%-9s checked %lld, misrounded %lld\n", kClassNames[c], counts.checked[c].load(),
                counts.misrounded[c].load());
    total += counts.misrounded[c].load();
  }
  mpfr_free_cache();
  return total == 0 ? 0 : 1;
}
