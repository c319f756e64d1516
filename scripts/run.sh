#!/usr/bin/env bash
# Builds and runs the demo host on its default account book (created on first run).
# Without a display the host renders its windows offscreen and saves screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 2 ] && jobs=2
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target kvhost
exec build/host/kvhost "$@"
