#!/usr/bin/env bash
# Keeps the benchmarks compiling and their checks true, without timing
# anything that could fail: builds bench/ and runs every benchmark very
# briefly (it first checks every reply against its floor), then checks that
# batch mode and the awk program answer a small seeded file byte for byte
# alike. About a minute on two cores.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tools/bootstrap.sh libbenchmark-dev mawk

build=build/bench
cmake --preset bench
cmake --build --preset bench -j"$(nproc)"

echo "(runs of a few milliseconds, to keep the benchmarks working: their figures mean nothing)"
"$build/bench/zelkora-bench" --benchmark_min_time=0.002 --benchmark_repetitions=1
"$build/bench/zelkora-power-bench" --benchmark_min_time=0.002
"$build/bench/zelkora-closed-forms-bench" --benchmark_min_time=0.002
"$build/bench/zelkora-solvers-bench" --benchmark_min_time=0.002
bash bench/batch-vs-awk.sh --check-only --lines 20000 "$build/cli/zelkora-finance"
bash bench/batch-jobs.sh --check-only --lines 20000 "$build/cli/zelkora-finance"
