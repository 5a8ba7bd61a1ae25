#!/usr/bin/env bash
# Times the release build of zemlo beside `wc -l` on the same page-cached files, and
# zemlo-tree on a project of 20,000 sources beside the xargs recipe with zemlo and beside
# reading every byte with cat; shows the peak memory of both programs.
# Usage: bench/run.sh [C_MIB [ASM_MIB [TREE_FILES [PROJECT_FILES]]]]
# Needs hyperfine and GNU time (Debian: apt-get install hyperfine time).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
c_mib=${1:-1024}
asm_mib=${2:-256}
tree_files=${3:-2000}
project_files=${4:-20000}
work=${BENCH_DIR:-$(mktemp -d)}
mkdir -p "$work"

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
zemlo="$top/build/release/zemlo"
zemlo_tree="$top/build/release/zemlo-tree"

[ -f "$work/big.c" ] || python3 "$top/bench/generate.py" c "$c_mib" "$work/big.c"
[ -f "$work/big.asm" ] || python3 "$top/bench/generate.py" asm "$asm_mib" "$work/big.asm"
[ -d "$work/tree" ] || python3 "$top/bench/generate.py" tree "$tree_files" "$work/tree"
[ -d "$work/project" ] ||
    python3 "$top/bench/generate.py" project "$project_files" "$work/project"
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

# zemlo-tree on the project, against the two ways of doing without it.
compare() { # name, zemlo-tree seconds, xargs zemlo seconds, cat seconds, goals
    python3 -c 'import sys; n,t,x,c,g=sys.argv[1:]; t,x,c=map(float,(t,x,c))
print(f"{n:<28} zemlo-tree {t*1000:7.1f} ms   xargs zemlo {x*1000:8.1f} ms ({x/t:5.1f}x)   "
      f"cat {c*1000:7.1f} ms (tree/cat {t/c:4.2f})  goal: {g}")' "$@"
}
recipe="find project -name '*.c' -o -name '*.h' -o -name '*.cpp' -o -name '*.asm' -o -name '*.inc'"
compare "project of $project_files files, $jobs processors" \
    "$(mean "$zemlo_tree project")" \
    "$(RUNS=3 mean_shell "$recipe | tr '\\n' '\\0' | xargs -0 -n1 -P$jobs $zemlo >/dev/null")" \
    "$(mean_shell "find project -type f -print0 | xargs -0 cat > /dev/null")" \
    "tree/cat <= 0.5, xargs >= 30x"
if command -v taskset >/dev/null && [ "$(nproc)" -gt 2 ]; then
    compare "project, 2 processors" \
        "$(mean "taskset -c 0,1 $zemlo_tree project")" \
        "$(RUNS=3 mean_shell "taskset -c 0,1 sh -c \"$recipe | tr '\\n' '\\0' | xargs -0 -n1 -P2 $zemlo\" >/dev/null")" \
        "$(mean_shell "taskset -c 0,1 sh -c 'find project -type f -print0 | xargs -0 cat' > /dev/null")" \
        "tree/cat <= 1"
fi
for format in text json; do
    peak=$(/usr/bin/time -f %M "$zemlo_tree" --format=$format project 2>&1 >/dev/null | tail -n 1)
    echo "peak memory of zemlo-tree --format=$format on the project: $peak KiB (goal <= 16384)"
done
