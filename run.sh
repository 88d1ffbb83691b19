#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts the chat: the
# window when a display is available, the terminal version otherwise.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
build=build/release
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTN3_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" -- --quiet >/dev/null
if { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; } && [ -x "$build/bin/tn3" ]; then
    exec "$build/bin/tn3"
fi
exec "$build/bin/tn3-console"
