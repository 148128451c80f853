#!/usr/bin/env bash
# The interactive calculator, typed at through a real terminal: tmux runs the
# program in a pane, send-keys types, capture-pane reads the screen.
# Usage: cli_interactive_test.sh PATH_TO_ZELKORA_FINANCE
# Exits 77 (skipped) without tmux.
set -u
program=$1
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed (apt-get install tmux)"; exit 77; }
source "$(dirname "$0")/lib.sh"
sessions=0
socket="zelkora-test-$$-0"
# -u: the panes are UTF-8 whatever locale this script runs in (none, in a
# minimal container).
tmux_() { tmux -u -L "$socket" -f /dev/null "$@"; }
mounts=()
on_exit() {
  tmux_ kill-server 2>/dev/null
  for m in "${mounts[@]}"; do umount "$m"; done
}
export HOME="$work/home" XDG_STATE_HOME="$work/state"
mkdir -p "$HOME"

# start COMMAND: a new pane running COMMAND; its exit status goes to $work/status.
start() {
  rm -f "$work/status"
  tmux_ kill-server 2>/dev/null
  # A private server for each pane: none of the user's, none left over.
  sessions=$((sessions + 1))
  socket="zelkora-test-$$-$sessions"
  tmux_ new-session -d -x 120 -y 50 "$1; echo \$? >'$work/status'; sleep 60"
}
screen() { tmux_ capture-pane -p -e -S -200 2>/dev/null; }
# wait_for TEXT: until the screen shows TEXT (a fixed string), at most 10 s.
wait_for() {
  local i
  for ((i = 0; i < 100; i++)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
# check WHAT TEXT: the screen shows TEXT.
check() {
  if wait_for "$2"; then
    passes=$((passes + 1))
  else
    fail "$1: no '$2' on the screen"
    screen | grep -v '^$' | tail -15
  fi
}
# exits STATUS: the program ended with STATUS.
exits() {
  local i
  for ((i = 0; i < 100; i++)); do
    [ -s "$work/status" ] && break
    sleep 0.1
  done
  if [ "$(cat "$work/status" 2>/dev/null)" = "$1" ]; then
    passes=$((passes + 1))
  else
    fail "exit status '$(cat "$work/status" 2>/dev/null)', expected $1"
  fi
}
count() { screen | grep -cF -- "$1"; }
# prompts_after N: until the screen shows more than N prompts, at most 10 s,
# so that keys typed next reach the line editor, not a reply being written.
prompts_after() {
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(count "$prompt")" -gt "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

prompt="zelkora-finance>"  # the screen shows no trailing space
start "env -u NO_COLOR TERM=xterm '$program'"
check "prompt" "$prompt"
tmux_ send-keys "pv 1000 0.05 10" Enter
check "a line and its reply" "Present Value: 613.91 (Value today of future cash flow)"
tmux_ send-keys Up Enter
wait_for "$prompt"
sleep 0.3
[ "$(count "Present Value: 613.91")" -eq 2 ] && passes=$((passes + 1)) || fail "Up did not recall the line"
tmux_ send-keys "bond_" Tab "1000 0.05 0.06 10" Enter
check "Tab completes bond_" "$prompt bond_price 1000 0.05 0.06 10"
check "the completed line's reply" "Bond Price: 926.40 (Current bond price)"
prompts=$(count "$prompt")
tmux_ send-keys Enter
check "an empty line shows the banner" "Available functions:"
prompts_after "$prompts"
tmux_ send-keys "pv 1000" C-c
sleep 0.3
tmux_ send-keys "roi 150 100" Enter
check "after Ctrl-C" "Return on Investment: 50.00 (ROI percentage)"
[ "$(count "Usage: pv")" -eq 0 ] && passes=$((passes + 1)) || fail "Ctrl-C did not drop the line"
tmux_ send-keys "nope" Enter
check "an error reply in red" $'\e[31mUnknown function: nope'
tmux_ send-keys "help" Enter
sleep 0.3
[ "$(count "Available functions:")" -eq 2 ] && [ "$(count "ERROR!")" -eq 0 ] && passes=$((passes + 1)) ||
  fail "help: not the banner alone"
tmux_ send-keys C-d
exits 0

# The history: kept for the next session, readable by its owner only.
[ "$(stat -c %a "$XDG_STATE_HOME/zelkora-finance")" = 700 ] &&
  [ "$(stat -c %a "$XDG_STATE_HOME/zelkora-finance/history")" = 600 ] && passes=$((passes + 1)) ||
  fail "history folder or file readable by others"
start "NO_COLOR=1 TERM=xterm '$program'"
check "prompt" "$prompt"
tmux_ send-keys Up Up Enter
check "history of the last session" "Unknown function: nope"
screen | grep -qF $'\e[31m' && fail "colour despite NO_COLOR" || passes=$((passes + 1))
tmux_ send-keys "mortgage 200000 6 30" Enter
check "a note on a rate that looks like a percentage" "note: a rate of 6 means 600 %; write 0.06 for 6 %"
first=$(screen | grep -m1 -F "zelkora-finance ")
[ "${#first}" -le 80 ] && passes=$((passes + 1)) || fail "the first line is ${#first} columns: '$first'"
tmux_ send-keys "quit" Enter
exits 0

# Replies to a terminal show control characters from the input as '?'.
start "printf 'nope\\033[31mX\\n' | TERM=xterm '$program'"
check "control characters" "Unknown function: nope?[31mX"
exits 0

# A terminal on standard input only: answered as batch mode, every write checked.
start "'$program' >'$work/out'"
tmux_ send-keys "roi 150 100" Enter C-d
exits 0
[ "$(cat "$work/out")" = "Return on Investment: 50.00 (ROI percentage)" ] && passes=$((passes + 1)) ||
  fail "terminal in, file out: '$(cat "$work/out")'"
start "'$program' >/dev/full"
tmux_ send-keys "roi 150 100" Enter
check "terminal in, full disk out" "zelkora-finance: cannot write the output: No space left on device"
exits 1

# ---- The history file ----
# history_of FOLDER: the entries in FOLDER/history, spaces unescaped.
history_of() { sed -e '1{/^_HiStOrY_V2_$/d}' -e 's/\\040/ /g' "$1/history"; }
# history_file FOLDER ENTRY...: a history file as earlier versions wrote it.
history_file() {
  local folder=$1/zelkora-finance
  shift
  mkdir -p -m 700 "$folder"
  { echo _HiStOrY_V2_; printf '%s\n' "$@" | sed 's/ /\\040/g'; } >"$folder/history"
  chmod 600 "$folder/history"
}
# tmpfs FOLDER OPTIONS: a small file system of its own at FOLDER, where the
# test may mount one (as root); false otherwise.
tmpfs() {
  mkdir -p "$1"
  [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o "$2" tmpfs "$1" 2>/dev/null && mounts+=("$1")
}
calculator() { start "XDG_STATE_HOME='$1' TERM=xterm NO_COLOR=1 '$program'"; }
# type_line LINE REPLY: LINE typed and its reply seen.
type_line() {
  local prompts
  prompts=$(count "$prompt")
  tmux_ send-keys "$1" Enter
  check "reply to '$1'" "$2"
  prompts_after "$prompts"
}

# Another user swaps the history's folder for a symbolic link while the
# calculator runs: the calculator keeps writing into the folder it checked,
# never through the link. XDG_STATE_HOME is a folder the other user (nobody)
# can write to.
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
  echo "SKIP: the swapped history folder needs root, to run the other user as nobody with setpriv"
else
  chmod 755 "$work"
  shared="$work/shared"
  mkdir -p "$shared" "$work/victim"
  chown nobody "$shared"
  printf 'precious\n' >"$work/victim/history"
  calculator "$shared"
  type_line "roi 150 100" "Return on Investment: 50.00"
  setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c \
    "mv '$shared/zelkora-finance' '$shared/moved' && ln -s '$work/victim' '$shared/zelkora-finance'" ||
    fail "nobody could not swap the folder"
  type_line "roe 50 250" "Return on Equity: 20.00"
  tmux_ send-keys C-d
  exits 0
  [ "$(cat "$work/victim/history")" = precious ] && pass ||
    fail "the history was written through the link: '$(head -c 200 "$work/victim/history")'"
  [ "$(history_of "$shared/moved")" = "$(printf 'roi 150 100\nroe 50 250')" ] && pass ||
    fail "the history's own folder lacks the lines: '$(history_of "$shared/moved")'"
fi

# Backslashes, runs of spaces and text beyond ASCII come back as typed.
odd="$work/odd"
calculator "$odd"
type_line 'nope\\  é' 'Unknown function: nope\\'
tmux_ send-keys C-d
exits 0
calculator "$odd"
check "odd characters: prompt" "$prompt"
tmux_ send-keys Up " 1" Enter
check "odd characters: recalled" "$prompt "'nope\\  é 1'

# The terminal is read as UTF-8 in the POSIX locale too (no LANG, as in a
# minimal container): a typed é stays in the line.
start "env -u LANG -u LC_ALL -u LC_CTYPE XDG_STATE_HOME='$work/posix' TERM=xterm NO_COLOR=1 '$program'"
type_line 'été 1' 'Unknown function: été'

# Two calculators at once on one history: each line of both is kept.
both="$work/both"
calculator "$both"
tmux_ new-window -d "XDG_STATE_HOME='$both' TERM=xterm NO_COLOR=1 '$program'; sleep 60"
check "first calculator" "$prompt"
for i in 1 2 3; do
  type_line "roi $i 100" "Return on Investment: -$((100 - i))."
  tmux_ send-keys -t :1 "roe $i 100" Enter
  sleep 0.2
done
wait_for_in() {
  local i
  for ((i = 0; i < 100; i++)); do
    tmux_ capture-pane -p -t :1 | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
wait_for_in "Return on Equity: 3.00" && pass || fail "second calculator: no reply"
tmux_ send-keys -t :1 C-d
tmux_ send-keys C-d
exits 0
[ "$(history_of "$both/zelkora-finance" | sort | tr '\n' ' ')" = "roe 1 100 roe 2 100 roe 3 100 roi 1 100 roi 2 100 roi 3 100 " ] &&
  pass || fail "two calculators: history '$(history_of "$both/zelkora-finance" | tr '\n' '|')'"

# A full file system: the file stays whole as it was, and standard error is
# told once. The file needs compacting, and ends at a page's edge, so that
# both the new file and every append need room there is not.
full="$work/full"
if tmpfs "$full" size=256k; then
  entries=()
  for ((i = 1; i <= 2100; i++)); do entries+=("roi $i 100"); done
  history_file "$full" "${entries[@]}"
  size=$(stat -c %s "$full/zelkora-finance/history")
  pad=$((4096 - size % 4096))
  [ "$pad" -lt 8 ] && pad=$((pad + 4096))
  head -c $((pad - 1)) /dev/zero | tr '\0' x >>"$full/zelkora-finance/history"
  echo >>"$full/zelkora-finance/history"
  cp "$full/zelkora-finance/history" "$work/full.before"
  dd if=/dev/zero of="$full/filler" bs=4096 2>/dev/null
  calculator "$full"
  check "full: history recalled" "$prompt"
  for i in 1 2 3; do
    type_line "roe $i 100" "Return on Equity: $i.00"
  done
  tmux_ send-keys Up Up Up Up Enter
  check "full: recalled from the file" "ERROR!"
  tmux_ send-keys C-d
  exits 0
  cmp -s "$full/zelkora-finance/history" "$work/full.before" && pass ||
    fail "full: the history changed: $(wc -l <"$full/zelkora-finance/history") lines, were $(wc -l <"$work/full.before")"
  [ "$(count "the history is not kept: $full/zelkora-finance/history: No space left on device")" -eq 1 ] &&
    pass || fail "full: not told exactly once"
  [ -z "$(find "$full/zelkora-finance" -name '.history*')" ] && pass || fail "full: temporary file left"
else
  echo "SKIP: a full file system needs a tmpfs of its own (root)"
fi

# A read-only file system: the history is recalled but not kept, as said once.
ro="$work/ro"
if tmpfs "$ro" size=64k; then
  history_file "$ro" "roe 50 250"
  mount -o remount,ro "$ro"
  calculator "$ro"
  check "read-only: said so" "the history is not kept: $ro/zelkora-finance/history: Read-only file system"
  tmux_ send-keys Up Enter
  check "read-only: recalled" "Return on Equity: 20.00"
  type_line "roi 150 100" "Return on Investment: 50.00"
  tmux_ send-keys C-d
  exits 0
  [ "$(count "the history is not kept")" -eq 1 ] && pass || fail "read-only: not told exactly once"
elif [ "$(id -u)" -ne 0 ]; then
  history_file "$ro" "roe 50 250"
  chmod 500 "$ro/zelkora-finance"
  chmod 400 "$ro/zelkora-finance/history"
  calculator "$ro"
  check "folder not writable: said so" "the history is not kept: $ro/zelkora-finance/history: Permission denied"
  tmux_ send-keys C-d
  exits 0
  chmod 700 "$ro/zelkora-finance"
else
  echo "SKIP: a read-only file system needs a tmpfs of its own"
fi

# A 100 MB entry in the file, with 100 MB of address space: the entries
# around it are recalled, it is not, and the file loses it. An entry longer
# than 4 KiB typed is not saved either.
big="$work/big"
history_file "$big" "roe 50 250"
head -c 100000000 /dev/zero | tr '\0' 7 >>"$big/zelkora-finance/history"
printf '\nroi\\040150\\040100\n' >>"$big/zelkora-finance/history"
limit="ulimit -v 102400;"
if ! bash -c "$limit"' "$0" --version' "$program" >/dev/null 2>&1; then
  echo "SKIP: the memory limit, under which this build cannot start (a sanitizer's shadow memory)"
  limit=""
fi
start "$limit XDG_STATE_HOME='$big' TERM=xterm NO_COLOR=1 '$program'"
check "100 MB entry: prompt" "$prompt"
tmux_ send-keys Up Enter
check "100 MB entry: the entry after it" "Return on Investment: 50.00"
tmux_ send-keys Up Up Enter
check "100 MB entry: the entry before it" "Return on Equity: 20.00"
tmux_ send-keys "$(printf 'x%.0s' {1..5000})" Enter
check "100 MB entry: a 5000-byte line" "ERROR!"
tmux_ send-keys C-d
exits 0
[ "$(history_of "$big/zelkora-finance" | tr '\n' '|')" = "roe 50 250|roi 150 100|roi 150 100|roe 50 250|" ] && pass ||
  fail "100 MB entry: history of $(stat -c %s "$big/zelkora-finance/history") bytes: '$(history_of "$big/zelkora-finance" | cut -c 1-40 | tr '\n' '|')'"

finish "cli interactive"
