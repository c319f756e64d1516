#!/usr/bin/env bash
# The long form of the crash and concurrency tests: 200 kill -9 rounds of settings writes and of
# limit stores, 200 settings keys from each of two processes, two processes storing limits for
# 10 s; prints the figures. The test suite runs the same tests in a short form.
#   scripts/reliability.sh [ROUNDS [MILLISECONDS]]
#   scripts/reliability.sh --clerks [SECONDS]   optional: 10, 25 and 50 clerk processes storing
#       stock limits on one server book of 100,000 goods, SECONDS (30) each, on a throwaway
#       PostgreSQL cluster with durability on, as a shop runs its server (bench/pg_clerks.cpp)
# KV_RELIABILITY_BUILD names the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=${KV_RELIABILITY_BUILD:-build}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

if [ "${1:-}" = "--clerks" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$jobs" --target pg_clerks >/dev/null
  pgdir=$(mktemp -d "${TMPDIR:-/tmp}/kvpgclerks.XXXXXX")
  trap 'bash scripts/pg_cluster.sh stop "$pgdir"' EXIT
  eval "$(bash scripts/pg_cluster.sh start "$pgdir" --durable 2>/dev/null)"
  "$build/bench/pg_clerks" "${2:-30}" 10 25 50
  exit
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target reliability_test reliability_worker >/dev/null

export KV_RELIABILITY_ROUNDS=${1:-200} KV_RELIABILITY_MS=${2:-10000} QT_QPA_PLATFORM=offscreen
log="$build/reliability.log"
status=0
"$build/tests/reliability/reliability_test" >"$log" 2>&1 || status=$?
grep '^reliability:' "$log" | sed 's/^reliability: //'
grep -E '^\[  (FAILED|PASSED) ' "$log" || true
[ "$status" -eq 0 ] || echo "reliability: failures, see $log" >&2
exit "$status"
