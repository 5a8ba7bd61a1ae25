#!/usr/bin/env bash
# Times the release build of zemlo on page-cached files against the floor of a run (wc -l
# on the input, and cat of the output into a file) on one, two and all processors: a
# generated C file, the C headers of /usr/include concatenated to as many bytes, assembler
# as MASM sources hold it, and files where nearly every line is traced. Beside them a pread
# loop of its own reads the C file into a buffer 0, 16 and 64 bytes past a page, which shows
# what the alignment of a read's destination costs. Then zemlo-tree on a project of 20,000
# sources beside the xargs recipe with zemlo and beside reading every byte with cat, the
# peak memory of both programs, and the line counters that Debian has (cloc, sloccount,
# ohcount), where installed, on the project and on the C file.
# Usage: bench/run.sh [C_MIB [ASM_MIB [TREE_FILES [PROJECT_FILES]]]]; SEMICOLON_MIB=26 and
# RUNS=10 by default, BENCH_DIR keeps the generated files for the next run.
# Needs hyperfine, GNU time and a C++ compiler (Debian: apt-get install hyperfine time g++).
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
cmake --build --preset release --target zemlo zemlo-tree >/dev/null
zemlo="$top/build/release/zemlo"
zemlo_tree="$top/build/release/zemlo-tree"

[ -f "$work/big.c" ] || python3 "$top/bench/generate.py" c "$c_mib" "$work/big.c"
[ -f "$work/headers.c" ] || python3 "$top/bench/generate.py" headers "$c_mib" "$work/headers.c"
[ -f "$work/big.asm" ] || python3 "$top/bench/generate.py" asm "$asm_mib" "$work/big.asm"
[ -f "$work/semicolons.asm" ] ||
    python3 "$top/bench/generate.py" semicolons "$semicolon_mib" "$work/semicolons.asm"
[ -f "$work/lone.asm" ] || python3 "$top/bench/generate.py" lone "$semicolon_mib" "$work/lone.asm"
c++ -O2 -std=c++20 -o "$work/PreadLoop" "$top/bench/PreadLoop.cpp"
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
# The system's copy from its page cache alone, into a destination that starts 0, 16 or 64
# bytes past a page, in reads of 256 KiB as zemlo reads a small file: zemlo's reads land
# as the first and the last do.
if command -v taskset >/dev/null; then
    wc_seconds=$(mean "taskset -c $one wc -l big.c")
    for offset in 0 16 64; do
        python3 -c 'import sys; o,p,w=sys.argv[1:]; p,w=float(p),float(w)
print(f"pread into page+{o:<3}  1 proc.  pread loop {p*1000:6.1f} ms  wc -l {w*1000:6.1f} ms  ratio {p/w:5.2f}")' \
            "$offset" "$(mean "taskset -c $one $work/PreadLoop big.c $offset")" "$wc_seconds"
    done
fi
for set in "$one 1.6 2.2" "$two 0.9 1.4" "all 0.3 1.1"; do
    read -r cpus c_limit asm_limit <<<"$set"
    if [ "$cpus" != all ] && { ! command -v taskset >/dev/null || [ "$processors" -lt 2 ]; }; then
        continue
    fi
    row "C family, $c_mib MiB" big.c "$cpus" "<= $c_limit"
    row "C headers, $c_mib MiB" headers.c "$cpus" "<= $c_limit"
    row "assembler, $asm_mib MiB" big.asm "$cpus" "<= $asm_limit"
done
# Nearly every line traced: the output is larger than the input, and still spread over the
# processors. Lines of a lone ";" are the densest there are.
for file in semicolons lone; do
    goal=none
    [ $file = lone ] && goal="<= 1.3"
    row "$file, $semicolon_mib MiB" $file.asm all "$goal"
    on_all=$seconds
    if command -v taskset >/dev/null && [ "$processors" -gt 1 ]; then
        row "$file, $semicolon_mib MiB" $file.asm "$one" none
        python3 -c 'import sys; n,one,all_=sys.argv[1:]; one,all_=float(one),float(all_)
print(f"{n}: all processors {one/all_:4.1f} times as fast as one (goal >= 1.5)")' \
            "$file" "$seconds" "$on_all"
    fi
done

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
# The page of --format=html: its time beside JSON's, its size, and its drawing in Chromium.
"$top/bench/page.sh" "$work" "$zemlo_tree"
for format in text json; do
    peak=$(/usr/bin/time -f %M "$zemlo_tree" --format=$format project 2>&1 >/dev/null | tail -n 1)
    echo "peak memory of zemlo-tree --format=$format on the project: $peak KiB (goal <= 16384)"
done

# The line counters that Debian has, one run each, where installed: the time and the peak
# memory on the project and on the C file. cloc holds a file in memory many times over, so
# on the C file it runs only when the machine has room for that.
peer() { # name, command
    local measured
    measured=$(/usr/bin/time -f "%e %M" sh -c "$2" 2>&1 >/dev/null | tail -n 1)
    read -r peer_seconds peer_peak <<<"$measured"
    printf '%-34s %8.2f s   peak %8d KiB\n' "$1" "$peer_seconds" "$peer_peak"
}
peer "zemlo-tree, project" "$zemlo_tree project"
peer "zemlo, $c_mib MiB C file" "$zemlo big.c"
mkdir -p "$work/slocdata"
available_kib=$(awk '/MemAvailable/ { print $2 }' /proc/meminfo)
for counter in cloc sloccount ohcount; do
    command -v $counter >/dev/null || { echo "$counter: not installed"; continue; }
    run=$counter
    [ $counter = cloc ] && run="cloc --quiet"
    [ $counter = sloccount ] && run="sloccount --datadir $work/slocdata"
    peer "$counter, project" "$run project"
    if [ $counter = cloc ] && [ "$available_kib" -lt $((c_mib * 1024 * 30)) ]; then
        echo "cloc, $c_mib MiB C file: not run, it would need about $((c_mib * 22)) MiB"
        continue
    fi
    peer "$counter, $c_mib MiB C file" "$run big.c"
done

# zemlo-tree reading git: a history of 1000 commits, each changing about 5 of 2000 files.
BENCH_DIR="$work" "$top/bench/history.sh"

# git's ignore rules and --by-dir on the same project, in a git repository.
"$top/bench/ignore-rules.sh" "$work" "$zemlo_tree"
