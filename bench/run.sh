#!/usr/bin/env bash
# Times the release build of zemlo beside `wc -l` on the same page-cached files, and shows
# its peak memory. Usage: bench/run.sh [C_MIB [ASM_MIB [TREE_FILES]]]
# Needs hyperfine and GNU time (Debian: apt-get install hyperfine time).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
c_mib=${1:-1024}
asm_mib=${2:-256}
tree_files=${3:-2000}
work=${BENCH_DIR:-$(mktemp -d)}
mkdir -p "$work"

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
zemlo="$top/build/release/zemlo"

[ -f "$work/big.c" ] || python3 "$top/bench/generate.py" c "$c_mib" "$work/big.c"
[ -f "$work/big.asm" ] || python3 "$top/bench/generate.py" asm "$asm_mib" "$work/big.asm"
[ -d "$work/tree" ] || python3 "$top/bench/generate.py" tree "$tree_files" "$work/tree"
cd "$work"

# mean seconds of one command, standard output to a file
mean() {
    hyperfine -N --warmup 2 --runs "${RUNS:-10}" --output="$work/out.txt" \
        --export-json "$work/time.json" "$1" >/dev/null
    python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' \
        "$work/time.json"
}
mean_shell() {
    hyperfine --warmup 1 --runs "${RUNS:-10}" --export-json "$work/time.json" "$1" >/dev/null
    python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' \
        "$work/time.json"
}
report() { # name, zemlo seconds, wc seconds, goal
    python3 -c 'import sys; n,z,w,g=sys.argv[1:]; r=float(z)/float(w)
print(f"{n:<28} zemlo {float(z)*1000:9.1f} ms   wc -l {float(w)*1000:9.1f} ms   ratio {r:5.2f}  (goal {g})")' "$@"
}

echo "files in $work; $(nproc) processors"
report "C family, $c_mib MiB" "$(mean "$zemlo big.c")" "$(mean "wc -l big.c")" "<= 2"
if command -v taskset >/dev/null && [ "$(nproc)" -gt 2 ]; then
    report "C family, 2 processors" "$(mean "taskset -c 0,1 $zemlo big.c")" \
        "$(mean "taskset -c 0,1 wc -l big.c")" "<= 2"
fi
report "assembler, $asm_mib MiB" "$(mean "$zemlo big.asm")" "$(mean "wc -l big.asm")" "<= 4"
if command -v taskset >/dev/null && [ "$(nproc)" -gt 2 ]; then
    report "assembler, 2 processors" "$(mean "taskset -c 0,1 $zemlo big.asm")" \
        "$(mean "taskset -c 0,1 wc -l big.asm")" "<= 4"
fi
jobs=$(nproc)
report "tree of $tree_files files, -P$jobs" \
    "$(mean_shell "find tree -name '*.c' -print0 | xargs -0 -n1 -P$jobs $zemlo >/dev/null")" \
    "$(mean_shell "find tree -name '*.c' -print0 | xargs -0 -n1 -P$jobs wc -l >/dev/null")" "<= 2"
for file in big.c big.asm; do
    peak=$(/usr/bin/time -f %M "$zemlo" "$file" 2>&1 >/dev/null | tail -n 1)
    echo "peak memory on $file: $peak KiB (goal <= 4096)"
done
