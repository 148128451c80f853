#!/usr/bin/env bash
# Runs annuity_bounds.sollya (the closed forms' fast-path error bounds,
# composed from precise/elementary.hpp's proven figures) and checks that the
# constants it proves are the ones finance/annuity_forms.cpp uses; then
# annuity_lanes_bounds.sollya (the array forms' lanes) and the constants of
# finance/annuity_lanes.hpp. Needs sollya.
set -euo pipefail
cd "$(dirname "$0")/.."

out=$(sollya --warnonstderr proofs/annuity_bounds.sollya 2>&1 || true)
status=0
for name in annuity_growth annuity_power_growth annuity_fv_pv_pmt annuity_nper annuity_nper_ratio annuity_ipmt_ppmt \
  annuity_first_growth annuity_first_fv_pv annuity_first_pmt annuity_first_nper annuity_first_schedule; do
  if ! grep -qx "$name ok" <<<"$out"; then
    echo "not proven: $name"
    status=1
  fi
done
# The constants the proof takes from the code, as the code writes them.
for constant in 'return (size + 2.0) \* 0x1p-99;' '+ 0x1p-98)' '(0x1p-100 + (cond \* 0x1p-102))' '(0x1p-100 + (both \* 0x1p-102))' \
  '(10.0 \* relative_bound(size)) + 0x1p-98' 'const double ec = (az \* 0x1p-50) + (az \* az \* az);' \
  'const double et = ((p.relative + ec) \* (1.0 + 0x1p-40)) + 0x1p-103;' \
  'const double eu = (et \* (at / std::fabs(g->u.hi)) \* (1.0 + 0x1p-40)) + 0x1p-104;' 'g->rel = 2.0 \* (et > eu ? et : eu);' \
  'if (!(az <= 0x1p-30))'; do
  if ! grep -q -- "$constant" annuity_forms.cpp; then
    echo "annuity_forms.cpp no longer has: $constant"
    status=1
  fi
done
# And the first fast path's, as closed_form_kernel.hpp writes them.
for constant in 'g.rel = v.relative + ((az * 0x1p-49) + (az * az * az) + 0x1p-100) + (y * 0x1p-98);' 'az <= 0x1p-40' \
  '((g.rel * d.m) + (0x1p-99 * ((magnitude(s_b.hi) * (1.0 + magnitude(g.t.hi))) + d.m))) * (1.0 + 0x1p-40)' \
  'const double n_err = (g.rel * n.m) + (0x1p-98 * (magnitude(xr.hi) + n.m));' \
  'const double bound = ((magnitude(q) * (d_rel + 0x1p-99)) + (n_err * ai)) * (1.0 + 0x1p-40);' \
  'const double bound = magnitude(r.hi) * (0x1p-66 + (cond * 0x1p-101)) * (1.0 + 0x1p-40);' \
  'b.eu_n = b.eu_k + b.eu_m + 0x1p-102;' 'magnitude(q.hi) * (b.rel_k + b.eu_n + 0x1p-99) * (1.0 + 0x1p-40);'; do
  if ! grep -qF -- "$constant" closed_form_kernel.hpp; then
    echo "closed_form_kernel.hpp no longer has: $constant"
    status=1
  fi
done
# And the figures it takes from precise/elementary.hpp.
for figure in 'proof dd_exp: 2^-104.1' 'proof dd_expm1: 2^-101.3' 'proof dd_log: 2^-101.9'; do
  if ! grep -qF "$figure" ../precise/elementary.hpp; then
    echo "precise/elementary.hpp no longer states: $figure"
    status=1
  fi
done
# And the power's pair's bounds, from power/power_steps.hpp.
if ! grep -qF '(abs_t * 0x1p-82) + 0x1p-87 : (abs_t * 0x1p-67) + 0x1.8p-78;' ../power/power_steps.hpp; then
  echo "power/power_steps.hpp no longer states the pair's bounds the proof takes"
  status=1
fi
# The array forms' lanes: their own tested bounds, the growth's constants as
# annuity_forms.cpp's, and the power's pair's bound in each set of lanes.
lanes_out=$(sollya --warnonstderr proofs/annuity_lanes_bounds.sollya 2>&1 || true)
for name in annuity_lanes_fv annuity_lanes_pmt; do
  if ! grep -qx "$name ok" <<<"$lanes_out"; then
    echo "not proven: $name"
    status=1
  fi
done
for constant in 'constexpr double kRoom = 1.0 + 0x1p-29;' 'const V m = plus(larger(g.et, g.eu), splat(0x1p-101));' \
  'const V e = plus(plus(g.et, g.eu), splat(0x1p-100));' 'at_most(larger(et, eu), splat(0x1p-40))' \
  'const V ec = plus(times(az, splat(0x1p-50)), times(times(az, az), az));' \
  'const V et = plus(times(plus(relative, ec), splat(1.0 + 0x1p-40)), splat(0x1p-103));' \
  'const V eu = plus(times(times(et, over(at, au)), splat(1.0 + 0x1p-40)), splat(0x1p-104));' \
  'at_most(az, splat(0x1p-30))'; do
  if ! grep -qF -- "$constant" annuity_lanes.hpp; then
    echo "annuity_lanes.hpp no longer has: $constant"
    status=1
  fi
done
for lanes in ../power/power_lanes_avx2.hpp ../power/power_lanes_avx512.hpp ../power/power_lanes_neon.hpp; do
  if ! grep -qF 'add(mul(abs_t, set(0x1p-67)), set(0x1.8p-78))' "$lanes"; then
    echo "$lanes no longer states the pair's bound the lanes take"
    status=1
  fi
done
[ "$status" = 0 ] && echo "annuity bounds: proven, and the code's constants match"
exit "$status"
