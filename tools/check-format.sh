#!/usr/bin/env bash
# Fails, listing the files, when a tracked C or C++ file differs from what
# clang-format makes of it under the root .clang-format. With --fix, formats
# them in place instead. Fails too (status 2) when it cannot list the files
# (no git, or not a git work tree) or cannot run clang-format: a check that
# looked at nothing has not passed.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
cannot() {
  echo "check-format: $*" >&2
  exit 2
}
command -v git >/dev/null 2>&1 || cannot "git not found: cannot list the files to check"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  cannot "$PWD is not a git work tree: cannot list the files to check"
listing=$(git ls-files -- '*.c' '*.cpp' '*.h' '*.hpp') || cannot "git ls-files failed: cannot list the files to check"
[ -n "$listing" ] || cannot "git lists no C or C++ file to check"
mapfile -t files <<<"$listing"
command -v "$clang_format" >/dev/null 2>&1 || cannot "${clang_format} not found"
if [ "${1:-}" = "--fix" ]; then
  "$clang_format" -i "${files[@]}"
  exit 0
fi
differ=()
for f in "${files[@]}"; do
  if ! "$clang_format" --dry-run -Werror "$f" >/dev/null 2>&1; then
    differ+=("$f")
  fi
done
if [ ${#differ[@]} -gt 0 ]; then
  printf 'not formatted with clang-format (run tools/check-format.sh --fix):\n' >&2
  printf '  %s\n' "${differ[@]}" >&2
  exit 1
fi
echo "clang-format: ${#files[@]} files formatted"
