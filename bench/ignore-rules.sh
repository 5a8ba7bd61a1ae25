#!/usr/bin/env bash
# Times zemlo-tree's ignore rules on the generated project inside a git repository whose
# every folder holds a .gitignore of 50 patterns, a few of them ignoring real files: with
# the rules and with --no-ignore, beside cat of the files it measures; the same folders
# outside git, where every file meets every pattern; --by-dir; and the peak memory of the
# text report, of --by-dir and of JSON, which lists every file.
# Usage: bench/ignore-rules.sh WORK ZEMLO_TREE, WORK holding the project that bench/run.sh
# generates (bench/run.sh calls it). Needs git, hyperfine and GNU time.
set -euo pipefail
work=$1
zemlo_tree=$2
cd "$work"

# The folders share the project's files through hard links, so that no byte is copied.
if [ ! -d project-git ]; then
    cp -al project project-git.partial
    python3 - project-git.partial <<'PYTHON'
import os, sys
# Patterns of the kinds real projects keep: build output, editors, tools; each folder's
# file also leaves out some of its own sources, and takes one back.
noise = ["*.o", "*.obj", "*.a", "*.so", "*.tmp", "*.swp", "*~", "*.log", "*.pyc", "*.gcda",
         "*.gcno", "*.d", "build/", "dist/", "out/", "node_modules/", ".cache/",
         "__pycache__/", "coverage/", "/Debug/", "/Release/", "CMakeFiles/",
         "CMakeCache.txt", "compile_commands.json", "**/generated/*.c", "docs/**/*.html",
         "!docs/keep.html", "tmp[0-9]*/", "*.orig", "*.rej", "*.bak", "Thumbs.db",
         ".DS_Store", "*.[oa]", "core.[0-9]*", "vgcore.*", "*.profraw", "perf.data*",
         "/tags", "TAGS", "cscope.*", "*.gch", "*.pch", "*.exe"]
for root, folders, files in os.walk(sys.argv[1]):
    name = os.path.basename(root)
    own = [f"file*{len(root) % 10}3.inc", f"/file*{len(root) % 7}9.cpp", "!file*33.inc",
           f"part{len(root) % 10}/file*1.h", f"scratch{len(root)}.c", "old-*.c"]
    with open(os.path.join(root, ".gitignore"), "w") as out:
        out.write("\n".join(noise + own) + "\n")
PYTHON
    (cd project-git.partial && git init -q . && git add -A &&
        git -c user.name=bench -c user.email=bench@example.org commit -q -m project)
    mv project-git.partial project-git
fi
if [ ! -d project-ignores ]; then
    cp -al project-git project-ignores.partial
    rm -rf project-ignores.partial/.git
    mv project-ignores.partial project-ignores
fi

mean() {
    hyperfine -N --warmup 2 --runs "${RUNS:-10}" --export-json "$work/ignore-time.json" \
        "$1" >/dev/null
    python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' \
        "$work/ignore-time.json"
}
mean_shell() {
    hyperfine --warmup 1 --runs "${RUNS:-10}" --export-json "$work/ignore-time.json" "$1" \
        >/dev/null
    python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' \
        "$work/ignore-time.json"
}
rules_row() { # name, folder, the goal of the ratio
    local name=$1 folder=$2 goal=$3 with without cat_seconds
    "$zemlo_tree" --format=csv "$folder" | tail -n +2 | cut -d, -f1 | tr '\n' '\0' \
        >"$work/measured.list"
    with=$(mean "$zemlo_tree $folder")
    without=$(mean "$zemlo_tree --no-ignore $folder")
    cat_seconds=$(mean_shell "xargs -0 cat < $work/measured.list > /dev/null")
    python3 -c 'import sys; n,g,f,w,o,c=sys.argv[1:]; w,o,c=map(float,(w,o,c))
print(f"{n:<34} {int(f):>6} files  rules {w*1000:7.1f} ms  --no-ignore {o*1000:7.1f} ms"
      f"  ratio {w/o:4.2f} (goal {g})  cat of its files {c*1000:7.1f} ms (tree/cat {w/c:4.2f},"
      f" goal <= 0.5)")' "$name" "$goal" "$(tr -cd '\0' <"$work/measured.list" | wc -c)" \
        "$with" "$without" "$cat_seconds"
}
rules_row "ignore rules, in a git repository" project-git "<= 1.3"
# Outside git no index answers for a file: each meets every pattern of every folder above.
rules_row "ignore rules, outside git" project-ignores none
if "$zemlo_tree" --by-dir project-git >/dev/null 2>&1; then
    plain=$(mean "$zemlo_tree project-git")
    by_dir=$(mean "$zemlo_tree --by-dir project-git")
    python3 -c 'import sys; p,b=map(float,sys.argv[1:])
print(f"--by-dir on the repository: {b*1000:7.1f} ms beside {p*1000:7.1f} ms, +{(b/p-1)*100:4.1f} %"
      " (goal <= 10 %)")' "$plain" "$by_dir"
fi
for options in "" "--by-dir" "--format=json"; do
    peak=$(/usr/bin/time -f %M "$zemlo_tree" $options project-git 2>&1 >/dev/null | tail -n 1)
    echo "peak memory of zemlo-tree ${options:+$options }on the repository: $peak KiB (goal <= 16384)"
done
