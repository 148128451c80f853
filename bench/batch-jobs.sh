#!/usr/bin/env bash
# Batch mode on several threads: the case generator's seeded clean command
# lines (case_lines --clean) answered by `zelkora-finance -`, by `-j N` for
# N = 1, 2, 4, 8 and every core, and by bench/finance.awk in mawk. Checks that every
# output is byte for byte that of `-` (and of mawk), then prints the median of
# RUNS timed runs of each (alternating, output to /dev/null), the speed-up of
# each over `-` and its share of linear speed-up.
#
#   bench/batch-jobs.sh [--check-only] [--lines N] [PROGRAM]
#
# PROGRAM defaults to build/bench/cli/zelkora-finance, N to 10000000, RUNS
# (from the environment) to 3. --check-only stops after the comparisons.
# Reports figures only: it never fails on speed.
set -euo pipefail

lines=10000000
runs=${RUNS:-3}
source "$(dirname "$0")/batch-lines.sh"
cores=$(nproc)

# name|command line, in the order of the table below.
variants=("-|$program -" "-j 1|$program -j 1 -" "-j 2|$program -j 2 -" "-j 4|$program -j 4 -"
  "-j 8|$program -j 8 -" "-j 0 ($cores)|$program -j 0 -" "mawk|mawk -f $here/finance.awk")

"$program" - <"$work/lines.txt" >"$work/expected"
for v in "${variants[@]}"; do
  name=${v%%|*}
  # shellcheck disable=SC2086
  ${v#*|} <"$work/lines.txt" >"$work/got"
  if ! cmp -s "$work/got" "$work/expected"; then
    echo "$name: output differs from '-'" >&2
    diff "$work/expected" "$work/got" | head -6 >&2
    exit 1
  fi
done
echo "$lines lines, seed $seed: every output byte-identical ($(wc -c <"$work/expected") bytes)"
[ "$check_only" -eq 0 ] || exit 0

time_ns() {
  local start end
  start=$(date +%s%N)
  # shellcheck disable=SC2086
  $1 <"$work/lines.txt" >/dev/null
  end=$(date +%s%N)
  echo $((end - start))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for ((i = 0; i < runs; i++)); do
  for j in "${!variants[@]}"; do
    time_ns "${variants[$j]#*|}" >>"$work/times.$j"
  done
done
base=$(median <"$work/times.0")
printf '%-14s %9s %9s %10s\n' "" "seconds" "speed-up" "of linear"
for j in "${!variants[@]}"; do
  name=${variants[$j]%%|*}
  t=$(median <"$work/times.$j")
  threads=1
  case $name in
    "-j 0"*) threads=$cores ;;
    "-j "*) threads=${name#-j } ;;
  esac
  awk -v name="$name" -v t="$t" -v base="$base" -v n="$threads" -v mawk="$([ "$name" = mawk ] && echo 1 || echo 0)" 'BEGIN {
    if (mawk) printf "%-14s %9.3f %8.2fx\n", name, t / 1e9, base / t
    else printf "%-14s %9.3f %8.2fx %9.0f%%\n", name, t / 1e9, base / t, 100 * base / t / n
  }'
done
echo "(medians of $runs alternating runs, output to /dev/null; speed-up over '-')"
