#!/usr/bin/env bash
# Hostile input: the whole suite under AddressSanitizer and UBSan (clang),
# the reply tests with the sanitizers given in CFLAGS and CXXFLAGS instead,
# the whole suite under ThreadSanitizer with sixteen threads making 200,000
# calls each, the whole suite under valgrind, then each fuzz target for 60
# seconds from
# a copy of its seed corpus. Any finding fails the job.
set -euo pipefail
cd "$(dirname "$0")/../.."

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
  cmake make g++ clang libclang-rt-14-dev valgrind libgtest-dev libfast-float-dev libmpfr-dev binutils locales >/dev/null
bash tools/bootstrap.sh  # the comma-decimal locale the suite switches to

jobs=$(nproc)
fuzz_seconds=${ZELKORA_FUZZ_SECONDS:-60}

echo "--- test suite with ASan and UBSan"
cmake --preset asan
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"

echo "--- sanitizers through the global flags, as a fuzzing service configures"
# Nothing of the project's own switches: the library must still link, leaving
# the sanitizer runtimes to the programs.
sanitize="-fsanitize=address,undefined,fuzzer-no-link"
CC=clang CXX=clang++ CFLAGS="$sanitize" CXXFLAGS="$sanitize" \
  cmake -S . -B build/sanitizer-flags -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/sanitizer-flags -j"$jobs" --target zelkora_reply_tests zelkora_unit_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 \
  ctest --test-dir build/sanitizer-flags -R '^(replies|units)$' --output-on-failure -j"$jobs"

echo "--- test suite with ThreadSanitizer, then 16 threads x 200,000 calls"
cmake --preset tsan
cmake --build --preset tsan -j"$jobs"
ctest --preset tsan -j"$jobs"
TSAN_OPTIONS=halt_on_error=1 ZELKORA_THREAD_CALLS=200000 \
  build/tsan/tests/zelkora_reply_tests --gtest_filter='Threads.*' --gtest_brief=1

echo "--- test suite under valgrind"
cmake --preset valgrind
cmake --build --preset valgrind -j"$jobs"
ctest --preset valgrind -j"$jobs"

echo "--- fuzzing, ${fuzz_seconds} s per target"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
targets=(calc_finance_fuzzer:calc_finance line_fuzzer:calc_finance batch_fuzzer:batch solvers_fuzzer:solvers)
pids=()
# The targets are single-threaded: run them side by side, one core each.
for entry in "${targets[@]}"; do
  target=${entry%%:*}
  corpus=${entry#*:}
  mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
  cp -R "fuzz/corpus/$corpus/." "$work/$target/corpus/"
  "build/asan/fuzz/$target" -max_total_time="$fuzz_seconds" -timeout=10 -print_final_stats=1 \
    -dict=fuzz/calc_finance.dict -artifact_prefix="$work/$target/artifacts/" \
    "$work/$target/corpus" >"$work/$target/log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]%%:*}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target/log")
    echo "$target: ${runs:-?} executions in ${fuzz_seconds} s, no finding"
  else
    failed=1
    echo "$target: FINDING (log tail and reproducer below)"
    tail -n 80 "$work/$target/log"
    for artifact in "$work/$target/artifacts"/*; do
      [ -e "$artifact" ] || continue
      echo "== $(basename "$artifact") (base64):"
      base64 "$artifact"
    done
  fi
done
exit "$failed"
