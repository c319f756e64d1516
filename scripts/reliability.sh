#!/usr/bin/env bash
# The long form of the crash and concurrency tests: 200 kill -9 rounds of settings writes and of
# limit stores, 200 settings keys from each of two processes, two processes storing limits for
# 10 s, four processes storing for as long (their rates, which the suite does not check) and a
# waiter stopped in the writers' queue; prints the figures. The test suite runs the same tests
# in a short form.
#   scripts/reliability.sh [ROUNDS [MILLISECONDS]]
#   scripts/reliability.sh --clerks [SECONDS]   optional: 10, 25 and 50 clerk processes storing
#       stock limits on one server book of 100,000 goods, SECONDS (30) each, on a throwaway
#       PostgreSQL cluster with durability on, as a shop runs its server (bench/pg_clerks.cpp)
# KV_RELIABILITY_BUILD names the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/runtime_dir.sh

build=${KV_RELIABILITY_BUILD:-build}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

if [ "${1:-}" = "--clerks" ]; then
  echo "reliability: building pg_clerks in $build"
  cmake --preset dev -B "$build" >/dev/null
  cmake --build "$build" -j "$jobs" --target pg_clerks >/dev/null
  pgdir=$(mktemp -d "${TMPDIR:-/tmp}/kvpgclerks.XXXXXX")
  trap 'bash scripts/pg_cluster.sh stop "$pgdir"; kv_runtime_cleanup' EXIT
  echo "reliability: a throwaway cluster with durability on"
  eval "$(bash scripts/pg_cluster.sh start "$pgdir" --durable 2>/dev/null)"
  echo "reliability: 10, 25 and 50 clerks storing limits, ${2:-30} s each"
  "$build/bench/pg_clerks" "${2:-30}" 10 25 50
  exit
fi
echo "reliability: building reliability_test, reliability_worker and the writers' queue tests in $build"
cmake --preset dev -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target reliability_test reliability_worker ado_test ado_fair_writer >/dev/null

export KV_RELIABILITY_ROUNDS=${1:-200} KV_RELIABILITY_MS=${2:-10000} QT_QPA_PLATFORM=offscreen
log="$build/reliability.log" program="$build/tests/reliability/reliability_test"
: >"$log"
status=0
# One case at a time, each announced, its figures printed as soon as it ends.
for case in $("$program" --gtest_list_tests | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }'); do
  echo "reliability: $case ..."
  case_status=0
  "$program" --gtest_filter="$case" >"$log.case" 2>&1 || case_status=$?
  cat "$log.case" >>"$log"
  grep '^reliability:' "$log.case" | sed 's/^reliability: /  /' || true
  if [ "$case_status" -eq 0 ]; then echo "  passed"; else echo "  FAILED"; status=$case_status; fi
done
rm -f "$log.case"
echo "reliability: fair writers and a stopped waiter ..."
case_status=0
KV_FAIR_WRITERS_SECONDS=$(awk "BEGIN { print $KV_RELIABILITY_MS / 1000 }") KV_FAIR_WRITERS_TIMEOUT_MS=5000 \
  "$build/tests/platform/ado/ado_test" --gtest_filter='FairWriters*:WriteQueue*Stopped*' >"$log.case" 2>&1 || case_status=$?
cat "$log.case" >>"$log"
grep -E '^(fair writers|stopped waiter)' "$log.case" | sed 's/^/  /' || true
if [ "$case_status" -eq 0 ]; then echo "  passed"; else echo "  FAILED"; status=$case_status; fi
rm -f "$log.case"
[ "$status" -eq 0 ] || echo "reliability: failures, see $log" >&2
exit "$status"
