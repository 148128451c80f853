#!/usr/bin/env bash
# run-regress.sh PG_CONFIG MODULE CONTROL SCRIPT: the pg_regress tests in
# sql/ (expected rows in expected/) against a PostgreSQL server of their own
# (with-server.sh) that has the extension's three files. Exit status 77 (a
# skip) when no server can be run here. ZELKORA_PG_KEEP_OUTPUT=FILE keeps a
# copy of the rows the test printed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pg_regress=$("$1" --pkglibdir)/pgxs/src/test/regress/pg_regress
[ -x "$pg_regress" ] || { echo "skipped: no $pg_regress" >&2; exit 77; }
out=$(mktemp -d "${TMPDIR:-/tmp}/zelkora-regress.XXXXXX")
trap 'rm -rf "$out"' EXIT
# shellcheck disable=SC2016 # expanded by the inner shell, where with-server.sh set them
bash "$here/with-server.sh" "$@" bash -c '
  status=0
  "$0" --bindir="$PG_BINDIR" --host="$PGHOST" --port="$PGPORT" --user="$PGUSER" --inputdir="$1" --outputdir="$2" \
    --dbname=zelkora_regression zelkora_finance || status=$?
  [ "$status" -eq 0 ] || cat "$2/regression.diffs" >&2 2>/dev/null || true
  [ -z "${ZELKORA_PG_KEEP_OUTPUT:-}" ] || cp "$2/results/zelkora_finance.out" "$ZELKORA_PG_KEEP_OUTPUT"
  exit "$status"' "$pg_regress" "$here" "$out"
