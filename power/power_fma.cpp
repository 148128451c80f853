// power()'s double-double kernel with the fused multiply-add in Dekker's
// product, where the target has one (power_detail.hpp): on x86-64 every
// function of it is built for processors with FMA and chosen at run time.
#include "power_detail.hpp"

#if ZELKORA_POWER_FMA_KERNEL
#define ZELKORA_POWER_USE_FMA 1
#if defined(__x86_64__)
#define ZELKORA_POWER_TARGET __attribute__((target("fma")))
#else
#define ZELKORA_POWER_TARGET
#endif
#define ZELKORA_POWER_KERNEL kFmaKernel
#include "power_kernel.hpp"
#endif
