#!/usr/bin/env bash
# The README's recipe for a tree spread over machines, on this one: a list cut into two
# shares, each measured by zemlo-tree under GNU parallel, the JSON reports summed with jq,
# must give the totals of one run over the whole list. Skipped without parallel or jq.
# Usage: split-with-parallel.sh ZEMLO_TREE SOURCE_FOLDER
set -euo pipefail
tree=$1
source=$2
if ! command -v parallel >/dev/null || ! command -v jq >/dev/null; then
    echo "no GNU parallel or no jq here: the split is not tried"
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p project
python3 "$source/bench/generate.py" project 300 project/src
(cd project && find src -type f | sort > ../list.txt)
split -n l/2 -d list.txt share.
[ -s share.00 ] && [ -s share.01 ] || { echo "the list was not cut in two"; exit 1; }
cd project
parallel --will-cite "'$tree' --files-from=../{} --format=json > ../{}.json" ::: share.00 share.01
"$tree" --files-from=../list.txt --format=json > ../whole.json
cd ..
summed=$(jq -S -s 'reduce (.[] | {totals, total} | paths(numbers) as $p | [$p, getpath($p)]) as [$p, $v]
    ({}; setpath($p; getpath($p) + $v))' share.0?.json)
whole=$(jq -S '{totals, total}' whole.json)
if [ "$summed" != "$whole" ]; then
    echo "the shares sum to"; echo "$summed"; echo "one run gives"; echo "$whole"
    exit 1
fi
echo "two shares measured under GNU parallel sum to one run: $(jq .total.files whole.json) files"
