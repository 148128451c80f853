#!/usr/bin/env bash
# The Python package zelkora_finance: pip install from a fresh clone,
# offline, into a venv over Debian's packages, then its suite (pytest with
# hypothesis, mypy over the stubs, the Dask recipe on a local cluster, 100,000 seeded command
# lines against the program built by tools/test.sh); then `cmake --install`
# of the python component and the Debian package python3-zelkora-finance.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

bash tools/bootstrap.sh python3-dev python3-venv python3-pip python3-setuptools python3-wheel python3-pybind11 \
  pybind11-dev python3-numpy python3-pytest python3-hypothesis python3-dask python3-distributed python3-pandas \
  mypy dpkg-dev file git
# Debian's interpreter, which sees Debian's packages, whatever else is first on PATH.
python=/usr/bin/python3
export PYTHONDONTWRITEBYTECODE=1
jobs=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The program the lines are compared with: tools/test.sh's build, or a build of it here.
program=$root/build/release/cli/zelkora-finance
if [ ! -x "$program" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$jobs" --target zelkora-finance >/dev/null
fi
export ZELKORA_FINANCE_PROGRAM=$program

echo "--- pip install . from a fresh clone (the commands of docs/python.md)"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git clone -q "$root" "$work/clone"
  # The work tree as it stands, so that a job run before a commit tests the same files.
  git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$work/clone"
else
  # A tree without its history (an unpacked release): the files, no build.
  mkdir "$work/clone"
  tar --exclude=./build --exclude=./.venv -cf - . | tar -xf - -C "$work/clone"
fi
(
  cd "$work/clone"
  "$python" -m venv --system-site-packages .venv
  .venv/bin/pip install --no-build-isolation --no-index . >"$work/pip.log" 2>&1 || { cat "$work/pip.log"; exit 1; }
)
venv_python=$work/clone/.venv/bin/python
installed=$(cd "$work" && "$venv_python" -c 'import zelkora_finance, os; print(os.path.dirname(zelkora_finance.__file__))')
case "$installed" in
  "$work/clone/.venv/"*) echo "ok: installed in the venv: $installed" ;;
  *) fail "zelkora_finance imported from $installed, not the venv" ;;
esac
[ -f "$installed/py.typed" ] && [ -f "$installed/__init__.pyi" ] || fail "no type stubs or py.typed in the install"

echo "--- the stubs as a type checker sees them (PEP 561: py.typed in the installed package)"
(cd "$root/python/tests/typing" && "$venv_python" -m mypy --strict --no-incremental --cache-dir=/dev/null uses.py)

echo "--- the suite against the installed package"
# Exit status 5 (no test collected) is a failure like any other.
status=0
(cd "$root/python/tests" && "$venv_python" -m pytest -q -p no:cacheprovider .) || status=$?
[ "$status" -eq 0 ] || fail "pytest exited with status $status"

echo "--- python3 -m zelkora_finance"
reply=$(cd "$work" && "$venv_python" -m zelkora_finance pv 1000 0.05 10) ||
  fail "python3 -m zelkora_finance pv 1000 0.05 10 exited with status $?"
[ "$reply" = "Present Value: 613.91 (Value today of future cash flow)" ] ||
  fail "python3 -m zelkora_finance pv 1000 0.05 10 replied: $reply"
echo "ok: $reply"

echo "--- the docs' Python examples (and sessions) against the installed package"
"$python" tools/check-docs.py --program "$program" --python "$venv_python"

echo "--- cmake --install --component python, and the Debian package"
build=build/python-packaging
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DZELKORA_BUILD_TESTS=OFF -DZELKORA_BUILD_CLI=OFF \
  -DZELKORA_BUILD_PYTHON=ON -DPython3_EXECUTABLE="$python" >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
library_component=$(sed -n 's/^ZELKORA_PYTHON_LIBRARY_COMPONENT:[A-Z]*=//p' "$build/CMakeCache.txt")
DESTDIR="$work/staged" cmake --install "$build" --component python >/dev/null
DESTDIR="$work/staged" cmake --install "$build" --component "$library_component" >/dev/null
find "$work/staged" -path '*zelkora_finance*' -type f | sed "s|$work/staged||" | sort
# import_from ROOT: the package and the typed library as installed under ROOT/usr.
import_from() {
  local lib
  lib=$(find "$1" -name 'libZelkoraFinanceNumbers.so.1' | head -n 1)
  [ -n "$lib" ] || return 2
  (cd "$work" && LD_LIBRARY_PATH=$(dirname "$lib") PYTHONPATH="$1/usr/lib/python3/dist-packages" "$python" -c '
import zelkora_finance as z
assert z.__file__.startswith("'"$1"'"), z.__file__
assert z.commands.pv(1000, 0.05, 10) == 613.9132535407591
assert z.calc_finance("pv 1000 0.05 10") == "Present Value: 613.91 (Value today of future cash flow)"
')
}
status=0
import_from "$work/staged" || status=$?
case "$status" in
  0) echo "ok: the python component imports beside the $library_component component" ;;
  2) echo "note: the $library_component component holds no libZelkoraFinanceNumbers.so.1; import not checked" ;;
  *) fail "the installed python component does not import" ;;
esac

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/python3-zelkora-finance_*.deb)
dpkg-deb --info "$deb"
depends=$(dpkg-deb --field "$deb" Depends)
case "$depends" in
  *python3-numpy*) ;;
  *) fail "python3-zelkora-finance does not depend on python3-numpy: $depends" ;;
esac
# Listings are read whole: grep -q closing the pipe early would fail it under pipefail.
contents=$(dpkg-deb --contents "$deb")
grep -q 'usr/lib/python3/dist-packages/zelkora_finance/_core' <<<"$contents" ||
  fail "python3-zelkora-finance holds no extension"
echo "ok: python3-zelkora-finance depends on: $depends"
# The package the typed library is in, which python3-zelkora-finance must name.
library_deb=""
for candidate in "$build"/*.deb; do
  if grep -q 'libZelkoraFinanceNumbers\.so\.1 ' <<<"$(dpkg-deb --contents "$candidate")"; then
    library_deb=$candidate
  fi
done
if [ -n "$library_deb" ]; then
  library_package=$(dpkg-deb --field "$library_deb" Package)
  case "$depends" in
    *"$library_package (= "*) ;;
    *) fail "python3-zelkora-finance does not depend on $library_package: $depends" ;;
  esac
  dpkg -x "$deb" "$work/root"
  dpkg -x "$library_deb" "$work/root"
  import_from "$work/root" || fail "the unpacked python3-zelkora-finance does not import beside $library_package"
  echo "ok: python3-zelkora-finance imports beside $library_package, which it depends on"
else
  echo "note: no package holds libZelkoraFinanceNumbers.so.1 yet (component $library_component)"
fi
echo "python: all checks passed"
