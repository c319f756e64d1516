#!/usr/bin/env bash
# Runs the test programs that show no window under valgrind's memcheck: invalid reads and writes,
# uses of uninitialised values, bad frees and definite or indirect leaks are errors.
#   scripts/valgrind.sh [PROGRAM...]     default: the list below
# Known reports of the libraries under us are suppressed in tests/support/valgrind.supp, each
# with the reason it is not ours. KV_VALGRIND_BUILD names the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=${KV_VALGRIND_BUILD:-build}
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  programs=(
    tests/platform/core/platform_core_test
    tests/platform/ado/ado_test
    tests/frame/frame_test
    tests/utilities/utilities_test
    tests/host/book/book_test
    tests/reliability/reliability_test
    fuzz/fuzz_decimal_text fuzz/fuzz_decimal_parse fuzz/fuzz_gbk fuzz/fuzz_db_version fuzz/fuzz_profile
  )
fi
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target $(for p in "${programs[@]}"; do basename "$p"; done) reliability_worker >/dev/null

export QT_QPA_PLATFORM=offscreen
logs="$build/valgrind"
mkdir -p "$logs"
run() {
  local program=$1 name log arguments=()
  name=$(basename "$program")
  log="$logs/$name.log"
  # A fuzz target runs over its corpus; a test program runs its tests (death tests re-run the
  # program without valgrind, so their children are not checked here).
  case "$name" in fuzz_*) arguments=("fuzz/corpus/${name#fuzz_}") ;; esac
  local start=$SECONDS
  if valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
      --show-leak-kinds=definite,indirect --track-origins=yes --num-callers=30 \
      --suppressions=tests/support/valgrind.supp --gen-suppressions=all --log-file="$log" \
      "$build/$program" "${arguments[@]}" >"$log.out" 2>&1; then
    printf '%-24s clean   %4d s\n' "$name" $((SECONDS - start))
  else
    printf '%-24s FAILED  %4d s  (see %s and %s.out)\n' "$name" $((SECONDS - start)) "$log" "$log"
    return 1
  fi
}
export -f run
export build logs
printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} bash -c 'run {}'
