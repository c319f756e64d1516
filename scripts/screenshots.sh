#!/usr/bin/env bash
# Regenerates the screenshots in docs/screenshots/ from the demo host's headless tour: the tour
# runs offscreen on a fresh demo book named by a bare file name (so the windows show no folder of
# this machine), with settings of its own, in a scratch folder removed afterwards; the shots the
# README shows are copied under the tour's own names.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/runtime_dir.sh
build=${KV_BUILD_DIR:-build}
shots=(10-goods-chosen.png 9-select-moved-in.png 12-stock-limit-refused.png)

echo "screenshots: building kvhost in $build"
cmake --preset dev -B "$build" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}" --target kvhost >/dev/null
host=$(cd "$build/host" && pwd)/kvhost

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kvshots.XXXXXX")
trap 'rm -rf "$scratch"; kv_runtime_cleanup' EXIT
echo "screenshots: running the headless tour"
(cd "$scratch" && XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" QT_QPA_PLATFORM=offscreen \
  "$host" --book demo-book.db --screenshots tour >tour.out 2>&1) || { cat "$scratch/tour.out" >&2; exit 1; }
for shot in "${shots[@]}"; do
  cp "$scratch/tour/$shot" docs/screenshots/
  echo "screenshots: docs/screenshots/$shot"
done
