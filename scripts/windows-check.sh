#!/usr/bin/env bash
# Builds the Windows programs (core, tn3-console, tn3-mind and the core tests)
# with the mingw-w64 cross compiler and runs the tests through ctest under
# Wine; then checks that a session leaves the same files on both systems
# (scripts/compare-sessions.sh). Installs what is missing first.
#
# The Windows build is tested under Wine only, not on Windows itself.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --windows

build=build/windows
export WINEPREFIX="$PWD/$build/wineprefix"
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=C.UTF-8  # Wine maps UTF-8 file names of the host to Windows names
unset DISPLAY WAYLAND_DISPLAY  # console programs only: no window may open

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Debug -DTN3_GUI=OFF -DTN3_TESTS=ON -DTN3_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

# One wineserver for the whole run: without it every program start pays for
# starting Wine again. It is ended on any exit, so that no Wine process keeps
# the output pipe of this script (or of CI) open.
mkdir -p "$WINEPREFIX"
stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
# A server left by an earlier run of this prefix is ended, and waited for,
# before the new one starts.
stop_wine
timeout 30 wineserver -w >/dev/null 2>&1 || true
trap stop_wine EXIT
(wineserver -p </dev/null >/dev/null 2>&1 &)
wine cmd /c exit </dev/null >/dev/null 2>&1

# A test program that Wine now and then fails to start (no output at all,
# ended within milliseconds) gets one more start; a test that fails twice fails.
# When the start that lists the tests is the one that fails, ctest finds no
# tests: then the whole run is made once more.
run_tests() {
    (cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 300 --repeat until-pass:2)
}
if ! run_tests; then
    echo "windows-check: the tests failed; once more, in case Wine failed to start a program" >&2
    run_tests
fi

./scripts/compare-sessions.sh "$build/bin/tn3-console.exe"
