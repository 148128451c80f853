#!/usr/bin/env bash
# Packaging: the install tree, its CMake and pkg-config consumers, the Debian
# packages and the use as a subproject. Each consumer must print exactly the
# library's reply to "pv 1000 0.05 10", and the typed library's consumer its
# payment and cents schedule line. Nothing here sets LD_LIBRARY_PATH but
# the runs from unpacked .deb files, which are meant for /usr.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

# cc/make come with the bootstrap's compilers; the rest is for pkg-config,
# dpkg-shlibdeps (dpkg-dev), CPack's file type probe, the manual page check
# and the Debian package check.
bash tools/bootstrap.sh gcc pkg-config dpkg-dev file groff-base lintian

jobs=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=build/packaging
expected='Present Value: 613.91 (Value today of future cash flow)'
expected_numbers='Payment: -1073.64; last of 3 in cents: -340.03, owing 0.00'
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

# The files of each install component under the prefix $1: an install tree
# holds all five, each Debian package one (see cmake/ZelkoraInstall.cmake).
library_files() {
  cat <<EOF
$1/$libdir/libZelkoraCalculatorFinance.so.1 -> libZelkoraCalculatorFinance.so.$project_version
$1/$libdir/libZelkoraCalculatorFinance.so.$project_version
EOF
}
development_files() {
  cat <<EOF
$1/include/ZelkoraCalculatorFinance/command_entry.h
$1/$libdir/cmake/ZelkoraCalculatorFinance/ZelkoraCalculatorFinanceConfig.cmake
$1/$libdir/cmake/ZelkoraCalculatorFinance/ZelkoraCalculatorFinanceConfigVersion.cmake
$1/$libdir/cmake/ZelkoraCalculatorFinance/ZelkoraCalculatorFinanceTargets-release.cmake
$1/$libdir/cmake/ZelkoraCalculatorFinance/ZelkoraCalculatorFinanceTargets.cmake
$1/$libdir/libZelkoraCalculatorFinance.so -> libZelkoraCalculatorFinance.so.1
$1/$libdir/pkgconfig/ZelkoraCalculatorFinance.pc
EOF
}
numbers_library_files() {
  cat <<EOF
$1/$libdir/libZelkoraFinanceNumbers.so.1 -> libZelkoraFinanceNumbers.so.$project_version
$1/$libdir/libZelkoraFinanceNumbers.so.$project_version
EOF
}
numbers_development_files() {
  cat <<EOF
$1/include/ZelkoraCalculatorFinance/line.h
$1/include/ZelkoraCalculatorFinance/numbers.h
$1/include/ZelkoraCalculatorFinance/sheet.h
$1/$libdir/cmake/ZelkoraCalculatorFinance/ZelkoraFinanceNumbersTargets-release.cmake
$1/$libdir/cmake/ZelkoraCalculatorFinance/ZelkoraFinanceNumbersTargets.cmake
$1/$libdir/libZelkoraFinanceNumbers.so -> libZelkoraFinanceNumbers.so.1
$1/$libdir/pkgconfig/ZelkoraFinanceNumbers.pc
EOF
}
program_files() {
  cat <<EOF
$1/bin/zelkora-finance
$1/share/bash-completion/completions/zelkora-finance
$1/share/man/man1/zelkora-finance.1.gz
EOF
}
# The list an install tree must hold, nothing more.
expected_files() {
  { library_files "$1"; development_files "$1"; program_files "$1"; numbers_library_files "$1"
    numbers_development_files "$1"; } | sort
}
# A package's list: its component's files and its own documentation folder.
# package_files COMPONENT PREFIX PACKAGE
package_files() {
  { "$1_files" "$2"; printf '%s\n' "$2/share/doc/$3/changelog.Debian.gz" "$2/share/doc/$3/copyright"; } | sort
}
libdir_of() { sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$1/CMakeCache.txt"; }
# The version as the project states it (project() in CMakeLists.txt).
version_of() { sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$1/CMakeCache.txt"; }

echo "--- build for /usr/local"
# As a user builds to install under ~/.local or any other prefix of their own.
# The prefix named: a folder left by an earlier run holds /usr from below.
# The SQL extensions are packaged and checked by 47-sql.sh.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZELKORA_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr/local \
  -DZELKORA_BUILD_SQLITE=OFF -DZELKORA_BUILD_POSTGRESQL=OFF >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
libdir=$(libdir_of "$build")
project_version=$(version_of "$build")
[ -n "$project_version" ] || fail "no CMAKE_PROJECT_VERSION in $build/CMakeCache.txt"

echo "--- install tree"
# Installed in one place and used from another: nothing may depend on where
# the tree was installed.
cmake --install "$build" --prefix "$work/staged" >/dev/null
mv "$work/staged" "$work/prefix"
prefix=$work/prefix
(cd "$work" && find prefix | sort)
actual=$(cd "$work" && find prefix \( -type l -printf '%p -> %l\n' \) -o \( ! -type d -printf '%p\n' \) | sort)
expect_output "install tree holds exactly the expected files" "$(expected_files prefix)" "$actual"
soname=$(readelf -d "$prefix/$libdir/libZelkoraCalculatorFinance.so.$project_version" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
expect_output "SONAME" "libZelkoraCalculatorFinance.so.1" "$soname"
if grep -rl -e "$work" -e "$root" "$prefix"; then
  fail "the install tree names the build, source or install folder"
fi
expect_output "installed manual page is the page the build wrote" "$(cat "$build/cli/zelkora-finance.1")" \
  "$(gzip -dc "$prefix/share/man/man1/zelkora-finance.1.gz")"
warnings=$(groff -man -ww -z "$build/cli/zelkora-finance.1" 2>&1)
expect_output "manual page renders without warnings" "" "$warnings"
unset LD_LIBRARY_PATH
runpath=$(readelf -d "$prefix/bin/zelkora-finance" | sed -n 's/.*Library runpath: \[\(.*\)\]/\1/p')
expect_output "installed program finds its library relative to itself" "\$ORIGIN/../$libdir" "$runpath"
expect_output "installed program" "$expected" "$("$prefix/bin/zelkora-finance" pv 1000 0.05 10)"

echo "--- find_package consumer"
cmake -S tests/consumers/find-package -B "$work/find-package" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/find-package" -j"$jobs" >/dev/null
expect_output "find_package consumer" "$expected" "$("$work/find-package/present_value")"
expect_output "find_package consumer of the Numbers component" "$expected_numbers" "$("$work/find-package/payment")"
if cmake -S tests/consumers/find-package -B "$work/find-package-2" -DCMAKE_PREFIX_PATH="$prefix" \
  -DZELKORA_CONSUMER_WANTS=2.0 >"$work/find-package-2.log" 2>&1; then
  fail "find_package accepted version $project_version for a request of 2.0"
fi
grep -q 'compatible with requested version "2.0"' "$work/find-package-2.log" ||
  { cat "$work/find-package-2.log"; fail "find_package 2.0 failed for another reason"; }
checks=$((checks + 1))
echo "ok: find_package refuses a request for 2.0"

echo "--- pkg-config consumer"
pc=$prefix/$libdir/pkgconfig/ZelkoraCalculatorFinance.pc
cat "$pc"
expect_output "pkg-config version" "$project_version" "$(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" pkg-config --modversion ZelkoraCalculatorFinance)"
mkdir "$work/pkg-config"
# The prefix is not one the system searches: the consumer names it itself.
PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" make -s -C "$work/pkg-config" \
  -f "$root/tests/consumers/pkg-config/Makefile" LDFLAGS="-Wl,-rpath,$prefix/$libdir" >/dev/null
expect_output "pkg-config consumer (C)" "$expected" "$("$work/pkg-config/present_value")"
expect_output "pkg-config consumer (C++)" "$expected" "$("$work/pkg-config/present_value_cxx")"
cat "$prefix/$libdir/pkgconfig/ZelkoraFinanceNumbers.pc"
expect_output "pkg-config consumer of ZelkoraFinanceNumbers" "$expected_numbers" "$("$work/pkg-config/payment")"

echo "--- Debian packages"
# The same build reconfigured for /usr: the library in Debian's multiarch
# folder, which the system searches, so no run path anywhere.
cmake -S . -B "$build" -DCMAKE_INSTALL_PREFIX=/usr -DZELKORA_BUILD_SQLITE=OFF -DZELKORA_BUILD_POSTGRESQL=OFF >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
libdir=$(libdir_of "$build")
(cd "$build" && cpack -G DEB >/dev/null)
version=$project_version-1
library_package=libzelkoracalculatorfinance1
numbers_package=libzelkorafinancenumbers1
packages=("library:$library_package" development:libzelkoracalculatorfinance-dev program:zelkora-finance
  "numbers_library:$numbers_package" numbers_development:libzelkorafinancenumbers-dev)
expect_output "five packages" "5" "$(find "$build" -maxdepth 1 -name '*.deb' | wc -l)"
deb_of() { ls "$build/${1}_${version}_"*.deb; }
for entry in "${packages[@]}"; do
  component=${entry%%:*}
  package=${entry#*:}
  deb=$(deb_of "$package")
  dpkg-deb --info "$deb"
  dpkg-deb --contents "$deb"
  actual=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' | sort)
  expect_output "$package holds exactly its files" "$(package_files "$component" ./usr "$package")" "$actual"
  depends=$(dpkg-deb --field "$deb" Depends)
  # Each package but the libraries depends on the exact library it goes with.
  case "$component" in
    library | numbers_library) needs=() ;;
    numbers_development) needs=("$numbers_package" libzelkoracalculatorfinance-dev) ;;
    program) needs=("$numbers_package") ;;
    *) needs=("$library_package") ;;
  esac
  for need in "${needs[@]}"; do
    case "$depends" in
      *"$need (= $version)"*) ;;
      *) fail "$package does not depend on $need (= $version): '$depends'" ;;
    esac
  done
  checks=$((checks + 1))
  echo "ok: $package Depends: $depends"
  dpkg -x "$deb" "$work/root"
done
# The library needs nothing of the C++ runtime (see CMakeLists.txt), so that
# is a dependency only if a packaged file (the program) loads it.
for entry in "$library_package:usr/$libdir/libZelkoraCalculatorFinance.so.1" "zelkora-finance:usr/bin/zelkora-finance" \
  "$numbers_package:usr/$libdir/libZelkoraFinanceNumbers.so.1"; do
  package=${entry%%:*}
  file=$work/root/${entry#*:}
  depends=$(dpkg-deb --field "$(deb_of "$package")" Depends)
  case "$depends" in
    *libc6*) ;;
    *) fail "$package Depends lacks the C runtime: '$depends'" ;;
  esac
  if readelf -d "$file" | grep -q 'libstdc++'; then
    case "$depends" in
      *libstdc++6*) ;;
      *) fail "$package Depends lacks the C++ runtime: '$depends'" ;;
    esac
  fi
  if readelf -d "$file" | grep -q -E 'R(UN)?PATH'; then
    fail "$package has a run path: $(readelf -d "$file" | grep -E 'R(UN)?PATH')"
  fi
  checks=$((checks + 1))
  echo "ok: $package: Depends names the runtimes it loads; no run path"
done
dpkg-deb --ctrl-tarfile "$(deb_of "$library_package")" | tar -xO ./shlibs |
  grep -q "^libZelkoraCalculatorFinance 1 $library_package (>= $version)\$" ||
  fail "no shlibs entry for libZelkoraCalculatorFinance.so.1"
checks=$((checks + 1))
echo "ok: shlibs entry"
dpkg-deb --ctrl-tarfile "$(deb_of "$library_package")" | tar -xO ./symbols | grep -q '^ CalcFinance@Base ' ||
  fail "no symbols entry for CalcFinance"
checks=$((checks + 1))
echo "ok: symbols entry"
dpkg-deb --ctrl-tarfile "$(deb_of "$numbers_package")" | tar -xO ./shlibs |
  grep -q "^libZelkoraFinanceNumbers 1 $numbers_package (>= $version)\$" ||
  fail "no shlibs entry for libZelkoraFinanceNumbers.so.1"
checks=$((checks + 1))
echo "ok: shlibs entry of $numbers_package"
# The symbols file lists exactly what the library exports.
expect_output "symbols file of $numbers_package is the library's exports" \
  "$(nm -D --defined-only "$work/root/usr/$libdir/libZelkoraFinanceNumbers.so.1" | awk '{ print $3 }' | sort)" \
  "$(dpkg-deb --ctrl-tarfile "$(deb_of "$numbers_package")" | tar -xO ./symbols | sed -n 's/^ \([^@]*\)@Base .*/\1/p' | sort)"
expect_output "copyright file is machine-readable" \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
  "$(head -n 1 "$work/root/usr/share/doc/$library_package/copyright")"
# Errors fail the job; warnings and notes are shown.
lintian --fail-on error --display-info "$build"/*.deb
checks=$((checks + 1))
echo "ok: lintian finds no error"

echo "--- each package alone, with its Depends, in an empty root"
# A package's Depends, recursively: ours from the .deb files of the build,
# the system's from the files dpkg lists for them on this machine (the
# first installed of alternatives; versions were checked above). The root
# then holds nothing the package did not ask for: a program that needs a
# library its package does not name fails to start in it.
# A package of the system by the name dpkg knows it: NAME:ARCH where another
# architecture (for Wine) has an instance too.
arch=$(dpkg --print-architecture)
system_name() { if dpkg-query -W "$1:$arch" >/dev/null 2>&1; then echo "$1:$arch"; else echo "$1"; fi; }
installed_package() { dpkg-query -W -f '${Status}' "$(system_name "$1")" 2>/dev/null | grep -q ' installed$'; }
depends_of() {
  local deb
  if deb=$(ls "$build/${1}_${version}_"*.deb 2>/dev/null); then
    dpkg-deb --field "$deb" Depends Pre-Depends
  else
    dpkg-query -W -f '${Depends}, ${Pre-Depends}' "$(system_name "$1")"
  fi | tr ',' '\n' | while read -r choice; do
    [ -n "$choice" ] || continue
    for alternative in ${choice//|/ }; do
      name=${alternative%%[ (]*}
      name=${name%%:*}
      case "$name" in '' | '('* | *')') continue ;; esac
      if ls "$build/${name}_${version}_"*.deb >/dev/null 2>&1 || installed_package "$name"; then
        echo "$name"
        break
      fi
    done
  done
}
# unpack_alone PACKAGE ROOT: the package and the closure of its Depends.
unpack_alone() {
  local todo=("$1") seen=" " name deb
  while [ "${#todo[@]}" -gt 0 ]; do
    name=${todo[0]}
    todo=("${todo[@]:1}")
    case "$seen" in *" $name "*) continue ;; esac
    seen="$seen$name "
    if deb=$(ls "$build/${name}_${version}_"*.deb 2>/dev/null); then
      dpkg -x "$deb" "$2"
    else
      # Through tar, which takes each path as the machine resolves it and
      # makes its folders in the root: files and links to files, not the
      # links to folders of a merged /usr (/lib64 -> usr/lib64).
      dpkg -L "$(system_name "$name")" | while read -r path; do
        if [ ! -d "$path" ] && { [ -L "$path" ] || [ -f "$path" ]; }; then echo "${path#/}"; fi
      done | tar -C / --no-recursion -T - -cf - | tar -C "$2" -xf -
    fi
    mapfile -t -O "${#todo[@]}" todo < <(depends_of "$name")
  done
  echo "${seen# }"
}
# Every shared object and program of the package, loaded by the root's own
# loader in the root: each NEEDED entry must be found there.
interpreter=$(readelf -l "$work/root/usr/bin/zelkora-finance" | sed -n 's/.*Requesting program interpreter: \(.*\)]/\1/p')
for entry in "${packages[@]}"; do
  package=${entry#*:}
  alone=$work/alone-$package
  mkdir "$alone"
  closure=$(unpack_alone "$package" "$alone")
  [ -e "$alone$interpreter" ] || fail "$package alone: no loader $interpreter among $closure"
  while read -r file; do
    listing=$(chroot "$alone" "$interpreter" --list "$file" 2>&1) || fail "$package alone: $file does not load: $listing"
    if grep -q 'not found' <<<"$listing"; then fail "$package alone: $file: $listing"; fi
  done < <(dpkg-deb --contents "$(deb_of "$package")" | awk '$1 ~ /^-/ && $6 ~ /(\.so[.0-9]*|^\.\/usr\/bin\/.*)$/ { print substr($6, 2) }')
  while read -r link; do
    [ -e "$alone/$link" ] || fail "$package alone: $link points nowhere ($(readlink "$alone/$link"))"
  done < <(dpkg-deb --contents "$(deb_of "$package")" | awk '$1 ~ /^l/ { print $6 }')
  if [ "$package" = zelkora-finance ]; then
    expect_output "zelkora-finance alone in a root of $closure" "$expected" \
      "$(chroot "$alone" /usr/bin/zelkora-finance pv 1000 0.05 10)"
  else
    checks=$((checks + 1))
    echo "ok: $package alone in a root of $closure: its files load and its links resolve"
  fi
done

run_deb() { LD_LIBRARY_PATH="$work/root/usr/$libdir" "$work/root/usr/bin/zelkora-finance" "$@"; }
expect_output "program from the .deb" "$expected" "$(run_deb pv 1000 0.05 10)"
expect_output "program from the .deb, --version" "zelkora-finance $project_version" "$(run_deb --version)"

# Every example of the README's command table, run through batch mode.
examples=$(grep -o '`[^`]*` → `[^`]*`' README.md)
commands=$(run_deb --list-commands | wc -l)
[ "$(wc -l <<<"$examples")" -eq "$commands" ] || fail "the README's command table should have $commands examples, one a command"
expect_output "README command examples" "$(sed 's/^`[^`]*` → `\(.*\)`$/\1/' <<<"$examples")" \
  "$(sed 's/^`\([^`]*\)` → .*/\1/' <<<"$examples" | run_deb -)"

# The unpacked package's pkg-config file is relocatable too.
mkdir "$work/pkg-config-deb"
PKG_CONFIG_PATH="$work/root/usr/$libdir/pkgconfig" make -s -C "$work/pkg-config-deb" \
  -f "$root/tests/consumers/pkg-config/Makefile" present_value >/dev/null
expect_output "pkg-config consumer against the unpacked .deb" "$expected" \
  "$(LD_LIBRARY_PATH="$work/root/usr/$libdir" "$work/pkg-config-deb/present_value")"
PKG_CONFIG_PATH="$work/root/usr/$libdir/pkgconfig" make -s -C "$work/pkg-config-deb" \
  -f "$root/tests/consumers/pkg-config/Makefile" payment >/dev/null
expect_output "ZelkoraFinanceNumbers pkg-config consumer against the unpacked .deb" "$expected_numbers" \
  "$(LD_LIBRARY_PATH="$work/root/usr/$libdir" "$work/pkg-config-deb/payment")"

echo "--- subproject"
cmake -S tests/consumers/subproject -B "$work/subproject" -DZELKORA_SOURCE_DIR="$root" >/dev/null
cmake --build "$work/subproject" -j"$jobs" >/dev/null
expect_output "subproject consumer" "$expected" "$("$work/subproject/present_value")"
expect_output "subproject consumer of the typed library" "$expected_numbers" "$("$work/subproject/payment")"
expect_output "subproject registers no tests" "Total Tests: 0" \
  "$(cd "$work/subproject" && ctest -N | grep '^Total Tests:')"

echo "packaging: all $checks checks passed"
