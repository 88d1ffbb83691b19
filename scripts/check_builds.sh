#!/usr/bin/env bash
# The builds people make besides ours, held to no warnings: Release with GCC
# (tests included; the core tests run, the window tests are left to ./test.sh)
# and Clang (everything, tests built but not run). Each folder is kept, so a
# second run only rebuilds what changed.
#
#   scripts/check_builds.sh [release|clang]...   (default: both)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

release() {
    local build=build/check-release
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTN3_WERROR=ON -DTN3_TESTS=ON >/dev/null
    cmake --build "$build" -j"$jobs"
    (cd "$build" && ctest --output-on-failure -j"$jobs" -E '^tn3_gui_')
}

clang() {
    local build=build/check-clang
    CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTN3_WERROR=ON \
        -DTN3_TESTS=ON >/dev/null
    cmake --build "$build" -j"$jobs"
}

[ $# -eq 0 ] && set -- release clang
for b in "$@"; do
    case "$b" in
        release) release ;;
        clang) clang ;;
        *) echo "unknown build: $b" >&2; exit 2 ;;
    esac
done
