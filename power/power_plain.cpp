// power()'s double-double kernel with Dekker's product, for every target.
#define ZELKORA_POWER_USE_FMA 0
#define ZELKORA_POWER_TARGET
#define ZELKORA_POWER_KERNEL kPlainKernel
#include "power_kernel.hpp"
