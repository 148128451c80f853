#!/usr/bin/env bash
# x ^ y against MPFR: the release build's power(), with both its kernels
# (Dekker's product and, where the processor has one, the fused
# multiply-add), compared with mpfr_pow on ten million seeded pairs (a third
# each of the formulas' range, any finite doubles, and results at or near
# midpoints), plus every special value of C99 Annex F; natural_log against
# mpfr_log, and power_array against power on the same pairs. Any misrounded
# result fails. About a minute on two cores.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tools/bootstrap.sh libmpfr-dev libgmp-dev

cmake --preset release
cmake --build --preset release -j"$(nproc)" --target zelkora_power_mpfr
build/release/tests/zelkora_power_mpfr "${ZELKORA_POWER_PAIRS:-10000000}" 20261218
