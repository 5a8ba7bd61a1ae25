#!/usr/bin/env bash
# The README's recipe for a long history spread over machines, on this one: the
# first-parent commits of a generated repository cut into ranges, each range measured by
# zemlo-tree --history under GNU parallel, the rows put back in order, must give the rows
# of one run over the whole history. Skipped without parallel or git.
# Usage: history-with-parallel.sh ZEMLO_TREE
set -euo pipefail
tree=$1
if ! command -v parallel >/dev/null || ! command -v git >/dev/null; then
    echo "no GNU parallel or no git here: the split is not tried"
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
export GIT_AUTHOR_NAME=Ada GIT_AUTHOR_EMAIL=ada@example.org
export GIT_COMMITTER_NAME=Ada GIT_COMMITTER_EMAIL=ada@example.org
git init -q -b main "$work/project"
cd "$work/project"
for n in $(seq 1 47); do
    export GIT_AUTHOR_DATE="$((1700000000 + n * 60)) +0000" GIT_COMMITTER_DATE="$((1700000000 + n * 60)) +0000"
    printf 'int f%d;\n// %d\n' "$n" "$n" >> "f$((n % 5)).c"
    printf '; %d\nnop\n' "$n" > "s$((n % 3)).asm"
    git add -A && git commit -q -m "commit $n"
done

# As the README has it, with ranges of 10 commits.
head=$(git rev-parse HEAD)
git rev-list --first-parent --reverse "$head" | awk 'NR % 10 == 0' |
    awk -v head="$head" '{ print (last ? last ".." : "") $0; last = $0 }
        END { print (last ? last ".." : "") head }' > ../ranges.txt
"$tree" --history="$head..$head" --format=csv > ../history.csv
parallel --will-cite --keep-order \
    "'$tree' --history={} --format=csv | tail -n +2" :::: ../ranges.txt >> ../history.csv

"$tree" --history --format=csv > ../whole.csv
[ "$(wc -l < ../ranges.txt)" -eq 5 ] || { echo "not five ranges"; cat ../ranges.txt; exit 1; }
if ! cmp -s ../history.csv ../whole.csv; then
    echo "the ranges give"; cat ../history.csv; echo "one run gives"; cat ../whole.csv
    exit 1
fi
echo "five ranges measured under GNU parallel give one run's $(($(wc -l < ../whole.csv) - 1)) rows"
