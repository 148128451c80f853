#!/usr/bin/env bash
# Runs the proofs of precise/elementary.hpp's bounds and checks that each
# bound a proof finds is the figure stated for it: a comment "(proof NAME:
# 2^-X.Y)" in precise/*.hpp or in bounds.sollya (which takes the tables'
# figures as given), for every bound bounds.sollya finds, and no such comment
# without a proof. Needs sollya, g++ and libmpfr-dev.
#
#   check_tables.cpp   the tables and constants, with MPFR (also the power's:
#                      power/proofs/check.sh runs it too)
#   bounds.sollya      the series' truncation, and each function's error
#                      composed from its steps'
#
# Each proof prints "NAME TENTHS" (log2 of the bound times ten, rounded up).
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

g++ -std=c++20 -O1 -I . proofs/check_tables.cpp -lmpfr -lgmp -o "$work/check_tables"
"$work/check_tables" | grep -E '^[a-z0-9_]+ -?[0-9]+$' | sort >"$work/tables"
sollya --warnonstderr proofs/bounds.sollya 2>/dev/null | grep -E '^[a-z0-9_]+ -?[0-9]+$' | sort >"$work/bounds"
if grep -q error <(sollya --warnonstderr proofs/bounds.sollya 2>&1); then
  echo "bounds.sollya failed"
  exit 1
fi
sort -u "$work/tables" "$work/bounds" >"$work/proved"

# The figures stated: "(proof NAME: 2^-X.Y)", possibly broken over two
# comment lines.
cat ./*.hpp proofs/bounds.sollya | sed -E 's@^ *// ?@@; s@^.*// ?@@' | tr '\n' ' ' |
  grep -oE '\(proof [a-z0-9_]+: 2\^-?[0-9]+(\.[0-9])?\)' |
  sed -E 's/\(proof ([a-z0-9_]+): 2\^(-?[0-9]+)(\.([0-9]))?\)/\1 \2 \4/' |
  awk '{ t = $2 * 10 + (substr($2, 1, 1) == "-" ? -1 : 1) * ($3 == "" ? 0 : $3); print $1, t }' | sort -u >"$work/stated"

tenths() { awk -v t="$1" 'BEGIN { printf "%.1f", t / 10 }'; }
status=0
for name in $(cut -d' ' -f1 "$work/stated" | uniq -d); do
  echo "stated twice, differently: $name"
  status=1
done
while read -r name tenths_proved; do
  stated=$(awk -v n="$name" '$1 == n { print $2; exit }' "$work/stated")
  if [ -z "$stated" ]; then
    # A table's figure may serve only the power (power/proofs/check.sh
    # checks its statements); a bound of bounds.sollya must be stated here.
    if grep -q "^$name " "$work/bounds"; then
      echo "proved but not stated in precise/: $name 2^$(tenths "$tenths_proved")"
      status=1
    fi
  elif [ "$stated" != "$tenths_proved" ]; then
    echo "MISMATCH $name: stated 2^$(tenths "$stated"), the proof finds 2^$(tenths "$tenths_proved")"
    status=1
  else
    echo "ok $name 2^$(tenths "$tenths_proved")"
  fi
done <"$work/proved"
while read -r name _; do
  grep -q "^$name " "$work/proved" || { echo "stated without a proof: $name"; status=1; }
done <"$work/stated"
exit $status
