#!/usr/bin/env bash
# The SQL extensions (sql/): built with the engines' development files, their
# tests (the SQLite script through the sqlite3 shell and Python's sqlite3
# module, pg_regress against a PostgreSQL server of the test's own), then
# `cmake --install` into a prefix and the Debian packages
# libsqlite3-mod-zelkora-finance and postgresql-NN-zelkora-finance, unpacked
# (dpkg -x) and used from there: .load in SQLite, CREATE EXTENSION in
# PostgreSQL, with only the prefix's library folder on the loader path.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

bash tools/bootstrap.sh gcc libsqlite3-dev sqlite3 postgresql-15 postgresql-server-dev-15 python3 dpkg-dev file lintian

jobs=${ZELKORA_JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Readable by the unprivileged user the test server runs as.
chmod 755 "$work"
build=build/sql-packaging
tests=$root/sql/tests
checks=0

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
ok() {
  checks=$((checks + 1))
  echo "ok: $*"
}

echo "--- build for /usr"
# No test suite and no program: the extensions' tests are scripts, run below.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DZELKORA_BUILD_TESTS=OFF \
  -DZELKORA_BUILD_CLI=OFF >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
pg_lib=$(sed -n 's/^ZELKORA_PG_PKGLIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
pg_extension=$(sed -n 's/^ZELKORA_PG_EXTENSIONDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$pg_lib" ] || fail "pg_config not found by the build"
pg_major=$(pg_config --version | grep -o '[0-9]\+' | head -n 1)
[ -f "$build/sql/libzelkora_finance_sqlite.so" ] || fail "the SQLite extension was not built"

# run_all LABEL SQLITE_EXTENSION PG_MODULE PG_CONTROL PG_SCRIPT: every test
# against these files, with the loader path the caller set.
run_all() {
  bash "$tests/sqlite/run-shell.sh" sqlite3 "$2" "$tests/sqlite" >/dev/null
  ok "$1: the SQLite script in the sqlite3 shell"
  /usr/bin/python3 "$tests/sqlite/run_python.py" "$2" "$tests/sqlite" >/dev/null
  ok "$1: the SQLite script through Python's sqlite3"
  bash "$tests/postgresql/run-regress.sh" pg_config "$3" "$4" "$5" >"$work/regress.log" 2>&1 ||
    { cat "$work/regress.log"; fail "$1: pg_regress"; }
  ok "$1: pg_regress against PostgreSQL $pg_major"
}

echo "--- the build tree"
run_all "build tree" "$root/$build/sql/libzelkora_finance_sqlite.so" "$root/$build/sql/zelkora_finance.so" \
  "$root/$build/sql/zelkora_finance.control" "$root/$build/sql/zelkora_finance--$version.sql"

echo "--- cmake --install into a prefix"
for component in numbers_library sqlite postgresql; do
  cmake --install "$build" --prefix "$work/prefix" --component "$component" >/dev/null
done
expected=$(printf '%s\n' "$libdir/libZelkoraFinanceNumbers.so.1" "$libdir/libZelkoraFinanceNumbers.so.$version" \
  "$libdir/libzelkora_finance_sqlite.so" "$pg_lib/zelkora_finance.so" "$pg_extension/zelkora_finance--$version.sql" \
  "$pg_extension/zelkora_finance.control" | sort)
# A component install brings the packages' share/doc files too (ZelkoraPackage.cmake).
actual=$(cd "$work/prefix" && find . ! -type d | sed 's|^\./||' | grep -v '^share/doc/' | sort)
[ "$expected" = "$actual" ] || fail "the prefix holds:
$actual
expected:
$expected"
ok "the prefix holds the module and extension files where pg_config's layout puts them"
[ "$pg_lib" = "$(pg_config --pkglibdir | sed 's|^/usr/||')" ] || fail "module folder $pg_lib is not pg_config's"
export LD_LIBRARY_PATH="$work/prefix/$libdir"
run_all "prefix" "$work/prefix/$libdir/libzelkora_finance_sqlite.so" "$work/prefix/$pg_lib/zelkora_finance.so" \
  "$work/prefix/$pg_extension/zelkora_finance.control" "$work/prefix/$pg_extension/zelkora_finance--$version.sql"
unset LD_LIBRARY_PATH

echo "--- Debian packages"
(cd "$build" && cpack -G DEB >/dev/null)
deb_of() { ls "$build/${1}_${version}-1_"*.deb; }
sqlite_deb=$(deb_of libsqlite3-mod-zelkora-finance)
pg_deb=$(deb_of "postgresql-$pg_major-zelkora-finance")
numbers_deb=$(deb_of libzelkorafinancenumbers1)
for deb in "$sqlite_deb" "$pg_deb"; do
  dpkg-deb --info "$deb"
  dpkg-deb --contents "$deb"
  depends=$(dpkg-deb --field "$deb" Depends)
  case "$depends" in
    *"libzelkorafinancenumbers1 (= $version-1)"*) ;;
    *) fail "$deb does not depend on libzelkorafinancenumbers1 (= $version-1): $depends" ;;
  esac
  ok "$(basename "$deb") depends on the typed library's package: $depends"
done
case "$(dpkg-deb --field "$pg_deb" Depends)" in
  *"postgresql-$pg_major"*) ok "the PostgreSQL package depends on postgresql-$pg_major" ;;
  *) fail "the PostgreSQL package does not depend on postgresql-$pg_major" ;;
esac
lintian --fail-on error --display-info "$sqlite_deb" "$pg_deb"
ok "lintian finds no error"
for deb in "$numbers_deb" "$sqlite_deb" "$pg_deb"; do dpkg -x "$deb" "$work/root"; done
for file in "usr/$libdir/libzelkora_finance_sqlite.so" "usr/$pg_lib/zelkora_finance.so"; do
  if readelf -d "$work/root/$file" | grep -q -E 'R(UN)?PATH'; then fail "$file has a run path"; fi
done
ok "no run path in the packaged modules"
export LD_LIBRARY_PATH="$work/root/usr/$libdir"
run_all "unpacked .deb" "$work/root/usr/$libdir/libzelkora_finance_sqlite.so" "$work/root/usr/$pg_lib/zelkora_finance.so" \
  "$work/root/usr/$pg_extension/zelkora_finance.control" \
  "$work/root/usr/$pg_extension/zelkora_finance--$version.sql"
unset LD_LIBRARY_PATH

echo "sql: all $checks checks passed"
