#!/usr/bin/env bash
# command_line_test.sh KVBENCH: kvbench's command line: help and version exit 0, an option left
# without its value or given a bad one is refused with a message and exit 2, before any book is
# touched.
set -uo pipefail
kvbench=$1
failed=0

# expect CODE PATTERN ARGS...: the run exits CODE and prints a line matching PATTERN.
expect() {
  local code=$1 pattern=$2
  shift 2
  local output rc
  output=$("$kvbench" "$@" 2>&1)
  rc=$?
  if [ "$rc" != "$code" ] || ! grep -qE -- "$pattern" <<<"$output"; then
    echo "kvbench $*: exit $rc (expected $code), output:"
    echo "$output" | sed 's/^/  /'
    failed=1
  fi
}

expect 0 '--no-memory' --help
expect 0 '--goods' -h
expect 0 '^kvbench [0-9]' --version
expect 2 '--out needs a value' --out --no-memory --only none
expect 2 '--books needs a value' --only none --books
expect 2 '--goods takes counts' --goods 10,x --only none
expect 2 '--seed takes a number' --seed many --only none
expect 2 "Unknown option 'bogus'" --bogus
expect 2 'no group none' --only none --no-memory --out /dev/null
expect 2 '--server needs a value' --only none --server
# Without a server the server groups are skipped with a word; a run of them alone has no group.
KV_PG_CONNECTION= expect 2 'pg_ list groups are skipped' --only pg_list_root --no-memory --out /dev/null
exit $failed
