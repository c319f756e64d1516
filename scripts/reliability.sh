#!/usr/bin/env bash
# The long form of the crash and concurrency tests: 200 kill -9 rounds of settings writes and of
# limit stores, 200 settings keys from each of two processes, two processes storing limits for
# 10 s; prints the figures. The test suite runs the same tests in a short form.
#   scripts/reliability.sh [ROUNDS [MILLISECONDS]]
# KV_RELIABILITY_BUILD names the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=${KV_RELIABILITY_BUILD:-build}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --preset dev -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target reliability_test reliability_worker >/dev/null

export KV_RELIABILITY_ROUNDS=${1:-200} KV_RELIABILITY_MS=${2:-10000} QT_QPA_PLATFORM=offscreen
log="$build/reliability.log"
status=0
"$build/tests/reliability/reliability_test" >"$log" 2>&1 || status=$?
grep '^reliability:' "$log" | sed 's/^reliability: //'
grep -E '^\[  (FAILED|PASSED) ' "$log" || true
[ "$status" -eq 0 ] || echo "reliability: failures, see $log" >&2
exit "$status"
