#!/usr/bin/env bash
# The proofs of x ^ y's bounds (power/proofs/): Sollya's supremum norms of each
# series' truncation, Gappa's bounds on each evaluation's rounding errors,
# and MPFR's check of the tables; then those of the double-double exp, expm1,
# log and log1p (precise/proofs/): their truncation and their errors composed
# from their steps'; then the closed forms' fast-path bounds composed from those
# (finance/proofs/). Fails when a bound no longer matches the figure the code
# states for it. A few seconds.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tools/bootstrap.sh sollya gappa libmpfr-dev libgmp-dev
bash power/proofs/check.sh
bash precise/proofs/check.sh
bash finance/proofs/check.sh
