#!/usr/bin/env bash
# Builds the 32-bit Windows executables with mingw-w64 and runs the end-to-end suites of
# zemlo and zemlo-tree on them under wine, with the same expected bytes as on Linux. Without mingw-w64 or wine it says
# so and does nothing. Debian: apt-get install g++-mingw-w64-i686-posix, and wine32:i386
# after dpkg --add-architecture i386 && apt-get update.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"

wine=$(command -v wine || true)
if ! command -v i686-w64-mingw32-g++-posix >/dev/null || [ -z "$wine" ]; then
    echo "no mingw-w64 or no wine here: the Windows build is not tested"
    exit 0
fi

cmake --preset windows >/dev/null
cmake --build --preset windows
cmake -S . -B build/wine-e2e -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DZEMLO_E2E_BINARY="$top/build/windows/zemlo.exe" \
    -DZEMLO_TREE_E2E_BINARY="$top/build/windows/zemlo-tree.exe" -DZEMLO_E2E_LAUNCHER="$wine" -DZEMLO_E2E_WITHOUT_GIT=ON \
    >/dev/null
cmake --build build/wine-e2e --target zemlo_e2e_tests zemlo_tree_e2e_tests

export WINEDEBUG=-all
WINEPREFIX=$(mktemp -d)
export WINEPREFIX
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
# The first start makes the prefix and takes a while. A server started here and kept
# running serves every run, so that no run's pipes are held open by a server it started.
wineserver -p
wineboot -i >/dev/null 2>&1
ctest --test-dir build/wine-e2e -R '^e2e\.' -LE huge -j4 --output-on-failure
