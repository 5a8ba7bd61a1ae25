#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a bounded time (seconds, default 30),
# starting from its committed seeds. A failing input is left in the current folder
# (crash-*); keep it under tests/fuzz/corpus/<target>/ once the fault is fixed.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-30}
cd "$top"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
targets="rate_text text_search index_kernel classifier text_mode whole_lines run"
[ -x build/fuzz/tests/fuzz/pack_fuzzer ] && targets="$targets pack line_diff"
for target in $targets; do
    cp -r "tests/fuzz/corpus/$target" "$work/$target"
    echo "fuzzing $target for ${seconds}s"
    if ! "build/fuzz/tests/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 "$work/$target" >"$work/$target.log" 2>&1; then
        tail -n 40 "$work/$target.log"
        status=1
    fi
    grep -E '^(Done|stat::number_of_executed_units)' "$work/$target.log" || true
done
exit $status
