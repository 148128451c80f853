#!/usr/bin/env bash
# Feeds the same command lines to zelkora-finance as built for the build
# machine and for each port, and fails on any reply that differs in any way,
# a single character included: every target must compute the same bits and
# write them the same way.
#
#   tools/ports/compare_replies.sh COUNT NATIVE_PROGRAM NAME=COMMAND...
#
# COMMAND runs one port's program (for example "qemu-arm -L /usr/arm-linux-gnueabihf
# build/ports-arm/cli/zelkora-finance" or "wine build/ports-windows/bin/zelkora-finance.exe").
# The lines are the case generator's fixed lines, then COUNT seeded ones
# (tools/ports/case_lines.cpp). Every port is compared with the native build, so equal
# counts of zero mean every pair of targets agrees.
set -euo pipefail
count=$1
native=$2
shift 2
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$here/../../tests/oracle/build-case-lines.sh" "$work/case_lines"  # the oracle's case generator
"$work/case_lines" "$count" >"$work/lines"
lines=$(wc -l <"$work/lines")
"$native" - <"$work/lines" >"$work/native"
native_replies=$(wc -l <"$work/native")
echo "native build: ${native_replies} replies to ${lines} lines"
status=0
[ "$native_replies" -eq "$lines" ] || status=1

for port in "$@"; do
  name=${port%%=*}
  command=${port#*=}
  # shellcheck disable=SC2086 # the command is split into the program and its emulator on purpose
  $command - <"$work/lines" >"$work/$name"
  replies=$(wc -l <"$work/$name")
  differ=$(paste -d '\n' "$work/lines" "$work/native" "$work/$name" | LC_ALL=C awk '
    NR % 3 == 1 { line = $0; next }
    NR % 3 == 2 { mine = $0; next }
    $0 != mine { n++; if (n <= 5) printf "differs: %s\n  native: %s\n  port:   %s\n", line, mine, $0 > "/dev/stderr" }
    END { print n + 0 }')
  echo "${name}: ${lines} lines compared, ${replies} replies, ${differ} differ"
  if [ "$replies" -ne "$lines" ] || ! cmp -s "$work/native" "$work/$name"; then
    status=1
  fi
done
exit $status
