#!/usr/bin/env bash
# Feeds the same seeded command lines to zelkora-finance as built for the
# build machine and for each port, and counts the replies that differ.
#
#   tools/ports/compare_replies.sh COUNT NATIVE_PROGRAM NAME=COMMAND...
#
# COMMAND runs one port's program (for example "qemu-arm -L /usr/arm-linux-gnueabihf
# build/ports-arm/cli/zelkora-finance" or "wine build/ports-windows/bin/zelkora-finance.exe").
# A NaN's sign is the processor's: x86-64 makes "-nan", ARM "nan". Such
# replies are counted apart; any other difference fails (x ^ y, the one
# function of the formulas beyond +, -, * and /, is correctly rounded, the
# same bits everywhere).
set -euo pipefail
count=$1
native=$2
shift 2
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

g++ -std=c++20 -O2 -ffp-contract=off -o "$work/case_lines" "$here/case_lines.cpp"
"$work/case_lines" "$count" >"$work/lines"
"$native" - <"$work/lines" >"$work/native"
echo "x86-64 build: $(wc -l <"$work/native") replies to $count lines"

status=0
for port in "$@"; do
  name=${port%%=*}
  command=${port#*=}
  # shellcheck disable=SC2086 # the command is split into the program and its emulator on purpose
  $command - <"$work/lines" >"$work/$name"
  replies=$(wc -l <"$work/$name")
  paste -d '|' "$work/lines" "$work/native" "$work/$name" | LC_ALL=C awk -F'|' '
    $2 == $3 { next }
    { a = $2; b = $3; gsub(/-nan/, "nan", a); gsub(/-nan/, "nan", b) }
    a == b { nan++; next }
    { other++; if (other <= 5) print "differs: " $0 > "/dev/stderr" }
    END { printf "%d %d\n", nan, other }' >"$work/$name.counts"
  read -r nan other <"$work/$name.counts"
  echo "${name}: ${count} cases, ${replies} replies, ${nan} differ by a NaN's sign only, ${other} otherwise"
  if [ "$replies" -ne "$count" ] || [ "$other" -ne 0 ]; then
    status=1
  fi
done
exit $status
