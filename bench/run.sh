#!/usr/bin/env bash
# Times the release build of zemlo on page-cached files against the floor of a run (wc -l
# on the input, and cat of the output into a file) on one, two and all processors, and
# zemlo-tree on a project of 20,000 sources beside the xargs recipe with zemlo and beside
# reading every byte with cat; shows the peak memory of both programs.
# Usage: bench/run.sh [C_MIB [ASM_MIB [TREE_FILES [PROJECT_FILES]]]]; SEMICOLON_MIB=26 and
# RUNS=10 by default, BENCH_DIR keeps the generated files for the next run.
# Needs hyperfine and GNU time (Debian: apt-get install hyperfine time).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
c_mib=${1:-1024}
asm_mib=${2:-256}
tree_files=${3:-2000}
project_files=${4:-20000}
semicolon_mib=${SEMICOLON_MIB:-26}
work=${BENCH_DIR:-$(mktemp -d)}
mkdir -p "$work"

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
zemlo="$top/build/release/zemlo"
zemlo_tree="$top/build/release/zemlo-tree"

[ -f "$work/big.c" ] || python3 "$top/bench/generate.py" c "$c_mib" "$work/big.c"
[ -f "$work/big.asm" ] || python3 "$top/bench/generate.py" asm "$asm_mib" "$work/big.asm"
[ -f "$work/semicolons.asm" ] ||
    python3 "$top/bench/generate.py" semicolons "$semicolon_mib" "$work/semicolons.asm"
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
# The floor of a run is what no line counter can avoid: reading the input (wc -l on it) and
# writing the tool's own output (cat of a saved copy of it into a file), on the same
# processors. Prints a row: the processors, zemlo's time, the floor, their ratio beside the
# goal, and zemlo's peak memory. Leaves zemlo's seconds in $seconds.
row() { # name, file, processors (a taskset list, or "all"), goal
    local name=$1 file=$2 cpus=$3 goal=$4 pin=""
    local shown="$processors"
    [ "$cpus" = all ] || { pin="taskset -c $cpus "; shown=$(tr ',' '\n' <<<"$cpus" | wc -l); }
    "$zemlo" "$file" >"$work/saved.out" 2>/dev/null
    seconds=$(mean "$pin$zemlo $file")
    local wc_seconds cat_seconds peak
    wc_seconds=$(mean "${pin}wc -l $file")
    cat_seconds=$(mean "${pin}cat $work/saved.out")
    peak=$(/usr/bin/time -f %M $pin"$zemlo" "$file" 2>&1 >/dev/null | tail -n 1)
    python3 -c 'import sys; n,p,z,w,c,g,m=sys.argv[1:]; z,w,c=map(float,(z,w,c))
print(f"{n:<22} {p:>2} proc.  zemlo {z*1000:8.1f} ms  floor {(w+c)*1000:8.1f} ms (wc -l {w*1000:7.1f}"
      f" + cat {c*1000:6.1f})  ratio {z/(w+c):5.2f} (goal {g})  peak {m} KiB (goal <= 4096)")' \
        "$name" "$shown" "$seconds" "$wc_seconds" "$cat_seconds" "$goal" "$peak"
}
report() { # name, zemlo seconds, wc seconds, goal
    python3 -c 'import sys; n,z,w,g=sys.argv[1:]; r=float(z)/float(w)
print(f"{n:<28} zemlo {float(z)*1000:9.1f} ms   wc -l {float(w)*1000:9.1f} ms   ratio {r:5.2f}  (goal {g})")' "$@"
}

processors=$(nproc)
echo "files in $work; $processors processors"
one=0
two=0,1
if ! command -v taskset >/dev/null || [ "$processors" -lt 2 ]; then
    echo "(no taskset, or one processor: only the row for all processors)"
fi
for set in "$one 2.5 3" "$two 1.5 2" "all 0.5 1.5"; do
    read -r cpus c_limit asm_limit <<<"$set"
    if [ "$cpus" != all ] && { ! command -v taskset >/dev/null || [ "$processors" -lt 2 ]; }; then
        continue
    fi
    row "C family, $c_mib MiB" big.c "$cpus" "<= $c_limit"
    row "assembler, $asm_mib MiB" big.asm "$cpus" "<= $asm_limit"
done
# Nearly every line traced: the output is larger than the input, and still spread over the
# processors.
row "semicolons, $semicolon_mib MiB" semicolons.asm all "none"
on_all=$seconds
if command -v taskset >/dev/null && [ "$processors" -gt 1 ]; then
    row "semicolons, $semicolon_mib MiB" semicolons.asm "$one" "none"
    python3 -c 'import sys; one,all_=map(float,sys.argv[1:])
print(f"semicolons: all processors {one/all_:4.1f} times as fast as one (goal >= 3)")' \
        "$seconds" "$on_all"
fi

jobs=$(nproc)
report "tree of $tree_files files, -P$jobs" \
    "$(mean_shell "find tree -name '*.c' -print0 | xargs -0 -n1 -P$jobs $zemlo >/dev/null")" \
    "$(mean_shell "find tree -name '*.c' -print0 | xargs -0 -n1 -P$jobs wc -l >/dev/null")" "<= 2"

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
