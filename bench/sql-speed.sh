#!/usr/bin/env bash
# The SQL extensions' speed (a benchmark: it reports figures and fails only
# when it cannot run). For SQLite (through Python's sqlite3 module, in
# memory) and PostgreSQL (a server of its own, sql/tests/postgresql/with-server.sh):
#   - pmt over ROWS rows against the same formula as a plain SQL expression
#     with power(), -(pv (1 + r)^n) r / ((1 + r)^n - 1), written as a user
#     would (power() twice);
#   - xirr over GROUPS groups of 12 monthly flows against the same grouping
#     gathering the values only (array_agg in PostgreSQL, group_concat in
#     SQLite);
#   - PostgreSQL: the xirr grouping and the pmt sum with 4 parallel workers
#     against none.
# Each query runs RUNS times; the figures are the fastest and the median.
# PostgreSQL runs with JIT off and work_mem large enough for every group.
#
#   bash bench/sql-speed.sh [BUILD]     (BUILD: a build folder, build/release)
#   ZELKORA_BENCH_ROWS=2000000 ZELKORA_BENCH_GROUPS=100000 ZELKORA_BENCH_RUNS=5
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/release}
rows=${ZELKORA_BENCH_ROWS:-2000000}
groups=${ZELKORA_BENCH_GROUPS:-100000}
runs=${ZELKORA_BENCH_RUNS:-5}
sqlite_extension=$root/$build/sql/libzelkora_finance_sqlite.so
pg_module=$root/$build/sql/zelkora_finance.so
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

echo "rows $rows, groups $groups of 12 flows, $runs runs each; $(nproc) processors"

# summary LABEL FILE: fastest and median of the times (ms) in FILE, one a line.
summary() {
  sort -n "$2" | awk -v label="$1" '{ t[NR] = $1 } END { printf "%-34s fastest %9.1f ms  median %9.1f ms\n", label, t[1], t[int((NR + 1) / 2)] }'
}
fastest() { sort -n "$1" | head -n 1; }
ratio() { awk -v a="$(fastest "$1")" -v b="$(fastest "$2")" 'BEGIN { printf "%.2f", a / b }'; }

if [ -f "$sqlite_extension" ]; then
  echo "--- SQLite $(/usr/bin/python3 -c 'import sqlite3; print(sqlite3.sqlite_version)')"
  /usr/bin/python3 - "$sqlite_extension" "$rows" "$groups" "$runs" "$work" <<'EOF'
import os, sqlite3, sys, time
extension, rows, groups, runs, work = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
db = sqlite3.connect(":memory:")
db.enable_load_extension(True)
db.load_extension(os.path.splitext(extension)[0])
db.execute("CREATE TABLE loans(r REAL, n REAL, p REAL)")
db.execute("""INSERT INTO loans WITH RECURSIVE k(i) AS (VALUES (0) UNION ALL SELECT i + 1 FROM k WHERE i + 1 < ?)
              SELECT 0.001 + (i % 1000) * 1e-5, 12 + i % 349, 1000 + i % 100000 FROM k""", (rows,))
db.execute("CREATE TABLE flows(g INTEGER, v REAL, d INTEGER)")
db.execute("""INSERT INTO flows WITH RECURSIVE k(i) AS (VALUES (0) UNION ALL SELECT i + 1 FROM k WHERE i + 1 < ?)
              SELECT i / 12, CASE WHEN i % 12 = 0 THEN -1000 - (i / 12) % 97 ELSE 80 + ((i / 12) * 7 + (i % 12) * 13) % 31 END,
                     2458850 + (i % 12) * 30 + (i / 12) % 11 FROM k""", (groups * 12,))
queries = {
    "pmt": "SELECT sum(pmt(r, n, p)) FROM loans",
    "expression": "SELECT sum(-(p * power(1 + r, n)) * r / (power(1 + r, n) - 1)) FROM loans",
    "xirr": "SELECT sum(x) FROM (SELECT xirr(v, d) AS x FROM flows GROUP BY g)",
    "group_concat": "SELECT sum(length(c)) FROM (SELECT group_concat(v) AS c FROM flows GROUP BY g)",
}
for name, query in queries.items():
    with open(os.path.join(work, "sqlite-" + name), "w") as out:
        for _ in range(runs):
            start = time.perf_counter()
            db.execute(query).fetchall()
            out.write(f"{(time.perf_counter() - start) * 1000:.3f}\n")
EOF
  summary "pmt(r, n, p)" "$work/sqlite-pmt"
  summary "the expression with power()" "$work/sqlite-expression"
  summary "xirr(v, d) GROUP BY" "$work/sqlite-xirr"
  summary "group_concat(v) GROUP BY" "$work/sqlite-group_concat"
  echo "pmt / expression: $(ratio "$work/sqlite-pmt" "$work/sqlite-expression")x;" \
    "xirr / group_concat: $(ratio "$work/sqlite-xirr" "$work/sqlite-group_concat")x"
fi

if [ -f "$pg_module" ] && command -v pg_config >/dev/null; then
  echo "--- $(pg_config --version)"
  # timed LABEL QUERY: the query RUNS times, \timing's figure of each into $work/pg-LABEL.
  {
    echo "SET jit = off; SET work_mem = '1GB'; SET max_parallel_workers_per_gather = 0;"
    echo "CREATE EXTENSION zelkora_finance;"
    echo "CREATE TABLE loans WITH (parallel_workers = 4) AS SELECT 0.001 + (i % 1000) * 1e-5 AS r,"
    echo "  (12 + i % 349)::float8 AS n, (1000 + i % 100000)::float8 AS p FROM generate_series(0, $rows - 1) AS i;"
    echo "CREATE TABLE flows WITH (parallel_workers = 4) AS SELECT i / 12 AS g,"
    echo "  CASE WHEN i % 12 = 0 THEN -1000 - (i / 12) % 97 ELSE 80 + ((i / 12) * 7 + (i % 12) * 13) % 31 END::float8 AS v,"
    echo "  date '2020-01-01' + ((i % 12) * 30 + (i / 12) % 11) AS d FROM generate_series(0, $groups * 12 - 1) AS i;"
    echo "VACUUM ANALYZE loans; VACUUM ANALYZE flows;"
    timed() {
      for _ in $(seq "$runs"); do
        echo "\\echo @$1"
        echo "$2;"
      done
    }
    echo "\\timing on"
    timed pmt "SELECT sum(pmt(r, n, p)) FROM loans"
    timed expression "SELECT sum(-(p * power(1 + r, n)) * r / (power(1 + r, n) - 1)) FROM loans"
    timed xirr "SELECT sum(x) FROM (SELECT xirr(v, d) AS x FROM flows GROUP BY g) s"
    timed array_agg "SELECT sum(cardinality(a)) FROM (SELECT array_agg(v) AS a FROM flows GROUP BY g) s"
    echo "SET parallel_setup_cost = 0; SET parallel_tuple_cost = 0; SET min_parallel_table_scan_size = 0;"
    echo "SET max_parallel_workers_per_gather = 4;"
    timed xirr-4 "SELECT sum(x) FROM (SELECT xirr(v, d) AS x FROM flows GROUP BY g) s"
    timed pmt-4 "SELECT sum(pmt(r, n, p)) FROM loans"
    echo "\\timing off"
    echo "EXPLAIN (COSTS OFF) SELECT sum(x) FROM (SELECT xirr(v, d) AS x FROM flows GROUP BY g) s;"
  } >"$work/bench.sql"
  # shellcheck disable=SC2016 # expanded by the inner shell
  bash sql/tests/postgresql/with-server.sh pg_config "$pg_module" "$root/$build/sql/zelkora_finance.control" \
    "$root/$build/sql/zelkora_finance--$version.sql" \
    bash -c '"$PG_BINDIR/psql" -X -q -v ON_ERROR_STOP=1 -d postgres -f "$0"' "$work/bench.sql" >"$work/pg.out"
  # The first time after each label is its query's (SET and the like are timed too).
  awk -v dir="$work" '/^@/ { label = substr($0, 2) } /^Time: / && label != "" { print $2 >> (dir "/pg-" label); label = "" }' "$work/pg.out"
  summary "pmt(r, n, p)" "$work/pg-pmt"
  summary "the expression with power()" "$work/pg-expression"
  summary "xirr(v, d) GROUP BY" "$work/pg-xirr"
  summary "array_agg(v) GROUP BY" "$work/pg-array_agg"
  summary "xirr GROUP BY, 4 workers" "$work/pg-xirr-4"
  summary "pmt, 4 workers" "$work/pg-pmt-4"
  echo "pmt / expression: $(ratio "$work/pg-pmt" "$work/pg-expression")x;" \
    "xirr / array_agg: $(ratio "$work/pg-xirr" "$work/pg-array_agg")x;" \
    "4 workers: xirr $(ratio "$work/pg-xirr" "$work/pg-xirr-4")x, pmt $(ratio "$work/pg-pmt" "$work/pg-pmt-4")x faster"
  grep -E 'Workers|Partial|Finalize' "$work/pg.out" | sed 's/^ */plan: /'
fi
