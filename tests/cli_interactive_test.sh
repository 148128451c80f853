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
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
on_exit() { tmux_ kill-server 2>/dev/null; }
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

finish "cli interactive"
