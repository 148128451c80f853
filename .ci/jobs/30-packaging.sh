#!/usr/bin/env bash
# Packaging: the install tree, its CMake and pkg-config consumers, the Debian
# package and the use as a subproject. Each consumer must print exactly the
# library's reply to "pv 1000 0.05 10".
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

# cc/make come with the bootstrap's compilers; the rest is for pkg-config,
# dpkg-shlibdeps (dpkg-dev), CPack's file type probe and the manual page check.
bash tools/bootstrap.sh gcc pkg-config dpkg-dev file groff-base

jobs=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=build/packaging
expected='Present Value: 613.91 (Value today of future cash flow)'
checks=0

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# expect_output WHAT EXPECTED ACTUAL
expect_output() {
  if [ "$2" != "$3" ]; then
    printf 'FAIL: %s\n--- expected\n%s\n--- got\n%s\n' "$1" "$2" "$3" >&2
    exit 1
  fi
  checks=$((checks + 1))
  echo "ok: $1"
}

echo "--- build for /usr"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DZELKORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")

# The list every install tree and package must hold, nothing more.
expected_files() {
  local p=$1
  sort <<EOF
$p/bin/zelkora-finance
$p/include/ZelkoraCalculatorFinance/command_entry.h
$p/$libdir/cmake/ZelkoraCalculatorFinance/ZelkoraCalculatorFinanceConfig.cmake
$p/$libdir/cmake/ZelkoraCalculatorFinance/ZelkoraCalculatorFinanceConfigVersion.cmake
$p/$libdir/cmake/ZelkoraCalculatorFinance/ZelkoraCalculatorFinanceTargets-release.cmake
$p/$libdir/cmake/ZelkoraCalculatorFinance/ZelkoraCalculatorFinanceTargets.cmake
$p/$libdir/libZelkoraCalculatorFinance.so -> libZelkoraCalculatorFinance.so.1
$p/$libdir/libZelkoraCalculatorFinance.so.1 -> libZelkoraCalculatorFinance.so.1.0.0.1
$p/$libdir/libZelkoraCalculatorFinance.so.1.0.0.1
$p/$libdir/pkgconfig/ZelkoraCalculatorFinance.pc
$p/share/man/man1/zelkora-finance.1.gz
$p/share/bash-completion/completions/zelkora-finance
EOF
}

echo "--- install tree"
# Installed in one place and used from another: nothing may depend on where
# the tree was installed.
cmake --install "$build" --prefix "$work/staged" >/dev/null
mv "$work/staged" "$work/prefix"
prefix=$work/prefix
(cd "$work" && find prefix | sort)
actual=$(cd "$work" && find prefix \( -type l -printf '%p -> %l\n' \) -o \( ! -type d -printf '%p\n' \) | sort)
expect_output "install tree holds exactly the expected files" "$(expected_files prefix)" "$actual"
soname=$(readelf -d "$prefix/$libdir/libZelkoraCalculatorFinance.so.1.0.0.1" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
expect_output "SONAME" "libZelkoraCalculatorFinance.so.1" "$soname"
if grep -rl -e "$work" -e "$root" "$prefix"; then
  fail "the install tree names the build, source or install folder"
fi
expect_output "installed manual page is the source page" "$(cat cli/zelkora-finance.1)" \
  "$(gzip -dc "$prefix/share/man/man1/zelkora-finance.1.gz")"
warnings=$(groff -man -ww -z cli/zelkora-finance.1 2>&1)
expect_output "manual page renders without warnings" "" "$warnings"
expect_output "installed program" "$expected" \
  "$(LD_LIBRARY_PATH="$prefix/$libdir" "$prefix/bin/zelkora-finance" pv 1000 0.05 10)"

echo "--- find_package consumer"
cmake -S tests/consumers/find-package -B "$work/find-package" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/find-package" -j"$jobs" >/dev/null
expect_output "find_package consumer" "$expected" "$("$work/find-package/present_value")"
if cmake -S tests/consumers/find-package -B "$work/find-package-2" -DCMAKE_PREFIX_PATH="$prefix" \
  -DZELKORA_CONSUMER_WANTS=2.0 >"$work/find-package-2.log" 2>&1; then
  fail "find_package accepted version 1.0.0.1 for a request of 2.0"
fi
grep -q 'compatible with requested version "2.0"' "$work/find-package-2.log" ||
  { cat "$work/find-package-2.log"; fail "find_package 2.0 failed for another reason"; }
checks=$((checks + 1))
echo "ok: find_package refuses a request for 2.0"

echo "--- pkg-config consumer"
pc=$prefix/$libdir/pkgconfig/ZelkoraCalculatorFinance.pc
cat "$pc"
expect_output "pkg-config version" "1.0.0.1" "$(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" pkg-config --modversion ZelkoraCalculatorFinance)"
mkdir "$work/pkg-config"
PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" make -s -C "$work/pkg-config" \
  -f "$root/tests/consumers/pkg-config/Makefile" >/dev/null
expect_output "pkg-config consumer (C)" "$expected" \
  "$(LD_LIBRARY_PATH="$prefix/$libdir" "$work/pkg-config/present_value")"
expect_output "pkg-config consumer (C++)" "$expected" \
  "$(LD_LIBRARY_PATH="$prefix/$libdir" "$work/pkg-config/present_value_cxx")"

echo "--- Debian package"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/zelkora-calculator-finance_1.0.0.1-1_*.deb)
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
actual=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' | sort)
expect_output ".deb holds exactly the expected files" "$(expected_files ./usr)" "$actual"
depends=$(dpkg-deb --field "$deb" Depends)
# The library links its share of libstdc++ in (see CMakeLists.txt), so the C++
# runtime is a dependency only if a packaged file still loads it.
case "$depends" in
  *libc6*) ;;
  *) fail "Depends lacks the C runtime: '$depends'" ;;
esac
if readelf -d "$build"/libZelkoraCalculatorFinance.so.1 "$build"/cli/zelkora-finance | grep -q 'libstdc++'; then
  case "$depends" in
    *libstdc++6*) ;;
    *) fail "Depends lacks the C++ runtime: '$depends'" ;;
  esac
fi
checks=$((checks + 1))
echo "ok: Depends: $depends"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./shlibs | grep -q '^libZelkoraCalculatorFinance 1 zelkora-calculator-finance' ||
  fail "no shlibs entry for libZelkoraCalculatorFinance.so.1"
checks=$((checks + 1))
echo "ok: shlibs entry"
dpkg -x "$deb" "$work/root"
run_deb() { LD_LIBRARY_PATH="$work/root/usr/$libdir" "$work/root/usr/bin/zelkora-finance" "$@"; }
expect_output "program from the .deb" "$expected" "$(run_deb pv 1000 0.05 10)"
expect_output "program from the .deb, --version" "zelkora-finance 1.0.0.1" "$(run_deb --version)"

# Every example of the README's command table, run through batch mode.
examples=$(grep -o '`[^`]*` → `[^`]*`' README.md)
[ "$(wc -l <<<"$examples")" -eq 17 ] || fail "the README's command table should have seventeen examples"
expect_output "README command examples" "$(sed 's/^`[^`]*` → `\(.*\)`$/\1/' <<<"$examples")" \
  "$(sed 's/^`\([^`]*\)` → .*/\1/' <<<"$examples" | run_deb -)"

# The unpacked package's pkg-config file is relocatable too.
mkdir "$work/pkg-config-deb"
PKG_CONFIG_PATH="$work/root/usr/$libdir/pkgconfig" make -s -C "$work/pkg-config-deb" \
  -f "$root/tests/consumers/pkg-config/Makefile" present_value >/dev/null
expect_output "pkg-config consumer against the unpacked .deb" "$expected" \
  "$(LD_LIBRARY_PATH="$work/root/usr/$libdir" "$work/pkg-config-deb/present_value")"

echo "--- subproject"
cmake -S tests/consumers/subproject -B "$work/subproject" -DZELKORA_SOURCE_DIR="$root" >/dev/null
cmake --build "$work/subproject" -j"$jobs" >/dev/null
expect_output "subproject consumer" "$expected" "$("$work/subproject/present_value")"
expect_output "subproject registers no tests" "Total Tests: 0" \
  "$(cd "$work/subproject" && ctest -N | grep '^Total Tests:')"

echo "packaging: all $checks checks passed"
