#!/usr/bin/env bash
# The WebAssembly build: the native program (the reference), the wasm preset
# (module, npm package, page), its tests (the package installed from its
# tarball under node --test, compared line for line with the native program;
# the declarations type-checked by tsc; the page in headless Chromium under
# Selenium), then the figures.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tools/bootstrap.sh emscripten node-acorn nodejs node-typescript chromium chromium-driver python3-selenium
# npm comes with some builds of nodejs and as a package of its own with Debian's.
command -v npm >/dev/null || bash tools/bootstrap.sh npm
jobs=$(nproc)

cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target zelkora-finance zelkora-typed-cases ZelkoraCalculatorFinance

cmake --preset wasm
cmake --build --preset wasm -j "$jobs"
bash web/tests/install-axe.sh build/wasm/web/axe
ctest --preset wasm
# The docs' Node sessions against the package the tests installed (and the
# program's sessions, the paths).
python3 tools/check-docs.py --program build/release/cli/zelkora-finance \
  --node-modules build/wasm/web/package-test/node_modules
echo "screenshots and timings: build/wasm/web/artefacts"
# The module with the array forms' SIMD128 lanes (ZELKORA_WASM_LANES, too
# large for the package's budget): its typed functions and array forms must
# give the native library's bits as the package's do.
cmake --preset wasm -B build/wasm-lanes -DZELKORA_WASM_LANES=ON >/dev/null
cmake --build build/wasm-lanes -j "$jobs" --target zelkora_npm_package
ZELKORA_TYPED_CASES="$PWD/build/release/web/tests/zelkora-typed-cases" ZELKORA_TEST_PATTERN="bits" \
  bash web/tests/run-package-tests.sh \
  "$(ls build/wasm-lanes/web/zelkora-calculator-finance-*.tgz)" build/wasm-lanes/web/package-test web/tests/typed.test.mjs
bash web/bench/measure.sh build/wasm build/release
