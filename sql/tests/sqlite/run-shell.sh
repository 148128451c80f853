#!/usr/bin/env bash
# run-shell.sh SQLITE3 EXTENSION DIR: runs DIR/zelkora_finance.sql in the
# sqlite3 shell with the extension loaded; its rows must be
# DIR/zelkora_finance.expected, and its errors those the script's
# "-- error: TEXT" lines announce, in order.
set -euo pipefail
sqlite3=$1
extension=$2
dir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
"$sqlite3" -batch -cmd ".load ${extension%.so}" :memory: <"$dir/zelkora_finance.sql" >"$work/out" 2>"$work/err" || status=$?
diff -u "$dir/zelkora_finance.expected" "$work/out" || { echo "FAIL: rows differ" >&2; exit 1; }
mapfile -t wanted < <(sed -n 's/^-- error: //p' "$dir/zelkora_finance.sql")
# The shell reports each error on a line of its own, then may show where.
mapfile -t got < <(grep "error near line" "$work/err")
if [ "${#got[@]}" -ne "${#wanted[@]}" ]; then
  printf 'FAIL: %d errors expected, %d reported:\n' "${#wanted[@]}" "${#got[@]}" >&2
  cat "$work/err" >&2
  exit 1
fi
for i in "${!wanted[@]}"; do
  case "${got[$i]}" in
    *"${wanted[$i]}"*) ;;
    *) echo "FAIL: error $((i + 1)) should hold '${wanted[$i]}': ${got[$i]}" >&2; exit 1 ;;
  esac
done
[ "$status" -ne 0 ] || { echo "FAIL: the shell should exit with an error status after the errors" >&2; exit 1; }
echo "sqlite3 shell: $(wc -l <"$work/out") rows and ${#wanted[@]} errors as expected"
