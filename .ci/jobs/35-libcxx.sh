#!/usr/bin/env bash
# The library and its whole test suite built with clang and libc++ instead of
# libstdc++ (GoogleTest compiled from /usr/src/googletest with the same
# library), so that nothing needs what only libstdc++ has.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tools/bootstrap.sh clang libc++-14-dev libc++abi-14-dev googletest
jobs=$(nproc)

cmake --preset libcxx
cmake --build --preset libcxx -j "$jobs"
ctest --preset libcxx -j "$jobs"
