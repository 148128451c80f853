#!/usr/bin/env bash
# Builds tools/ports/case_lines over the oracle's case generator, with the
# oracle's own flags, for the scripts that need seeded lines outside a CMake
# build (the ports' reply comparison, the batch benchmark).
#
#   tests/oracle/build-case-lines.sh OUTPUT
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
${CXX:-g++} -std=c++20 -O2 -ffp-contract=off -fno-fast-math -I"$here" -o "$1" \
  "$here/../../tools/ports/case_lines.cpp" "$here/case_generator.cpp" "$here/oracle.cpp" -lmpfr -lgmp
