// Cash flows and the solvers: npv, mirr, xnpv, rate, irr, irr_all, xirr.
#include <ZelkoraCalculatorFinance/numbers.h>

#include <limits>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

extern "C" {

const char *zf_status_text(zf_status) { return "not built yet"; }
double zf_npv(double, const double *, size_t) { return kNaN; }
double zf_mirr(const double *, size_t, double, double) { return kNaN; }
double zf_xnpv(double, const double *, const long long *, size_t) { return kNaN; }
zf_status zf_rate(double, double, double, double, int, double, double *result) {
  *result = kNaN;
  return ZF_NO_ROOT;
}
zf_status zf_irr(const double *, size_t, double *result) {
  *result = kNaN;
  return ZF_NO_ROOT;
}
zf_status zf_irr_all(const double *, size_t, double *, size_t, size_t *count) {
  *count = 0;
  return ZF_NO_ROOT;
}
zf_status zf_xirr(const double *, const long long *, size_t, double, double *result) {
  *result = kNaN;
  return ZF_NO_ROOT;
}

}  // extern "C"
