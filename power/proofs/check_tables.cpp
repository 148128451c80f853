// Checks the power's own constants of power/power_tables.hpp (ln 2 in fixed
// point) with MPFR at 1200 bits; exit status 1 when one is not ln 2
// rounded. (The tables it shares with the double-double exp and log are
// checked by precise/proofs/check_tables.cpp.)
//
//   g++ -std=c++20 -I power -I precise power/proofs/check_tables.cpp -lmpfr -lgmp
#include <gmp.h>
#include <mpfr.h>

#include <cstdio>

#include "power_tables.hpp"

namespace t = zelkora::power_tables;

namespace {

int failures = 0;

void require(bool ok, const char *what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what);
    ++failures;
  }
}

}  // namespace

int main() {
  mpfr_t ln2, v, w, u;
  mpfr_inits2(1200, ln2, v, w, u, static_cast<mpfr_ptr>(nullptr));
  mpfr_const_log2(ln2, MPFR_RNDN);

  // ln 2 in fixed point, rounded to 2^-256, 2^-512 and 2^-1024.
  auto check_fixed = [&](const auto &limbs, int bits, const char *what) {
    mpz_t z, limb;
    mpz_inits(z, limb, static_cast<mpz_ptr>(nullptr));
    mpfr_mul_2ui(u, ln2, static_cast<unsigned long>(bits), MPFR_RNDN);
    mpfr_get_z(z, u, MPFR_RNDN);
    bool same = true;
    for (std::size_t i = 0; i < limbs.size(); ++i) {
      mpz_fdiv_r_2exp(limb, z, 32);
      same = same && mpz_get_ui(limb) == limbs[i];
      mpz_fdiv_q_2exp(z, z, 32);
    }
    require(same && mpz_sgn(z) == 0, what);
    mpz_clears(z, limb, static_cast<mpz_ptr>(nullptr));
  };
  check_fixed(t::kLn2Fixed, 256, "kLn2Fixed is ln 2 rounded to 2^-256");
  check_fixed(t::kLn2Fixed512, 512, "kLn2Fixed512 is ln 2 rounded to 2^-512");
  check_fixed(t::kLn2Fixed1024, 1024, "kLn2Fixed1024 is ln 2 rounded to 2^-1024");

  mpfr_clears(ln2, v, w, u, static_cast<mpfr_ptr>(nullptr));
  mpfr_free_cache();
  return failures == 0 ? 0 : 1;
}
