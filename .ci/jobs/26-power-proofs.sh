#!/usr/bin/env bash
# The proofs of x ^ y's bounds (power/proofs/): Sollya's supremum norms of each
# series' truncation, Gappa's bounds on each evaluation's rounding errors,
# and MPFR's check of the tables; fails when a bound no longer matches the
# figure power/power_kernel.hpp states for it. A few seconds.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tools/bootstrap.sh sollya gappa libmpfr-dev libgmp-dev
bash power/proofs/check.sh
