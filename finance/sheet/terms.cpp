#include "terms.hpp"

#include <atomic>
#include <cmath>

#include "elementary.hpp"
#include "power_detail.hpp"

namespace zelkora::finance::sheet::terms {
namespace {

// precise/elementary.hpp's functions built for the fused multiply-add where
// the processor has it: it forms their exact products alone, so the bits
// are the same either way (as finance/cash_flows and power/ choose it), and
// the products cost a third. x86-64 chooses at run time; AArch64 and s390x
// have it in their baseline; 32-bit ARM and x86 and WebAssembly build the
// plain functions alone.
#if ZELKORA_POWER_FMA_KERNEL
#if defined(__x86_64__)
#define ZELKORA_SHEET_FMA __attribute__((target("fma")))
bool fused() {
  // 0: not yet known, 1: no, 2: yes (threads that race to find out agree).
  static std::atomic<int> known{0};
  int state = known.load(std::memory_order_relaxed);
  if (state == 0) {
    state = power_detail::kernel_available(power_detail::KernelKind::kFma) ? 2 : 1;
    known.store(state, std::memory_order_relaxed);
  }
  return state == 2;
}
#else
#define ZELKORA_SHEET_FMA
bool fused() { return true; }
#endif
[[gnu::noinline]] ZELKORA_SHEET_FMA Value exp_fused(Value z) { return dd::exp<true>(z); }
[[gnu::noinline]] ZELKORA_SHEET_FMA Value expm1_fused(Value z) { return dd::expm1<true>(z); }
[[gnu::noinline]] ZELKORA_SHEET_FMA Value log1p_fused(Value x) { return dd::log1p<true>(x); }
#endif

}  // namespace

Value exp(Value z) {
#if ZELKORA_POWER_FMA_KERNEL
  if (fused()) return exp_fused(z);
#endif
  return dd::exp(z);
}
Value expm1(Value z) {
#if ZELKORA_POWER_FMA_KERNEL
  if (fused()) return expm1_fused(z);
#endif
  return dd::expm1(z);
}
Value log1p(Value x) {
#if ZELKORA_POWER_FMA_KERNEL
  if (fused()) return log1p_fused(x);
#endif
  return dd::log1p(x);
}

double log1p_condition(double c) {
  if (c >= 0.0) return 1.0;
  return 1.01 * c / ((1.0 + c) * std::log1p(c)) + 1.0;
}

wide::Ball whole_power(wide::Ball x, double n, int limbs) {
  wide::Ball p = wide::from_int(1, limbs);
  for (double m = n; m >= 1.0; m = std::floor(m / 2.0)) {
    if (std::fmod(m, 2.0) == 1.0) p = wide::mul(p, x);
    if (m >= 2.0) x = wide::mul(x, x);
  }
  return p;
}

Value growth(Value x, Value e) { return exp(dd::mul(e, log1p(x))); }
Value growth_minus_one(Value x, Value e) { return expm1(dd::mul(e, log1p(x))); }

}  // namespace zelkora::finance::sheet::terms
