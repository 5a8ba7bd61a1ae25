#!/usr/bin/env bash
# Times zemlo-tree's reading of git on a generated repository of COMMITS commits, each
# changing about 5 of FILES sources: --history over all of it, again with a warm --cache,
# --diff of its first and last commits and --rev=HEAD, beside zemlo-tree on a checkout of
# HEAD, each on all processors, with its goal and its peak memory (goal <= 32 MiB).
# Usage: bench/history.sh [COMMITS [FILES]]; 1000 and 2000 by default, RUNS=10, BENCH_DIR
# keeps the repository for the next run. Needs hyperfine, GNU time and git.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
commits=${1:-1000}
files=${2:-2000}
work=${BENCH_DIR:-$(mktemp -d)}
mkdir -p "$work"

# The presets are read from the project's folder, whichever folder this is run from.
(cd "$top" && cmake --preset release >/dev/null &&
    cmake --build --preset release --target zemlo-tree >/dev/null)
zemlo_tree="$top/build/release/zemlo-tree"
repository="$work/history-$commits-$files"
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
if [ ! -d "$repository" ]; then
    git init -q -b main "$repository"
    python3 "$top/bench/history-repo.py" "$commits" "$files" |
        git -C "$repository" fast-import --quiet
    git -C "$repository" checkout -q -f main
    git -C "$repository" gc -q # packed, as a clone of it would be
fi
cd "$repository"
first=$(git rev-list --max-parents=0 HEAD)
cache="$work/history-cache.txt"

mean() {
    hyperfine -N --warmup 1 --runs "${RUNS:-10}" --export-json "$work/time.json" "$1" >/dev/null
    python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' \
        "$work/time.json"
}
peak() {
    /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1
}

checkout=$(mean "$zemlo_tree --no-ignore src")
revision=$(mean "$zemlo_tree --rev=HEAD src")
history=$(mean "$zemlo_tree --history --format=csv")
rm -f "$cache" && "$zemlo_tree" --history --cache="$cache" >/dev/null
cached=$(mean "$zemlo_tree --history --format=csv --cache=$cache")
change=$(mean "$zemlo_tree --diff $first HEAD")
echo "zemlo-tree on a repository of $commits commits, each changing about 5 of $files files:"
row() { # name, seconds, the seconds it is held to, their name, the factor allowed, command...
    local name=$1 seconds=$2 against=$3 against_name=$4 factor=$5
    shift 5
    python3 -c 'import sys; n,s,a,an,f,m=sys.argv[1:]; s=float(s); a=float(a)
print(f"  {n:32} {s*1000:8.1f} ms  {s/a:5.2f} x {an} (goal <= {f})  peak {m} KiB (goal <= 32768)")' \
        "$name" "$seconds" "$against" "$against_name" "$factor" "$(peak "$@")"
}
row "checkout, --no-ignore" "$checkout" "$checkout" "checkout" 1 "$zemlo_tree" --no-ignore src
row "--rev=HEAD" "$revision" "$checkout" "checkout" 2 "$zemlo_tree" --rev=HEAD src
row "--history" "$history" "$revision" "--rev=HEAD" 3 "$zemlo_tree" --history --format=csv
row "--history, --cache warm" "$cached" "$revision" "--rev=HEAD" 1 \
    "$zemlo_tree" --history --format=csv --cache="$cache"
row "--diff first last" "$change" "$revision" "--rev=HEAD" 2 "$zemlo_tree" --diff "$first" HEAD
