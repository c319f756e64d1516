#!/usr/bin/env bash
# Builds the project and runs the whole test suite.
#   scripts/test.sh              normal build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
# Builds and tests run `nproc` jobs at once; JOBS=N sets another count. Then the format of the
# lines this branch changed is checked (scripts/check_format.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/runtime_dir.sh

preset=dev
if [ "${1:-}" = "--sanitize" ]; then
  preset=asan  # its test preset sets the sanitizers' options
fi
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
# The PostgreSQL provider's cases run against a throwaway cluster, stopped on any exit (a server
# of one's own may be named in KV_PG_CONNECTION instead).
if [ -z "${KV_PG_CONNECTION:-}" ]; then
  pgdir=$(mktemp -d "${TMPDIR:-/tmp}/kvpg.XXXXXX")
  trap 'bash scripts/pg_cluster.sh stop "$pgdir"; kv_runtime_cleanup' EXIT
  trap 'exit 130' INT TERM
  eval "$(bash scripts/pg_cluster.sh start "$pgdir")"
fi
ctest --preset "$preset" -j "$jobs"
bash scripts/check_format.sh
