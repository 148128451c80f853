#!/usr/bin/env bash
# Batch mode against mawk: one seeded file of clean command lines over all
# seventeen commands (the case generator's, tests/oracle), answered by
# `zelkora-finance -` and by bench/finance.awk.
# Checks that both outputs are byte for byte the same, then prints the median
# of RUNS timed runs of each (alternating, output to /dev/null) and the ratio.
#
#   bench/batch-vs-awk.sh [--check-only] [--lines N] [PROGRAM]
#
# PROGRAM defaults to build/bench/cli/zelkora-finance, N to 1000000, RUNS
# (from the environment) to 5. --check-only stops after the comparison.
# Reports figures only: it never fails on speed.
set -euo pipefail

lines=1000000
runs=${RUNS:-5}
source "$(dirname "$0")/batch-lines.sh"

"$program" - <"$work/lines.txt" >"$work/program.out"
mawk -f "$here/finance.awk" "$work/lines.txt" >"$work/awk.out"
if ! cmp "$work/program.out" "$work/awk.out"; then
  echo "the outputs differ; first differences (program, then awk):" >&2
  diff "$work/program.out" "$work/awk.out" | head -6 >&2
  exit 1
fi
replies=$(wc -l <"$work/program.out")
if [ "$replies" -ne "$lines" ]; then
  echo "expected $lines replies, got $replies" >&2
  exit 1
fi
echo "$lines lines, seed $seed: outputs byte-identical ($(wc -c <"$work/program.out") bytes)"
[ "$check_only" -eq 0 ] || exit 0

# Wall time of one run in nanoseconds.
time_ns() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $((end - start))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/program.times"
: >"$work/awk.times"
for ((i = 0; i < runs; i++)); do
  time_ns "$program" - <"$work/lines.txt" >>"$work/program.times"
  time_ns mawk -f "$here/finance.awk" "$work/lines.txt" >>"$work/awk.times"
done
program_ns=$(median <"$work/program.times")
awk_ns=$(median <"$work/awk.times")
awk -v p="$program_ns" -v a="$awk_ns" -v n="$runs" 'BEGIN {
  printf "zelkora-finance -: %.3f s   mawk: %.3f s   (medians of %d alternating runs)\n", p / 1e9, a / 1e9, n
  printf "batch mode is %.2fx faster than mawk\n", a / p
}'
