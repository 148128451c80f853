#!/usr/bin/env bash
# Pastes lines into the interactive calculator through a terminal (tmux), once
# with a history file and once without one, and reports the wall and
# processor time of each: every pasted line is an entry the history keeps.
#
#   bench/history-paste.sh PATH_TO_ZELKORA_FINANCE [LINES]   (10000 lines by default)
#
# A report, not a test: it never fails on a slow machine.
set -eu
program=$1
lines=${2:-10000}
command -v tmux >/dev/null || { echo "tmux is not installed (apt-get install tmux)"; exit 1; }
work=$(mktemp -d)
runs=0
socket="zelkora-bench-$$-0"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT
last="Debt to Equity Ratio: 777.00"
LC_ALL=C awk -v n="$lines" 'BEGIN { for (i = 1; i < n; i++) printf "roi %d 100\n", i % 997; print "debt_equity 777 1" }' \
  >"$work/paste"
ticks=$(getconf CLK_TCK)

# paste NAME STATE_HOME: the lines pasted into a calculator whose history
# lives under STATE_HOME; prints the figures.
paste_into() {
  tmux_ kill-server 2>/dev/null || true
  runs=$((runs + 1))
  socket="zelkora-bench-$$-$runs"  # a server of its own for each run
  tmux_ new-session -d -x 200 -y 50 "XDG_STATE_HOME='$2' TERM=xterm NO_COLOR=1 '$program'; sleep 600"
  until tmux_ capture-pane -p | grep -qF "zelkora-finance>"; do sleep 0.02; done
  local shell pid
  shell=$(tmux_ display -p '#{pane_pid}')
  pid=$(pgrep -P "$shell" | head -1)
  tmux_ load-buffer "$work/paste"
  local start end
  start=$(date +%s.%N)
  tmux_ paste-buffer
  until tmux_ capture-pane -p | grep -qF "$last"; do sleep 0.02; done
  end=$(date +%s.%N)
  # Fields 14 and 15 of /proc/PID/stat: user and system time, in ticks.
  local cpu
  cpu=$(awk -v t="$ticks" '{ printf "%.2f", ($14 + $15) / t }' "/proc/$pid/stat")
  local entries=0
  [ -f "$2/zelkora-finance/history" ] && entries=$(($(wc -l <"$2/zelkora-finance/history") - 1))
  printf '%-22s %6.2f s wall, %5s s processor, %5d entries in the file\n' "$1:" "$(echo "$end - $start" | bc)" \
    "$cpu" "$entries"
  tmux_ send-keys C-d
}

mkdir -p "$work/with" "$work/without"
touch "$work/without/zelkora-finance"  # not a folder: no history file
echo "$lines lines pasted into $program"
paste_into "without a history file" "$work/without"
paste_into "with a history file" "$work/with"
paste_into "again, file compacted" "$work/with"
