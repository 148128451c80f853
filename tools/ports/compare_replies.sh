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
# counts of zero mean every pair of targets agrees. Each target, the native one
# included, also answers the table of literal replies (tests/replies.txt) as
# it is written.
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

# The table of literal replies (tests/replies.txt), the cases batch mode can
# carry, as each target must answer them.
root="$here/../.."
${CXX:-g++} -std=c++20 -O2 -o "$work/reply_table_lines" "$root/tests/reply_table_lines.cpp" -I"$root/tests"
"$work/reply_table_lines" "$root/tests/replies.txt" "$work/table_lines" "$work/table_replies" >/dev/null
table_check() {  # NAME COMMAND...
  local name=$1
  shift
  "$@" - <"$work/table_lines" >"$work/table_$name"
  if cmp -s "$work/table_replies" "$work/table_$name"; then
    echo "${name}: the table's $(wc -l <"$work/table_lines") replies as written"
  else
    echo "${name}: replies differ from tests/replies.txt" >&2
    diff "$work/table_replies" "$work/table_$name" | head -6 >&2
    status=1
  fi
}
# shellcheck disable=SC2086 # the program alone, no emulator
table_check native $native

for port in "$@"; do
  name=${port%%=*}
  command=${port#*=}
  # shellcheck disable=SC2086 # the command is split into the program and its emulator on purpose
  table_check "$name" $command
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
