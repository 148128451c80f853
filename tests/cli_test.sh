#!/usr/bin/env bash
# The zelkora-finance program: where replies go, exit statuses, batch mode.
# Usage: cli_test.sh PATH_TO_ZELKORA_FINANCE
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect STATUS STDOUT STDERR -- ARGS...
expect() {
  local status=$1 out=$2 err=$3
  shift 4
  "$program" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [ "$got" -eq "$status" ] || { fail "$* : exit $got, expected $status"; return; }
  [ "$(cat "$work/out")" = "$out" ] || { fail "$* : stdout '$(cat "$work/out")', expected '$out'"; return; }
  [ "$(cat "$work/err")" = "$err" ] || { fail "$* : stderr '$(cat "$work/err")', expected '$err'"; return; }
  passes=$((passes + 1))
}

expect 0 "Present Value: 613.91 (Value today of future cash flow)" "" -- pv 1000 0.05 10
expect 0 "Present Value: 613.91 (Value today of future cash flow)" "" -- "pv 1000" "0.05 10"
expect 0 "Bond Price: 926.40 (Current bond price)" "" -- bond_price 1000 0.05 0.06 10
expect 2 "" "Usage: pv future_value rate periods" -- pv 1000 0.05
expect 2 "" "Unknown function: PV" -- PV 1000 0.05 10
expect 2 "" "Unknown function: été" -- été 1
expect 2 "" "ERROR!" -- pv 1000 0.05 10 "$(printf '%080d' 0)"
expect 0 "zelkora-finance 1.0.0.1" "" -- --version

# No arguments: the library's banner on standard output, ERROR! on standard error.
"$program" >"$work/banner" 2>"$work/err"
status=$?
[ "$status" -eq 2 ] && [ "$(cat "$work/err")" = "ERROR!" ] && head -c 37 "$work/banner" | grep -qx "Zelkora Financial Calculator - Usage:" &&
  [ "$(wc -l <"$work/banner")" -eq 22 ] && passes=$((passes + 1)) || fail "no arguments: exit $status"

# --help: the same banner, exit 0, nothing on standard error.
"$program" --help >"$work/help" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] && [ ! -s "$work/err" ] && cmp -s "$work/help" "$work/banner" && passes=$((passes + 1)) ||
  fail "--help: exit $status or a banner unlike the library's"

# Batch mode: one reply line per input line, errors included, no banner.
printf '%s\n' "pv 1000 0.05 10" "" $'  \t ' "fv 100 0.05 10" "pv 1000" "nope" >"$work/in"
printf 'roe 50 250\r\n' >>"$work/in"
printf '\xff\xfe 1\n' >>"$work/in"
printf 'pv 1000 0.05 10 %0200d\n' 0 >>"$work/in"
printf '%05000d\n' 7 >>"$work/in"
printf 'debt_equity 300 200' >>"$work/in"
cat >"$work/expected" <<'TXT'
Present Value: 613.91 (Value today of future cash flow)
ERROR!
ERROR!
Future Value: 162.89 (Value at future date)
Usage: pv future_value rate periods
Unknown function: nope
Return on Equity: 20.00 (ROE percentage)
Unknown function: ��
ERROR!
ERROR!
Debt to Equity Ratio: 1.50 (Debt/Equity ratio)
TXT
if [ "${ZELKORA_ANSI_CODE_PAGE:-}" = 1252 ]; then
  # A Windows build under code page 1252, which has no U+FFFD: its '?' each.
  sed -i 's/^Unknown function: \xef\xbf\xbd\xef\xbf\xbd$/Unknown function: ??/' "$work/expected"
fi
"$program" - <"$work/in" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] && [ ! -s "$work/err" ] && cmp -s "$work/out" "$work/expected" && passes=$((passes + 1)) ||
  { fail "batch: exit $status"; diff "$work/expected" "$work/out" | head -20; }

# Many lines cross many read blocks; replies stay in step with lines.
LC_ALL=C awk 'BEGIN { for (i = 0; i < 200000; i++) printf "%s\n", (i % 3 == 0 ? "si 100 0.05 " i : (i % 3 == 1 ? "" : "roe " i " 4")) }' \
  >"$work/many"
LC_ALL=C awk '{ if (NR % 3 == 1) printf "Simple Interest: %.2f (Total amount with simple interest)\n", ((0.05 * (NR - 1)) + 1) * 100;
       else if (NR % 3 == 2) print "ERROR!";
       else printf "Return on Equity: %.2f (ROE percentage)\n", ((NR - 1) / 4) * 100 }' "$work/many" >"$work/many.expected"
LC_ALL=de_DE.UTF-8 "$program" - <"$work/many" >"$work/many.out" 2>/dev/null
cmp -s "$work/many.out" "$work/many.expected" && passes=$((passes + 1)) || fail "batch of 200000 lines differs"

echo "cli: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
