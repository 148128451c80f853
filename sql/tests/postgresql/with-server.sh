#!/usr/bin/env bash
# with-server.sh PG_CONFIG MODULE CONTROL SCRIPT COMMAND...: runs COMMAND
# with a PostgreSQL server of its own, started for it and gone after it,
# which has the extension's three files (zelkora_finance.so, its control file
# and its install script) where it looks for extensions. COMMAND finds the
# server through PGHOST (a socket folder), PGPORT and PGUSER (postgres,
# trusted), and the server's programs in PG_BINDIR; its exit status is this
# script's.
#
# PostgreSQL 15 reads extensions only from its own share and lib folders,
# which it finds relative to its program. So the server runs from a copy of
# its programs in a temporary tree laid out as pg_config says (postgres,
# initdb and pg_ctl copied; every other file linked to the machine's), with
# the extension's files added. The cluster (initdb), its Unix socket and its
# log live in that folder too, the server listens on no TCP port, runs as an
# unprivileged user (nobody when started as root), and is stopped and the
# folder removed however the run ends. The machine's own clusters are never
# touched. The loader path the caller has (LD_LIBRARY_PATH) reaches the
# server, so the typed library can come from a build tree or a prefix.
#
# Exit status 77 (a skip) when the server cannot be run here.
set -euo pipefail
pg_config=$1
module=$2
control=$3
script=$4
shift 4

bindir=$("$pg_config" --bindir)
pkglibdir=$("$pg_config" --pkglibdir)
sharedir=$("$pg_config" --sharedir)
for program in "$bindir/postgres" "$bindir/initdb" "$bindir/pg_ctl"; do
  [ -x "$program" ] || { echo "skipped: no $program" >&2; exit 77; }
done

# As whom the server runs: this user, or nobody for root (initdb refuses root).
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "skipped: running as root without setpriv" >&2; exit 77; }
  id nobody >/dev/null 2>&1 || { echo "skipped: running as root and no user nobody" >&2; exit 77; }
  as_server=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zelkora-pg.XXXXXX")
data=$work/data
# The tree: the same layout below $work/root as pg_config gives below /.
root=$work/root
tree_bindir=$root$bindir
tree_pkglibdir=$root$pkglibdir
tree_sharedir=$root$sharedir
child=""
stop() {
  [ -z "$child" ] || kill "$child" 2>/dev/null || true
  if [ -f "$data/postmaster.pid" ]; then
    "${as_server[@]}" "$tree_bindir/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap stop EXIT
# A signal (a test timeout) ends the script through the EXIT trap too.
trap "exit 1" INT TERM HUP

mkdir -p "$tree_bindir" "$tree_pkglibdir" "$tree_sharedir/extension"
cp "$bindir/postgres" "$bindir/initdb" "$bindir/pg_ctl" "$tree_bindir/"
for f in "$pkglibdir"/*; do ln -s "$f" "$tree_pkglibdir/"; done
for f in "$sharedir"/*; do [ "$(basename "$f")" = extension ] || ln -s "$f" "$tree_sharedir/"; done
for f in "$sharedir"/extension/*; do ln -s "$f" "$tree_sharedir/extension/"; done
cp "$module" "$tree_pkglibdir/zelkora_finance.so"
cp "$control" "$script" "$tree_sharedir/extension/"
mkdir "$work/socket" "$work/log"
chmod 755 "$work"
[ ${#as_server[@]} -eq 0 ] || chown -R nobody:nogroup "$work/socket" "$work/log"
mkdir "$data"
[ ${#as_server[@]} -eq 0 ] || chown nobody:nogroup "$data"

"${as_server[@]}" "$tree_bindir/initdb" -D "$data" -U postgres -A trust -E UTF8 --locale=C --no-sync \
  --no-instructions >"$work/initdb.log" 2>&1 || { cat "$work/initdb.log" >&2; exit 1; }
# The socket's port only names its file in our folder: any number will do.
port=$((20000 + RANDOM % 20000))
"${as_server[@]}" "$tree_bindir/pg_ctl" -D "$data" -l "$work/log/server.log" -w -s \
  -o "-c listen_addresses='' -k $work/socket -p $port -c fsync=off ${ZELKORA_PG_SERVER_OPTIONS:-} -c max_worker_processes=8 -c max_parallel_workers=8" \
  start || { cat "$work/log/server.log" >&2; exit 1; }

# In the background, waited for, so that a signal reaches the trap at once.
status=0
PGHOST=$work/socket PGPORT=$port PGUSER=postgres PG_BINDIR=$bindir "$@" &
child=$!
wait "$child" || status=$?
child=""
[ "$status" -eq 0 ] || tail -n 20 "$work/log/server.log" >&2
exit "$status"
