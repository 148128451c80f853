# Sourced by the batch benchmarks once they have set their defaults (lines,
# runs): reads [--check-only] [--lines N] [PROGRAM], checks for mawk and the
# program, and writes the case generator's seeded clean lines to
# $work/lines.txt in a folder removed on exit.
here=$(cd "$(dirname "${BASH_SOURCE[1]}")" && pwd)
program="$here/../build/bench/cli/zelkora-finance"
check_only=0
seed=20261218
while [ $# -gt 0 ]; do
  case "$1" in
    --check-only) check_only=1 ;;
    --lines) lines=$2; shift ;;
    *) program=$1 ;;
  esac
  shift
done
command -v mawk >/dev/null || { echo "mawk is needed (apt-get install mawk)" >&2; exit 2; }
[ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$here/../tests/oracle/build-case-lines.sh" "$work/case_lines"
"$work/case_lines" --clean "$lines" "$seed" >"$work/lines.txt"
