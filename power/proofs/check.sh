#!/usr/bin/env bash
# Runs the proofs of power/power_kernel.hpp's bounds and checks that each
# bound a proof finds is the figure the code states for it: a comment
# "(proof NAME: 2^-X.Y)" for every bound NAME, and no such comment without
# a proof. Needs sollya, gappa, g++ and libmpfr-dev.
#
#   series.sollya        truncation of each series, with rounded coefficients
#   log_evaluation.g     rounding errors of the logarithm's tails
#   exp_evaluation.g     rounding errors of the exponential's tails
#   check_tables.cpp     ln 2 in fixed point, with MPFR
#   ../precise/proofs/check_tables.cpp
#                        the tables shared with precise/elementary.hpp
#
# Each proof prints "NAME TENTHS" (log2 of the bound times ten, rounded up).
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Gappa's results, "GOAL in [lo, hi]" with "2^(x)" beside each end: the
# larger of the two, by the goal's expression.
gappa_bounds() {  # file, then pairs of "expression name"
  local file=$1
  shift
  gappa "$file" 2>"$work/gappa.out" || { cat "$work/gappa.out"; return 1; }
  while [ $# -gt 0 ]; do
    grep -F "  $1 in" "$work/gappa.out" |
      sed -E 's/.*2\^\(([-0-9.]+)\)\}, .*2\^\(([-0-9.]+)\)\}\]$/\1 \2/' |
      awk -v name="$2" '{ m = ($1 > $2) ? $1 : $2; t = m * 10; c = int(t); if (c < t) c++; print name, c }'
    shift 2
  done
}

{
  sollya --warnonstderr proofs/series.sollya 2>/dev/null
  gappa_bounds proofs/log_evaluation.g \
    "(cubic - Mcubic) / Mcubic" fast_log_evaluation "(fcubic - Mcubic) / Mcubic" fast_log_evaluation_fma \
    "(tail - Mtail) / Mtail" precise_log_evaluation
  gappa_bounds proofs/exp_evaluation.g \
    "(cubic - Mcubic) / Mcubic" fast_exp_evaluation "(fcubic - Mcubic) / Mcubic" fast_exp_evaluation_fma \
    "(etail - Metail) / Metail" precise_exp_evaluation
  g++ -std=c++20 -O1 -I . -I ../precise proofs/check_tables.cpp -lmpfr -lgmp -o "$work/check_tables"
  "$work/check_tables"
} | grep -E '^[a-z0-9_]+ -?[0-9]+$' | sort >"$work/proved"
# The tables the power shares with the double-double exp and log, checked
# by precise/'s program: their figures count where the power states them.
g++ -std=c++20 -O1 -I ../precise ../precise/proofs/check_tables.cpp -lmpfr -lgmp -o "$work/check_shared_tables"
"$work/check_shared_tables" | grep -E '^[a-z0-9_]+ -?[0-9]+$' | sort >"$work/shared"

# The code's figures: "(proof NAME: 2^-X.Y)", possibly broken over two
# comment lines.
cat power*.hpp power*.cpp | sed -E 's@^ *// ?@@' | tr '\n' ' ' |
  grep -oE '\(proof [a-z0-9_]+: 2\^-?[0-9]+(\.[0-9])?\)' |
  sed -E 's/\(proof ([a-z0-9_]+): 2\^(-?[0-9]+)(\.([0-9]))?\)/\1 \2 \4/' |
  awk '{ t = $2 * 10 + ($2 < 0 ? -1 : 1) * ($3 == "" ? 0 : $3); print $1, t }' | sort -u >"$work/stated"

status=0
while read -r name tenths; do
  stated=$(awk -v n="$name" '$1 == n { print $2 }' "$work/stated")
  if [ -z "$stated" ]; then
    echo "proved but not stated in power/: $name 2^$(awk -v t="$tenths" 'BEGIN { printf "%.1f", t / 10 }')"
    status=1
  elif [ "$stated" != "$tenths" ]; then
    echo "MISMATCH $name: the code states 2^$(awk -v t="$stated" 'BEGIN { printf "%.1f", t / 10 }'), the proof finds 2^$(awk -v t="$tenths" 'BEGIN { printf "%.1f", t / 10 }')"
    status=1
  else
    echo "ok $name 2^$(awk -v t="$tenths" 'BEGIN { printf "%.1f", t / 10 }')"
  fi
done <"$work/proved"
while read -r name tenths; do
  grep -q "^$name " "$work/proved" && continue
  shared=$(awk -v n="$name" '$1 == n { print $2 }' "$work/shared")
  if [ -z "$shared" ]; then
    echo "stated without a proof: $name"
    status=1
  elif [ "$shared" != "$tenths" ]; then
    echo "MISMATCH $name: the code states 2^$(awk -v t="$tenths" 'BEGIN { printf "%.1f", t / 10 }'), the proof finds 2^$(awk -v t="$shared" 'BEGIN { printf "%.1f", t / 10 }')"
    status=1
  else
    echo "ok $name 2^$(awk -v t="$tenths" 'BEGIN { printf "%.1f", t / 10 }') (precise/proofs/check_tables.cpp)"
  fi
done <"$work/stated"
exit $status
