#!/usr/bin/env bash
# The table of replies (tests/replies.txt) through the program's batch mode:
# every reply byte for byte, in order.
# Usage: cli_replies_test.sh PATH_TO_ZELKORA_FINANCE PATH_TO_REPLY_TABLE_LINES TABLE
set -eu
program=$1
table_lines=$2
table=$3
source "$(dirname "$0")/lib.sh"
"$table_lines" "$table" "$work/lines" "$work/expected"
"$program" - <"$work/lines" >"$work/replies"
if ! cmp -s "$work/expected" "$work/replies"; then
  echo "FAIL: batch replies differ from the table:"
  diff <(paste -d '\n' "$work/lines" "$work/expected") <(paste -d '\n' "$work/lines" "$work/replies") | head -20
  exit 1
fi
echo "$(wc -l <"$work/lines") replies as the table has them"
