#!/usr/bin/env bash
# Makes the pictures of zemlo-tree's pages that the README shows: the map of examples/, the
# map of a generated project of 2,000 sources, and the history of this repository.
# Usage: doc/screenshots.sh [ZEMLO_TREE], by default the release build; needs Chromium
# (ZEMLO_CHROMIUM, or chromium on the PATH) and python3.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
zemlo_tree=${1:-$top/build/release/zemlo-tree}
chromium=${ZEMLO_CHROMIUM:-$(command -v chromium || command -v chromium-browser)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1798243200 # the pages' date, so that the pictures change only with them

sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox) # the sandbox needs what root is not given
shoot() { # page, picture, height
    "$chromium" --headless --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --disable-dev-shm-usage \
        "${sandbox[@]}" --user-data-dir="$work/profile" --hide-scrollbars \
        --window-size=1200,"$3" --screenshot="$2" "file://$1" 2>/dev/null
}

(cd "$top" && "$zemlo_tree" --format=html -p25 -o "$work/examples.html" examples)
shoot "$work/examples.html" "$top/doc/map-examples.png" 760
python3 "$top/bench/generate.py" project 2000 "$work/project" >/dev/null
(cd "$work" && "$zemlo_tree" --format=html -o "$work/project.html" project)
shoot "$work/project.html" "$top/doc/map-project.png" 900
if (cd "$top" && "$zemlo_tree" --history --format=html -o "$work/history.html" src) 2>/dev/null; then
    shoot "$work/history.html" "$top/doc/history.png" 660
fi
