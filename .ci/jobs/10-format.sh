#!/usr/bin/env bash
# Every tracked C and C++ file as clang-format writes it (.clang-format).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/bootstrap.sh clang-format
bash tools/check-format.sh
