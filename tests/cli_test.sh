#!/usr/bin/env bash
# The zelkora-finance program: where replies go, exit statuses, batch mode.
# Usage: cli_test.sh PATH_TO_ZELKORA_FINANCE
set -u
program=$1
source "$(dirname "$0")/lib.sh"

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
expect 2 "" "ERROR!
note: a command line holds at most 79 bytes; this one is longer" -- pv 1000 0.05 10 "$(printf '%080d' 0)"
expect 2 "" "ERROR!" -- -q pv 1000 0.05 10 "$(printf '%080d' 0)"
# No command's name starts with '-'.
for option in -x --frobnicate -5; do
  expect 2 "" "zelkora-finance: unknown option $option
Try 'zelkora-finance --help'." -- "$option" 1 2
done

# The table of notes (tests/notes.txt), which the library's, the Python
# package's and the npm package's tests read too.
notes_table=$(dirname "$0")/notes.txt
while IFS= read -r -d '' case_text; do
  line=$(head -n 1 <<<"$case_text")
  read -r -a words <<<"$line"
  expect 0 "$("$program" -q "${words[@]}")" "$(tail -n +2 <<<"$case_text")" -- "${words[@]}"
done < <(grep -v '^#' "$notes_table" | awk 'BEGIN { RS = ""; ORS = "\0" } { print }')
expect 0 "zelkora-finance 1.0.0.1" "" -- --version


# Notes on standard error after the reply, one a number token that is not
# wholly a number or is a rate of 1 or more, numbers as short as they read
# back; none with --quiet, none in batch mode; the reply and status unchanged.
expect 0 "Present Value: 0.00 (Value today of future cash flow)" 'note: "1,000" was read as 1
note: a rate of 6 means 600 %; write 0.06 for 6 %' -- pv 1,000 6 10
expect 0 "Mortgage Payment: 18333.33 (Monthly mortgage payment)" \
  'note: a rate of 1.1 means 110 %; write 0.011 for 1.1 %' -- mortgage 200000 1.1 30
expect 2 "" "Usage: pv future_value rate periods" -- pv 1,000 6
expect 0 "Present Value: 0.00 (Value today of future cash flow)" "" -- --quiet pv 1,000 6 10
expect 0 "Present Value: 0.00 (Value today of future cash flow)" "" -- -q pv 1,000 6 10
printf 'pv 1,000 6 10\n' | "$program" - >"$work/out" 2>"$work/err"
[ ! -s "$work/err" ] && pass || fail "batch mode wrote notes: '$(cat "$work/err")'"


"$program" --help >"$work/help" 2>"$work/err"
status=$?
sed -n '/^Zelkora Financial Calculator - Usage:/,$p' "$work/help" >"$work/banner"
[ "$status" -eq 0 ] && [ ! -s "$work/err" ] && head -1 "$work/help" | grep -q '^Usage: zelkora-finance' &&
  grep -q '^Available functions:$' "$work/banner" &&
  [ "$(tail -n 1 "$work/help")" = "Example: program pv 1000 0.05 10" ] && pass ||
  fail "--help: exit $status, or not the program's usage then the banner"

# "help" shows the banner, as the calculator does.
"$program" help >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] && [ ! -s "$work/err" ] && cmp -s "$work/out" "$work/banner" && pass ||
  fail "help: exit $status, or not the banner"

# One name a line, for completion scripts: the commands the banner lists, in
# its order, each one the program knows.
"$program" --list-commands >"$work/names" 2>"$work/err"
status=$?
sed -n 's/^  \([a-z_]*\) .* - .*/\1/p' "$work/banner" >"$work/banner-names"
[ "$status" -eq 0 ] && [ -s "$work/names" ] && cmp -s "$work/names" "$work/banner-names" && pass ||
  { fail "--list-commands: exit $status, or not the banner's commands"; diff "$work/banner-names" "$work/names" | head; }
while read -r name; do
  "$program" "$name" >/dev/null 2>"$work/err"
  grep -q "^Usage: $name " "$work/err" || fail "$name from --list-commands: '$(cat "$work/err")'"
done <"$work/names"

# No arguments and no terminal: batch mode, as with "-".
printf 'pv 1000 0.05 10\n' | "$program" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] && [ ! -s "$work/err" ] && [ "$(cat "$work/out")" = "Present Value: 613.91 (Value today of future cash flow)" ] &&
  passes=$((passes + 1)) || fail "no arguments, piped input: exit $status"
"$program" </dev/null >"$work/out" 2>&1
[ $? -eq 0 ] && [ ! -s "$work/out" ] && passes=$((passes + 1)) || fail "no arguments, empty input"

# A byte order mark at the start of the input is not part of the first line.
printf '\xef\xbb\xbfroi 150 100\r\nroi 150 100\n' | "$program" - >"$work/out"
[ "$(cat "$work/out")" = "$(printf 'Return on Investment: 50.00 (ROI percentage)\nReturn on Investment: 50.00 (ROI percentage)')" ] &&
  passes=$((passes + 1)) || fail "byte order mark: $(cat "$work/out")"

# A carriage return alone ends a line too, as in a file from an old Mac.
printf 'pv 1000 0.05 10\rfv 100 0.05 10\rroi 150 100\r' | "$program" - >"$work/out"
[ "$(cat "$work/out")" = "$(printf 'Present Value: 613.91 (Value today of future cash flow)\nFuture Value: 162.89 (Value at future date)\nReturn on Investment: 50.00 (ROI percentage)')" ] &&
  passes=$((passes + 1)) || fail "carriage returns alone: $(cat "$work/out")"

# Bad job counts and mixed modes are usage errors.
for args in "-j x" "-j -1" "-j 1025" "-j 99999999999999999999" "--jobs=" "-j4x" "-j 4 pv 1 2 3" "- -" "-j 2 -j 3"; do
  # shellcheck disable=SC2086
  "$program" $args </dev/null >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 2 ] && [ ! -s "$work/out" ] && grep -q "Try 'zelkora-finance --help'" "$work/err" &&
    passes=$((passes + 1)) || fail "$args: exit $status, stderr '$(cat "$work/err")'"
done

# Output to a full disk: a message and exit 1, in every mode.
full() {
  local what=$1
  shift
  "$@" >/dev/full 2>"$work/err"
  local got=$?
  [ "$got" -eq 1 ] && grep -q "^zelkora-finance: cannot write the output: " "$work/err" && passes=$((passes + 1)) ||
    fail "$what to /dev/full: exit $got, stderr '$(cat "$work/err")'"
}
full "a result" "$program" pv 1000 0.05 10
full "--help" "$program" --help
full "--version" "$program" --version
full "--list-commands" "$program" --list-commands
full "batch" "$program" - <<<"pv 1000 0.05 10"
full "batch, no arguments" "$program" <<<"pv 1000 0.05 10"
full "-j 4" "$program" -j 4 - <<<"pv 1000 0.05 10"
# Endless input: batch mode stops at the first failed write.
for args in "-" "-j 4"; do
  # shellcheck disable=SC2086
  yes 'pv 1000 0.05 10' | timeout 20 "$program" $args >/dev/full 2>"$work/err"
  status=${PIPESTATUS[1]}
  [ "$status" -eq 1 ] && passes=$((passes + 1)) || fail "$args, endless input to /dev/full: exit $status"
done

# Standard output closed (">&-"): a reply meant for standard error keeps its
# status; what was meant for standard output is said to be lost, in words.
closed() {
  local status=$1 err=$2
  shift 3
  "$program" "$@" >&- 2>"$work/err" <"$work/stdin"
  local got=$?
  [ "$got" -eq "$status" ] && [ "$(cat "$work/err")" = "$err" ] && passes=$((passes + 1)) ||
    fail "$* >&-: exit $got, expected $status; stderr '$(cat "$work/err")'"
}
lost="zelkora-finance: cannot write the output: standard output is not open"
: >"$work/stdin"
closed 2 "Usage: pv future_value rate periods" -- pv 1
closed 2 "Unknown function: PV" -- PV 1000 0.05 10
closed 2 "ERROR!" -- -q pv 1000 0.05 10 "$(printf '%080d' 0)"
closed 2 "zelkora-finance: -j takes a whole number of threads from 0 to 1024 (0: every core)
Try 'zelkora-finance --help'." -- -j x
closed 0 "" -- -
closed 1 "$lost" -- pv 1000 0.05 10
closed 1 "$lost" -- --help
closed 1 "$lost" -- --version
closed 1 "$lost" -- --list-commands
echo "pv 1000 0.05 10" >"$work/stdin"
closed 1 "$lost" -- -
closed 1 "$lost" -- -j 4
# Not under Wine: a Windows program started with descriptor 0 closed gets a
# standard input handle from Wine all the same, one whose reads fail (EINVAL).
if [ -z "${ZELKORA_ANSI_CODE_PAGE:-}" ]; then
  "$program" - <&- >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] && [ "$(cat "$work/err")" = "zelkora-finance: cannot read the input: standard input is not open" ] &&
    pass || fail "standard input closed: exit $status, stderr '$(cat "$work/err")'"
fi

# A reader that goes away: ended by SIGPIPE at once and quietly, even when
# SIGPIPE was ignored by whoever started the program. Windows has no SIGPIPE.
[ -n "${ZELKORA_ANSI_CODE_PAGE:-}" ] && sigpipe_modes=() || sigpipe_modes=("-" "-j 4")
for args in "${sigpipe_modes[@]}"; do
  for ignore in "" "trap '' PIPE;"; do
    # shellcheck disable=SC2086
    status=$(bash -c "$ignore"' yes "pv 1000 0.05 10" 2>/dev/null | timeout 20 "$0" '"$args"' 2>"$1" | head -1 >/dev/null; echo ${PIPESTATUS[1]}' \
      "$program" "$work/err")
    [ "$status" -eq 141 ] && [ ! -s "$work/err" ] && passes=$((passes + 1)) ||
      fail "$args ${ignore:+(SIGPIPE ignored) }into a closed pipe: exit $status, stderr '$(cat "$work/err")'"
  done
done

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

# Every way of asking for threads answers as one thread does.
for args in "-j 4 -" "-j4" "--jobs 3" "--jobs=2 -" "- -j 8" "-j 0" "-j" "-j -" "--jobs" "-j 1"; do
  # shellcheck disable=SC2086
  "$program" $args <"$work/many" >"$work/many.jobs" 2>"$work/err"
  status=$?
  [ "$status" -eq 0 ] && [ ! -s "$work/err" ] && cmp -s "$work/many.jobs" "$work/many.expected" &&
    passes=$((passes + 1)) || fail "$args: exit $status, or replies unlike one thread's"
done

# The recipe for more machines (docs/performance.md): GNU parallel cuts the
# input at line ends and keeps the order, so the replies are those of one run.
if command -v parallel >/dev/null; then
  cat "$work/in" "$work/many" "$work/in" >"$work/mixed"
  "$program" - <"$work/mixed" >"$work/mixed.expected"
  parallel --will-cite --pipe --keep-order --block 200k "$program" - <"$work/mixed" >"$work/mixed.out" 2>"$work/err"
  cmp -s "$work/mixed.out" "$work/mixed.expected" && passes=$((passes + 1)) ||
    fail "GNU parallel recipe: replies unlike one run's ($(cat "$work/err"))"
else
  echo "SKIP: GNU parallel is not installed (apt-get install parallel)"
fi

# Bash completion: names asked of the program, options from the script.
completion="$(dirname "$0")/../cli/zelkora-finance.bash"
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _zelkora_finance; echo "${COMPREPLY[*]}"' \
    _ "$completion" "$@"
}
for c in "b|break_even bond_price" "depreciation_|depreciation_sl depreciation_db" "--v|--version" "xyz|"; do
  got=$(complete_words "$program" "${c%%|*}")
  [ "$got" = "${c#*|}" ] && passes=$((passes + 1)) || fail "completion of '${c%%|*}': '$got'"
done
got=$(complete_words "$program" -j "")
[ "$got" = "0 1 2 4 8 -" ] && passes=$((passes + 1)) || fail "completion after -j: '$got'"

finish cli
