#!/usr/bin/env bash
# tools/check-format.sh refuses to pass when it cannot list the files: no git,
# or a copy of the tree that is not a git work tree.
# Usage: check_format_test.sh PATH_TO_CHECK_FORMAT_SH
set -u
script=$1
source "$(dirname "$0")/lib.sh"

# A copy of the script in a folder of its own, outside any work tree, with a
# clang-format that would call every file formatted.
mkdir -p "$work/tree/tools" "$work/bin"
cp "$script" "$work/tree/tools/check-format.sh"
printf 'int main() { return 0; }\n' >"$work/tree/main.cpp"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/clang-format"
chmod +x "$work/bin/clang-format"
export CLANG_FORMAT="$work/bin/clang-format" GIT_CEILING_DIRECTORIES="$work"

# expect_refusal WHAT MESSAGE PATH: the script run with PATH fails with
# status 2 and MESSAGE on standard error, nothing on standard output.
expect_refusal() {
  PATH=$3 "$BASH" "$work/tree/tools/check-format.sh" >"$work/out" 2>"$work/err"
  local status=$?
  [ "$status" -eq 2 ] && [ ! -s "$work/out" ] && grep -q -- "$2" "$work/err" && pass ||
    fail "$1: exit $status, stdout '$(cat "$work/out")', stderr '$(cat "$work/err")'"
}
# Only what the script needs besides git.
for tool in dirname; do
  ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
expect_refusal "no git" "git not found" "$work/bin"
if command -v git >/dev/null; then
  expect_refusal "not a work tree" "cannot list the files" "$PATH"
  # A work tree that tracks no C or C++ file.
  git -C "$work/tree" init -q && git -C "$work/tree" add tools
  expect_refusal "nothing to check" "no C or C++ file" "$PATH"
  # And with the file tracked, it checks it.
  git -C "$work/tree" add main.cpp
  bash "$work/tree/tools/check-format.sh" >"$work/out" 2>"$work/err" &&
    [ "$(cat "$work/out")" = "clang-format: 1 files formatted" ] && pass ||
    fail "one tracked file: '$(cat "$work/out")' '$(cat "$work/err")'"
fi

finish check-format
