#!/usr/bin/env bash
# Feeds the same seeded command lines to zelkora-finance as built for the
# build machine and for each port, and counts the replies that differ.
#
#   tools/ports/compare_replies.sh COUNT NATIVE_PROGRAM NAME=COMMAND...
#
# COMMAND runs one port's program (for example "qemu-arm -L /usr/arm-linux-gnueabihf
# build/ports-arm/cli/zelkora-finance" or "wine build/ports-windows/bin/zelkora-finance.exe").
# Replies whose values differ by pow's last bit are counted apart: the C
# library's pow may differ by an ulp between processors
# (glibc fuses multiply-adds where it can), which moves a value lying within
# an ulp of a rounding tie by a cent, or a huge value by a few of its ulps
# (under 1e-15 of it). Any other difference fails.
set -euo pipefail
count=$1
native=$2
shift 2
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$here/../../tests/oracle/build-case-lines.sh" "$work/case_lines"  # the oracle's case generator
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
    function value(reply) { sub(/^[^:]*: /, "", reply); sub(/ .*/, "", reply); return reply }
    function shape(reply) { sub(/: [^ ]*/, ": #", reply); return reply }
    $2 == $3 { next }
    { a = $2; b = $3 }
    function near(x, y, d) { d = x - y; if (d < 0) d = -d; if (x < 0) x = -x; return d < 0.0101 || d <= x * 1e-15 }
    shape(a) == shape(b) && value(a) ~ /^-?[0-9]+\.[0-9][0-9]$/ && value(b) ~ /^-?[0-9]+\.[0-9][0-9]$/ &&
      near(value(a) + 0, value(b) + 0) { last_bit++; next }
    { other++; if (other <= 5) print "differs: " $0 > "/dev/stderr" }
    END { printf "%d %d\n", last_bit, other }' >"$work/$name.counts"
  read -r last_bit other <"$work/$name.counts"
  echo "${name}: ${count} cases, ${replies} replies, ${last_bit} differ by pow's last bit, ${other} otherwise"
  if [ "$replies" -ne "$count" ] || [ "$other" -ne 0 ]; then
    status=1
  fi
done
exit $status
