// The closed forms' first fast path, built twice as the power's kernel
// is (finance/closed_form_kernel.hpp): with Dekker's product, and where the
// processor has it the fused multiply-add. Each takes the arguments of its
// form in annuity_forms.hpp's order, for finite amounts, rates and nper of
// annuity_forms.cpp's fast-path domain (0 or in [2^-200, 2^200]), rate >
// -1 and when 0 or 1, and returns true with *out the double nearest the
// exact value where its rounding test decides; false otherwise (then
// nothing is set, and the other paths decide).
#pragma once

#include "power_detail.hpp"

namespace zelkora::finance::annuity {

using ClosedForm = bool (*)(double rate, double nper, double x, double y, int when, double *out);
using PeriodForm = bool (*)(double rate, double per, double nper, double pv, double fv, int when, double *out);

struct ClosedForms {
  ClosedForm fv;    // x pmt, y pv
  ClosedForm pv;    // x pmt, y fv
  ClosedForm pmt;   // x pv, y fv
  ClosedForm nper;  // rate, pmt, pv, fv, when
  PeriodForm ipmt;  // per in [1, nper] besides; null in WebAssembly
  PeriodForm ppmt;  // likewise
};

extern const ClosedForms kPlainClosedForms;  // Dekker's product
#if ZELKORA_POWER_FMA_KERNEL
extern const ClosedForms kFmaClosedForms;  // the fused multiply-add
#endif

}  // namespace zelkora::finance::annuity
