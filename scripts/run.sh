#!/usr/bin/env bash
# Builds and runs the demo host on its default account book (created on first run).
# Without a display the host renders its windows offscreen, walks the road of one typical use
# and saves a screenshot of each step. Arguments go to the host (--book PATH, --screenshots DIR).
# KV_BUILD_DIR chooses the build folder (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 2 ] && jobs=2
build=${KV_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target kvhost
exec "$build/host/kvhost" "$@"
