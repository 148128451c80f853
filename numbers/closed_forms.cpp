// numpy-financial's closed forms: fv, pv, pmt, nper, ipmt, ppmt, and their
// array forms.
#include <ZelkoraCalculatorFinance/numbers.h>

#include <limits>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

extern "C" {

double zf_fv(double, double, double, double, int) { return kNaN; }
double zf_pv(double, double, double, double, int) { return kNaN; }
double zf_pmt(double, double, double, double, int) { return kNaN; }
double zf_nper(double, double, double, double, int) { return kNaN; }
double zf_ipmt(double, double, double, double, double, int) { return kNaN; }
double zf_ppmt(double, double, double, double, double, int) { return kNaN; }

void zf_fv_array(size_t n, const double *, ptrdiff_t, const double *, ptrdiff_t, const double *, ptrdiff_t,
                 const double *, ptrdiff_t, int, double *out) {
  for (size_t i = 0; i < n; ++i) out[i] = kNaN;
}
void zf_pv_array(size_t n, const double *, ptrdiff_t, const double *, ptrdiff_t, const double *, ptrdiff_t,
                 const double *, ptrdiff_t, int, double *out) {
  for (size_t i = 0; i < n; ++i) out[i] = kNaN;
}
void zf_pmt_array(size_t n, const double *, ptrdiff_t, const double *, ptrdiff_t, const double *, ptrdiff_t,
                  const double *, ptrdiff_t, int, double *out) {
  for (size_t i = 0; i < n; ++i) out[i] = kNaN;
}

}  // extern "C"
