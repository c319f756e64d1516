#!/usr/bin/env bash
# Builds the project and runs the whole test suite.
#   scripts/test.sh              normal build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/runtime_dir.sh

build=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  options=(-DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BENCH=OFF)
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
  export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 2 ] && jobs=2

cmake -S . -B "$build" "${options[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
# The PostgreSQL provider's cases run against a throwaway cluster, stopped on any exit (a server
# of one's own may be named in KV_PG_CONNECTION instead).
if [ -z "${KV_PG_CONNECTION:-}" ]; then
  pgdir=$(mktemp -d "${TMPDIR:-/tmp}/kvpg.XXXXXX")
  trap 'bash scripts/pg_cluster.sh stop "$pgdir"; kv_runtime_cleanup' EXIT
  trap 'exit 130' INT TERM
  eval "$(bash scripts/pg_cluster.sh start "$pgdir")"
fi
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300
