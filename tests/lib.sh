# Sourced by the shell tests (tests/*_test.sh): a scratch folder $work,
# removed at exit (after the test's own on_exit, if it defines one), and the
# counting of checks: pass, fail WHAT, and finish NAME, which prints the
# tally and returns non-zero if anything failed.
work=$(mktemp -d)
failures=0
passes=0
trap 'if declare -F on_exit >/dev/null; then on_exit; fi; rm -rf "$work"' EXIT

pass() {
  passes=$((passes + 1))
}

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

finish() {
  echo "$1: $passes passed, $failures failed"
  [ "$failures" -eq 0 ]
}
