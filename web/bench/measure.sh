#!/usr/bin/env bash
# Figures for the WebAssembly build: the gzipped size of the module and its
# loader, the package's load time and calls per second in Node, the native
# call and batch mode on the same lines, then the typed functions against
# `financial` and @formulajs/formulajs (typed.mjs; installed from the npm
# registry into the build folder, web/bench/package-lock.json's versions).
#
#   web/bench/measure.sh [WASM_BUILD_DIR [NATIVE_BUILD_DIR]]
set -euo pipefail
build=${1:-build/wasm}
native_build=${2:-build/release}
native="$native_build/cli/zelkora-finance"
root="$(cd "$(dirname "$0")/../.." && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

wasm="$build/web/zelkora-finance.wasm"
module="$build/web/package/zelkora-calculator-finance.js"
# The loader alone: the package's module without its embedded base64.
sed "s/^const wasmBase64 = '.*';$/const wasmBase64 = '';/" "$module" >"$work/loader.js"
size() { wc -c <"$1" | tr -d ' '; }
gz() { gzip -9 -c "$1" | wc -c | tr -d ' '; }
echo "module:  $(size "$wasm") bytes, $(gz "$wasm") gzipped"
echo "loader:  $(size "$work/loader.js") bytes, $(gz "$work/loader.js") gzipped"
echo "together: $(($(gz "$wasm") + $(gz "$work/loader.js"))) bytes gzipped"
echo "package module as shipped (base64 inside): $(size "$module") bytes, $(gz "$module") gzipped"
echo "tarball: $(size "$(ls "$build"/web/zelkora-calculator-finance-*.tgz)") bytes"

bash "$root/tests/oracle/build-case-lines.sh" "$work/case_lines"
"$work/case_lines" 200000 20261218 >"$work/lines"
node "$here/calls.mjs" "$module" "$work/lines"
peers="$build/web/bench"
mkdir -p "$peers"
cp "$here/package.json" "$here/package-lock.json" "$peers/"
if (cd "$peers" && npm_config_cache="$PWD/npm-cache" npm ci --no-audit --no-fund --loglevel=error >/dev/null); then
  node "$here/typed.mjs" "$module" "$wasm" "$peers"
else
  echo "typed functions: financial and @formulajs/formulajs could not be installed from npm: skipped"
fi
if [ -x "$native" ]; then
  g++ -std=c++20 -O2 -I"$root/include" -I"$root/command/utf8" -o "$work/native_calls" "$here/native_calls.cpp" \
    "$root/command/utf8/utf8.cpp" \
    -L"$native_build" -lZelkoraCalculatorFinance -Wl,-rpath,"$(cd "$native_build" && pwd)"
  "$work/native_calls" "$work/lines"
  best=""
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$native" - <"$work/lines" >/dev/null
    elapsed=$(($(date +%s%N) - start))
    if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
  done
  echo "native batch mode (zelkora-finance -, reading and writing included): $((200000 * 1000000000 / best)) lines/s, best of 5"
fi
