#!/usr/bin/env bash
# The ports: builds for 32-bit ARM, AArch64 and 64-bit Windows, each running
# the whole test suite under qemu-user or Wine, then the same seeded command
# lines answered on every target and compared with the x86-64 build.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tools/bootstrap.sh g++-arm-linux-gnueabihf g++-aarch64-linux-gnu g++-mingw-w64-x86-64 \
  binutils-mingw-w64-x86-64 qemu-user wine wine64 googletest
jobs=$(nproc)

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
mkdir -p "$WINEPREFIX"
wineboot -i </dev/null >/dev/null 2>&1 || true
wineserver -w || true

for preset in ports-arm ports-aarch64 ports-windows; do
  echo "=== ${preset}"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

echo "=== replies on every target against the x86-64 build"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target zelkora-finance
bash tools/ports/compare_replies.sh 60000 build/release/cli/zelkora-finance \
  "arm-linux-gnueabihf=qemu-arm -L /usr/arm-linux-gnueabihf build/ports-arm/cli/zelkora-finance" \
  "aarch64-linux-gnu=qemu-aarch64 -L /usr/aarch64-linux-gnu build/ports-aarch64/cli/zelkora-finance" \
  "x86_64-w64-mingw32=wine build/ports-windows/bin/zelkora-finance.exe"
wineserver -k || true
