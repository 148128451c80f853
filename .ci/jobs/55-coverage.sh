#!/usr/bin/env bash
# A coverage report, to read and not a gate: the suite in the coverage preset
# (GCC at -O0 with gcov's counters), then gcovr's figures for each room of
# docs/layout.md (lines reached of lines with code) and, file by file, the
# lines no test reaches. The text report and an HTML one are left in
# build/coverage/report/. About a minute on two cores.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tools/bootstrap.sh gcovr

build=build/coverage
cmake --preset coverage
cmake --build --preset coverage -j"$(nproc)"
find "$build" -name '*.gcda' -delete
# A failing test is the other jobs' to report; the figures come either way.
ctest --preset coverage -j"$(nproc)" || echo "(some tests failed: the figures below count what ran)"

# power/power_kernel.hpp and finance/closed_form_kernel.hpp are each compiled
# twice, once with the fused multiply-add, each copy with functions of
# power/power_steps.hpp that the other defines on other lines, which gcovr 5
# cannot merge: the report counts the fused copies, both of them (the suite
# runs both power kernels on every pair it compares, and the fused closed
# forms where the processor has the fused multiply-add).
find "$build" \( -name 'power_plain.cpp.gc*' -o -name 'closed_form_plain.cpp.gc*' \) -delete
# finance/annuity_lanes.hpp likewise, in the AVX-512 and AVX2 lanes: the
# report counts the AVX-512 copy.
find "$build" -name 'annuity_array_avx2.cpp.gc*' -delete

report=$build/report
mkdir -p "$report"
rooms=$(awk -F'|' '/^\| `[a-z]+\/` \|/ { room = $2; gsub(/[ `]/, "", room); print room }' docs/layout.md)
filters=()
for room in $rooms; do
  [ -d "$room" ] && filters+=(--filter "$room")
done
gcovr --root . --object-directory "$build" "${filters[@]}" --exclude '.*/proofs/.*' \
  --txt "$report/lines.txt" --json-summary "$report/summary.json" \
  --html-details "$report/index.html" >/dev/null

echo "=== coverage by room (lines reached / lines with code)"
python3 - "$report/summary.json" $rooms <<'EOF'
import json
import sys

files = json.load(open(sys.argv[1]))["files"]
print(f"{'room':<12} {'lines':>7} {'reached':>8} {'share':>7}")
total = [0, 0]
for room in sys.argv[2:]:
    mine = [f for f in files if f["filename"].startswith(room)]
    if not mine:
        continue
    lines = sum(f["line_total"] for f in mine)
    reached = sum(f["line_covered"] for f in mine)
    total[0] += lines
    total[1] += reached
    print(f"{room:<12} {lines:>7} {reached:>8} {100.0 * reached / max(lines, 1):>6.1f}%")
print(f"{'all':<12} {total[0]:>7} {total[1]:>8} {100.0 * total[1] / max(total[0], 1):>6.1f}%")
EOF
echo "=== lines no test reaches, file by file (\"Missing\")"
cat "$report/lines.txt"
echo "(HTML: $report/index.html)"
