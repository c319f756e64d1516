#!/usr/bin/env bash
# Runs test programs under valgrind's memcheck: invalid reads and writes, uses of uninitialised
# values, bad frees and definite or indirect leaks are errors. The default list is every test
# program without a window, every fuzz target over its corpus, and the tests of the controls and
# the framework that run clean today (the dialogs' tests are not in it yet).
#   scripts/valgrind.sh [PROGRAM...]     default: the list below
# Known reports of the libraries under us are suppressed in tests/support/valgrind.supp, each
# with the reason it is not ours. KV_VALGRIND_BUILD names the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/runtime_dir.sh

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
    fuzz/fuzz_sort_tree fuzz/fuzz_select_goods_query fuzz/fuzz_stock_limit_text
    tests/platform/afx/afx_test
    tests/platform/tree/platform_tree_test
    tests/platform/vlgrid/grid_test
    tests/platform/vlmsgtip/vlmsgtip_test
    tests/controls/sort_tree/controls_sort_tree_test
    tests/controls/title_dialog/title_dialog_test
    tests/controls/link_static/link_static_test
  )
fi
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake --preset dev -B "$build" >/dev/null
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
  local start=$SECONDS status=0
  valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    --show-leak-kinds=definite,indirect --track-origins=yes --num-callers=30 \
    --suppressions=tests/support/valgrind.supp --gen-suppressions=all --log-file="$log" \
    "$build/$program" "${arguments[@]}" >"$log.out" 2>&1 || status=$?
  local result="clean"
  if [ "$status" -eq 99 ]; then
    result="MEMCHECK ERRORS, see $log"
  elif [ "$status" -ne 0 ]; then
    result="its own checks failed (exit $status), see $log.out"
  fi
  printf '%-24s %4d s  %s\n' "$name" $((SECONDS - start)) "$result"
  [ "$status" -eq 0 ]
}
export -f run
export build logs
printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} bash -c 'run {}'
