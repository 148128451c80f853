#!/usr/bin/env bash
# Start-up of a whole process: `zelkora-finance pv 1000 0.05 10` against a
# mawk one-liner that prints the same value. Runs ROUNDS rounds of hyperfine
# (no shell in between), each timing RUNS runs of both commands, the first of
# them alternating from round to round; prints the median of all runs of each
# and their ratio. Reports figures only: it never fails on speed.
#
#   bench/startup-vs-awk.sh [PROGRAM]     # default build/bench/cli/zelkora-finance
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/bench/cli/zelkora-finance}
rounds=${ROUNDS:-15}
runs=${RUNS:-4}
for tool in hyperfine mawk; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (apt-get install $tool)" >&2; exit 2; }
done
[ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 2; }

ours="$program pv 1000 0.05 10"
theirs="mawk 'BEGIN { printf \"%.2f\\n\", 1000 / 1.05 ^ 10 }'"
# Both print the same value, so both do the same work.
"$program" pv 1000 0.05 10 | grep -q ' 613\.91 ' && [ "$(eval "$theirs")" = "613.91" ] ||
  { echo "the two commands do not print 613.91" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every run's time from hyperfine's JSON, as "command-number seconds".
times_of() {
  awk '/"times": \[/ { n++; on = 1; next } on && /\]/ { on = 0 } on { gsub(/[ ,]/, ""); print n, $0 }' "$1"
}
for ((round = 0; round < rounds; round++)); do
  if ((round % 2 == 0)); then
    hyperfine -N --style none --warmup 3 --runs "$runs" --export-json "$work/r.json" "$ours" "$theirs" >/dev/null 2>"$work/err" ||
      { cat "$work/err" >&2; exit 1; }
    times_of "$work/r.json" | awk '{ print ($1 == 1 ? "ours" : "theirs"), $2 }' >>"$work/times"
  else
    hyperfine -N --style none --warmup 3 --runs "$runs" --export-json "$work/r.json" "$theirs" "$ours" >/dev/null 2>"$work/err" ||
      { cat "$work/err" >&2; exit 1; }
    times_of "$work/r.json" | awk '{ print ($1 == 1 ? "theirs" : "ours"), $2 }' >>"$work/times"
  fi
done
median() { grep "^$1 " "$work/times" | cut -d' ' -f2 | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
count=$(grep -c '^ours ' "$work/times")
awk -v o="$(median ours)" -v t="$(median theirs)" -v n="$count" 'BEGIN {
  printf "zelkora-finance pv 1000 0.05 10: %.3f ms   mawk one-liner: %.3f ms   (medians of %d runs each)\n", o * 1e3, t * 1e3, n
  printf "start-up: zelkora-finance takes %.2fx the time of mawk\n", o / t
}'
