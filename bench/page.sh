#!/usr/bin/env bash
# Times zemlo-tree --format=html on the generated project beside --format=json (goal: at
# most 1.5 times as long), shows the page's size (goal: at most 5 MB) and its peak memory,
# and how long headless Chromium takes from its launch to the page's own "drawn" mark
# (goal: at most 2 s), the mean of five runs, beside the part of it after the page began
# to load. Usage: bench/page.sh WORK ZEMLO_TREE, WORK holding the project that bench/run.sh
# generates (bench/run.sh calls it). Needs hyperfine and GNU time; Chromium for the last.
set -euo pipefail
work=$1
zemlo_tree=$2
cd "$work"

mean() {
    hyperfine -N --warmup 2 --runs "${RUNS:-10}" --export-json "$work/page-time.json" "$1" \
        >/dev/null
    python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' \
        "$work/page-time.json"
}

json_seconds=$(mean "$zemlo_tree --format=json -o $work/project.json project")
html_seconds=$(mean "$zemlo_tree --format=html -o $work/project.html project")
bytes=$(stat -c %s "$work/project.html")
peak=$(/usr/bin/time -f %M "$zemlo_tree" --format=html project 2>&1 >/dev/null | tail -n 1)
python3 -c 'import sys; j,h,b,p=map(float,sys.argv[1:])
print(f"page of the project: html {h*1000:7.1f} ms  json {j*1000:7.1f} ms  ratio {h/j:4.2f} (goal <= 1.5)"
      f"  size {b/1e6:5.2f} MB (goal <= 5)  peak {p:.0f} KiB")' \
    "$json_seconds" "$html_seconds" "$bytes" "$peak"

chromium=${ZEMLO_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -z "$chromium" ]; then
    echo "page drawn: no Chromium here (set ZEMLO_CHROMIUM)"
    exit 0
fi
sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox) # the sandbox needs what root is not given
total=0
inside=0
runs=5
for _ in $(seq $runs); do
    profile=$(mktemp -d)
    start=$(date +%s%3N)
    "$chromium" --headless --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --disable-dev-shm-usage \
        "${sandbox[@]}" --user-data-dir="$profile" --window-size=1200,900 \
        --dump-dom "file://$work/project.html" 2>/dev/null >"$work/project.dom"
    drawn=$(grep -ao 'data-drawn="[0-9]*"' "$work/project.dom" | grep -o '[0-9]*')
    after=$(grep -ao 'data-drawn-after="[0-9]*"' "$work/project.dom" | grep -o '[0-9]*')
    total=$((total + drawn - start))
    inside=$((inside + after))
    rm -rf "$profile"
done
rectangles=$(grep -ao '<rect ' "$work/project.dom" | wc -l)
echo "page drawn by headless Chromium: $((total / runs)) ms from launch (goal <= 2000)," \
    "$((inside / runs)) ms of it after the page began to load; $rectangles rectangles"
