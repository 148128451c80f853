#include "precise_math.hpp"

#include <cmath>

#include "power.hpp"

namespace zelkora::finance::sheet::precise {
namespace {

constexpr Value kLn2{0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};

// e^z - 1 for |z| <= 1/2: z halved to 2^-9 or less, where Taylor's series
// to z^11 / 11! leaves less than 2^-110 out, and e^2s - 1 = (e^s - 1)(e^s + 1)
// doubles it back without cancellation.
Value expm1_small(Value z) {
  int halvings = 0;
  while (std::fabs(z.hi) > 0x1p-9) {
    z = {z.hi * 0.5, z.lo * 0.5};
    ++halvings;
  }
  Value p{1.0, 0.0};
  for (int j = 11; j >= 2; --j) p = dd::add(dd::div(dd::mul(p, z), static_cast<double>(j)), 1.0);
  Value e = dd::mul(p, z);
  for (int k = 0; k < halvings; ++k) e = dd::mul(e, dd::add(e, 2.0));
  return e;
}

}  // namespace

Value exp(Value z) {
  if (z.hi > 709.79) return {HUGE_VAL, 0.0};
  if (z.hi < -745.2) return {0.0, 0.0};
  const double k = std::nearbyint(z.hi / kLn2.hi);
  // k ln 2 in double-double: k has at most 11 bits, so k * kLn2.hi is exact
  // to within the product's low part.
  const Value s = dd::add(z, dd::negate(dd::mul(kLn2, k)));
  const Value e = dd::add(expm1_small(s), 1.0);
  const int ki = static_cast<int>(k);
  // Two steps of scaling so that 2^k itself never overflows or underflows.
  const int k1 = ki / 2;
  const int k2 = ki - k1;
  return {std::ldexp(std::ldexp(e.hi, k1), k2), std::ldexp(std::ldexp(e.lo, k1), k2)};
}

Value expm1(Value z) {
  if (std::fabs(z.hi) <= 0.5) return expm1_small(z);
  return dd::add(exp(z), -1.0);
}

Value log1p(Value x) {
  const Value base = dd::add(x, 1.0);
  Value l{natural_log(base.hi) + base.lo / base.hi, 0.0};
  if (std::fabs(x.hi) < 0x1p-30) l = {x.hi - 0.5 * x.hi * x.hi, 0.0};
  // Newton's steps for e^L = 1 + x: L += (1 + x) e^-L - 1, written as
  // x + m + x m with m = e^-L - 1 so that nothing cancels near x = 0; the
  // first squares the estimate's relative error (about 2^-52), the second
  // leaves only double-double's own (one step alone measurably rounds a few
  // results the wrong way).
  for (int i = 0; i < 2; ++i) {
    const Value m = expm1(dd::negate(l));
    l = dd::add(l, dd::add(dd::add(x, m), dd::mul(x, m)));
  }
  return l;
}

Value growth(Value x, Value e) { return exp(dd::mul(e, log1p(x))); }
Value growth_minus_one(Value x, Value e) { return expm1(dd::mul(e, log1p(x))); }

}  // namespace zelkora::finance::sheet::precise
