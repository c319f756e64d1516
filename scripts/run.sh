#!/usr/bin/env bash
# Builds and runs the demo host on its default account book (created on first run).
# Without a display the host renders its windows offscreen, walks the road of one typical use
# and saves a screenshot of each step. Arguments go to the host (--book PATH, --screenshots DIR).
# KV_BUILD_DIR chooses the build folder (default build/).
# --server runs it on a book on a PostgreSQL server instead: "--server STRING" names the server by
# its connection string, a bare --server takes KV_PG_CONNECTION, and without that a throwaway
# local server is started (scripts/pg_cluster.sh) and stopped again when the host ends. An empty
# database gets the demo book first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/runtime_dir.sh
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
build=${KV_BUILD_DIR:-build}
cmake --preset dev -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target kvhost

server=no connection=
args=()
while [ $# -gt 0 ]; do
  if [ "$1" = --server ]; then
    server=yes
    if [ $# -gt 1 ] && [[ $2 != --* ]]; then connection=$2; shift; fi
  else
    args+=("$1")
  fi
  shift
done
# The tour's screenshots go to a scratch folder of the user's, not into the checkout.
[[ " ${args[*]-} " == *" --screenshots "* ]] || args+=(--screenshots "${TMPDIR:-/tmp}/kornval-$(id -un)/kvhost-screenshots")
if [ "$server" = no ]; then "$build/host/kvhost" "${args[@]}"; exit 0; fi

if [ -z "$connection" ] && [ -z "${KV_PG_CONNECTION:-}" ]; then
  pgdir=$(mktemp -d "${TMPDIR:-/tmp}/kvpg.XXXXXX")
  trap 'bash scripts/pg_cluster.sh stop "$pgdir"; kv_runtime_cleanup' EXIT
  trap 'exit 130' INT TERM
  eval "$(KV_PG_DATABASE=kvdemo bash scripts/pg_cluster.sh start "$pgdir")"
fi
"$build/host/kvhost" --server "${connection:-$KV_PG_CONNECTION}" "${args[@]}"
