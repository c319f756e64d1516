#!/usr/bin/env bash
# The long form of the crash and concurrency tests: 200 kill -9 rounds of settings writes and of
# limit stores, 200 settings keys from each of two processes, two processes storing limits for
# 10 s, four processes storing for as long (their rates, which the suite does not check) and a
# waiter stopped in the writers' queue; prints the figures. The test suite runs the same tests
# in a short form.
#   scripts/reliability.sh [ROUNDS [MILLISECONDS]]
# KV_RELIABILITY_BUILD names the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=${KV_RELIABILITY_BUILD:-build}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target reliability_test reliability_worker ado_test ado_fair_writer >/dev/null

export KV_RELIABILITY_ROUNDS=${1:-200} KV_RELIABILITY_MS=${2:-10000} QT_QPA_PLATFORM=offscreen
log="$build/reliability.log"
status=0
"$build/tests/reliability/reliability_test" >"$log" 2>&1 || status=$?
KV_FAIR_WRITERS_SECONDS=$(awk "BEGIN { print $KV_RELIABILITY_MS / 1000 }") KV_FAIR_WRITERS_TIMEOUT_MS=5000 \
  "$build/tests/platform/ado/ado_test" --gtest_filter='FairWriters*:WriteQueue*Stopped*' >>"$log" 2>&1 || status=$?
grep '^reliability:' "$log" | sed 's/^reliability: //'
grep -E '^(fair writers|stopped waiter)' "$log" || true
grep -E '^\[  (FAILED|PASSED) ' "$log" || true
[ "$status" -eq 0 ] || echo "reliability: failures, see $log" >&2
exit "$status"
