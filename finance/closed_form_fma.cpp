// fv's, pv's and pmt's first fast path with the fused multiply-add, where the
// target has one (power/power_detail.hpp): on x86-64 built for processors
// with FMA and chosen at run time, as the power's kernel is.
#include "power_detail.hpp"

#if ZELKORA_POWER_FMA_KERNEL
#define ZELKORA_POWER_USE_FMA 1
#if defined(__x86_64__)
#define ZELKORA_POWER_TARGET __attribute__((target("fma")))
#else
#define ZELKORA_POWER_TARGET
#endif
#define ZELKORA_CLOSED_FORMS kFmaClosedForms
#include "closed_form_kernel.hpp"
#endif
