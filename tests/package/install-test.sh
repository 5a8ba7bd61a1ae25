#!/usr/bin/env bash
# Installs the built tool with `cmake --install` and from its Debian package into fresh
# folders, and runs each installed binary on the sample file that ships with the sources.
# Usage: install-test.sh BUILD_FOLDER SOURCE_FOLDER
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expected=$(printf '%s\r\n' \
    "ZEMLO Quendel Version 1.0" \
    "Counts commented, empty and program lines of one source file" \
    "C family: .c .h .cpp   Assembler: .asm .inc" "" "" '$$$' "@@@" \
    "3 lines are commented" "1 lines are empty" "6 are program lines " \
    "10 lines are checked" "Rate 25cents per progr.line " " Price this software is \$1" | od -c)

measure() { # installed binary, folder to run in
    mkdir -p "$2"
    cp "$source/examples/hello.c" "$2/"
    actual=$(cd "$2" && "$1" -p25 hello.c | od -c)
    if [ "$actual" != "$expected" ]; then
        echo "$1 measured the sample differently:"
        diff <(echo "$expected") <(echo "$actual") || true
        exit 1
    fi
    [ -s "$2/hello.log" ] || { echo "$1 left no log entry"; exit 1; }
}

man_page_renders() {
    [ -f "$1" ] || { echo "no man page at $1"; exit 1; }
    if command -v groff >/dev/null; then
        warnings=$(groff -man -ww -z "$1" 2>&1)
        [ -z "$warnings" ] || { echo "$warnings"; exit 1; }
    fi
}

# zemlo-tree beside it, measuring the same sample: its total row holds the same counts.
measure_tree() { # installed binary, folder to run in
    mkdir -p "$2"
    cp "$source/examples/hello.c" "$2/"
    total=$(cd "$2" && "$1" | tail -n 1)
    expected_total="    1       10          3      1        6     0         0  total"
    if [ "$total" != "$expected_total" ]; then
        echo "$1 measured the sample differently: $total"
        exit 1
    fi
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
measure "$work/prefix/bin/zemlo" "$work/run-installed"
man_page_renders "$work/prefix/share/man/man1/zemlo.1"
measure_tree "$work/prefix/bin/zemlo-tree" "$work/run-tree-installed"
man_page_renders "$work/prefix/share/man/man1/zemlo-tree.1"

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
package=$(ls "$work"/package/zemlo_1.0_*.deb)
for field in Package Version Maintainer Description; do
    [ -n "$(dpkg-deb -f "$package" "$field")" ] || { echo "the package has no $field"; exit 1; }
done
[ "$(dpkg-deb -f "$package" Version)" = "1.0" ] || { echo "the package is not version 1.0"; exit 1; }
dpkg -x "$package" "$work/root"
measure "$work/root/usr/bin/zemlo" "$work/run-packaged"
man_page_renders "$work/root/usr/share/man/man1/zemlo.1"
measure_tree "$work/root/usr/bin/zemlo-tree" "$work/run-tree-packaged"
man_page_renders "$work/root/usr/share/man/man1/zemlo-tree.1"
echo "installed and packaged binaries measure the sample as expected"
