#!/usr/bin/env bash
# The ports: builds for 32-bit ARM, AArch64, big-endian s390x, and 64-bit and
# 32-bit Windows, each running the whole test suite under qemu-user or Wine;
# sixteen threads making 200,000 calls each, natively and through both DLLs;
# then the same command lines answered on every target and compared with the
# x86-64 build, where any difference fails.
set -euo pipefail
cd "$(dirname "$0")/../.."

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# 32-bit Wine runs the 32-bit Windows build.
dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
bash tools/bootstrap.sh g++-arm-linux-gnueabihf g++-aarch64-linux-gnu g++-s390x-linux-gnu \
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 \
  qemu-user wine wine64 wine32:i386 googletest
jobs=$(nproc)
presets=(ports-arm ports-aarch64 ports-s390x ports-windows ports-windows32)

# Wine takes the ANSI code page from its process's locale: the Windows tests
# run under en_US (code page 1252) and ja_JP (932), which must exist here.
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
for locale in en_US ja_JP; do
  locale -a | grep -qx "${locale}.utf8" || $sudo localedef -i "$locale" -f UTF-8 "${locale}.UTF-8"
done

# A Wine prefix of the job's own, made once before the tests start; no Mono or
# Gecko installer (they would be downloaded), no debug chatter.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="$PWD/build/wineprefix"
mkdir -p "$WINEPREFIX" build/logs
wineboot -i </dev/null >/dev/null 2>&1 || true
wineserver -w || true

# Each port's configure, build and test run side by side with the others:
# the compilers and emulators keep every core busy, and on two cores the
# total is what it would be one after the other.
# Under Wine a test program now and then never finishes exiting (seen with
# many Wine processes starting at once: asleep, no processor time, its
# replies all written), which would hold the job until CI's own limit; once
# it held a test's second run too. There a test gets 200 s (the longest
# takes about 20 s under Wine) and, once timed out, up to two more runs.
run_port() {
  local retry=()
  case "$1" in
    ports-windows*) retry=(--timeout 200 --repeat until-pass:3) ;;
  esac
  cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs" && ctest --preset "$1" -j "$jobs" "${retry[@]}"
}
pids=()
for preset in "${presets[@]}"; do
  run_port "$preset" >"build/logs/$preset.log" 2>&1 &
  pids+=($!)
done
cmake --preset release >build/logs/release.log 2>&1
cmake --build --preset release -j "$jobs" --target zelkora-finance zelkora_reply_tests >>build/logs/release.log 2>&1
failed=0
for i in "${!presets[@]}"; do
  if wait "${pids[$i]}"; then
    echo "=== ${presets[$i]}: $(grep -E 'tests passed' "build/logs/${presets[$i]}.log")"
  else
    failed=1
    echo "=== ${presets[$i]}: FAILED (log tail below)"
    tail -n 60 "build/logs/${presets[$i]}.log"
  fi
done
[ "$failed" -eq 0 ]

echo "=== 16 threads x 200,000 calls: native, 64-bit DLL, 32-bit DLL"
export ZELKORA_THREAD_CALLS=200000
build/release/tests/zelkora_reply_tests --gtest_filter='Threads.*' --gtest_brief=1
(cd build/ports-windows/bin && wine ./zelkora_dll_tests.exe --gtest_filter='Dll.Threads*' --gtest_brief=1)
(cd build/ports-windows32/bin && wine ./zelkora_dll_tests.exe --gtest_filter='Dll.Threads*' --gtest_brief=1)
unset ZELKORA_THREAD_CALLS

echo "=== replies on every target against the x86-64 build"
bash tools/ports/compare_replies.sh 60000 build/release/cli/zelkora-finance \
  "arm-linux-gnueabihf=qemu-arm -L /usr/arm-linux-gnueabihf build/ports-arm/cli/zelkora-finance" \
  "aarch64-linux-gnu=qemu-aarch64 -L /usr/aarch64-linux-gnu build/ports-aarch64/cli/zelkora-finance" \
  "s390x-linux-gnu=qemu-s390x -L /usr/s390x-linux-gnu build/ports-s390x/cli/zelkora-finance" \
  "x86_64-w64-mingw32=wine build/ports-windows/bin/zelkora-finance.exe" \
  "i686-w64-mingw32=wine build/ports-windows32/bin/zelkora-finance.exe"
wineserver -k || true
