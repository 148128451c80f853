#!/usr/bin/env bash
# Feeds the same seeded command lines to zelkora-finance as built for the
# build machine and for each port, and counts the replies that differ.
#
#   tools/ports/compare_replies.sh COUNT NATIVE_PROGRAM NAME=COMMAND...
#
# COMMAND runs one port's program (for example "qemu-arm -L /usr/arm-linux-gnueabihf
# build/ports-arm/cli/zelkora-finance" or "wine build/ports-windows/bin/zelkora-finance.exe").
# A NaN's sign is the processor's: x86-64 makes "-nan", ARM "nan". Such
# replies are counted apart; any other difference fails.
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
  differ=$(paste -d '\n' "$work/native" "$work/$name" | paste - - -d '|' | awk -F'|' '$1 != $2' | wc -l)
  other=$(paste -d '\n' "$work/native" "$work/$name" | paste - - -d '|' | sed 's/-nan/nan/g' | awk -F'|' '$1 != $2' | wc -l)
  echo "${name}: ${count} cases, ${replies} replies, $((differ - other)) differ by a NaN's sign only, ${other} differ otherwise"
  if [ "$replies" -ne "$count" ] || [ "$other" -ne 0 ]; then
    paste -d '|' "$work/lines" "$work/native" "$work/$name" | sed 's/-nan/nan/g' | awk -F'|' '$2 != $3' | head -5
    status=1
  fi
done
exit $status
