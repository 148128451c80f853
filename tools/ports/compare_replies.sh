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
# The lines are COUNT seeded lines of tools/ports/case_lines.cpp, then the
# fixed lines below. Every port is compared with the native build, so equal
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
# Results near 2^52 and 2^53, where the integer part shows every bit of the
# power behind them: one ulp of the power moves the reply. Then lines on
# which the C libraries' pow and musl's have been seen to part by an ulp.
cat >>"$work/lines" <<'LINES'
fv 4503599627370496 0.0018 489
fv 4503599627370496 0.05 1.5
fv 9007199254740992 0.07 0.25
fv 4503599627370497 0.00001 12345
pv 9007199254740992 0.0018 489
pv 9007199254740991 0.3 0.5
ci 4503599627370496 0.05 10 12
ci 4503599627370496 0.1 0.5 365
annuity_fv 4503599627370496 0.0001 3
depreciation_db 9007199254740992 0.1 7.5
bond_price 4503599627370496 0.05 0.0018 489
mortgage 4503599627370496 0.06 30
mortgage 64501.986127041702 0.058492099981741104 7
ci 72904.931815892924 0.012038831667310578 37 40
pv 35752.588296075832 0.17470488785832181 21
ci 38 284 0.2 90459.64 40
fv 30969.965493583339 0.16236374600477613 213.37385837592885
ci 8187.90538445121 1.1715287310675757 22 636529.5
LINES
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
