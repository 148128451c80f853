#!/usr/bin/env bash
# Every tracked C and C++ file as clang-format writes it (.clang-format).
set -euo pipefail
cd "$(dirname "$0")/../.."
# git lists the tracked files.
bash tools/bootstrap.sh clang-format git
bash tools/check-format.sh
