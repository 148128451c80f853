// fv's, pv's and pmt's first fast path with Dekker's product, for every target.
#define ZELKORA_POWER_USE_FMA 0
#define ZELKORA_POWER_TARGET
#define ZELKORA_CLOSED_FORMS kPlainClosedForms
#include "closed_form_kernel.hpp"
