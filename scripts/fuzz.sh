#!/usr/bin/env bash
# Builds the libFuzzer programs (clang, AddressSanitizer + UBSan) and runs each for a while.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     default 60 s each, every target
# Targets: the sources fuzz/<target>_fuzz.cpp. Each run starts from the seeds in
# fuzz/corpus/<target>/ and keeps what it learns in <build>/corpus/<target>/; an input that
# shows a fault is written to <build>/artifacts/<target>/ and the script ends non-zero.
# KV_FUZZ_BUILD names the build folder (default build-fuzz). KV_FUZZ_KEEP_GOING=1 runs on after a
# fault (libFuzzer's fork mode), so that one known fault does not hide the others.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/runtime_dir.sh

seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    targets+=("$name")
  done
fi
build=${KV_FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

echo "fuzz: configuring $build (clang, libFuzzer, ASan + UBSan)"
cmake --preset fuzz -B "$build" >/dev/null
for name in "${targets[@]}"; do
  echo "fuzz: building fuzz_$name"
  cmake --build "$build" -j "$jobs" --target "fuzz_$name" >"$build/build-$name.log" 2>&1 \
    || { cat "$build/build-$name.log" >&2; exit 1; }
done
echo "fuzz: running each target for $seconds s"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=()
printf '%-14s %8s %10s %8s %8s  %s\n' target seconds runs cov corpus result
for name in "${targets[@]}"; do
  corpus="$build/corpus/$name" artifacts="$build/artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  log="$build/fuzz-$name.log"
  result=clean
  mode=()
  [ "${KV_FUZZ_KEEP_GOING:-0}" = 1 ] && mode=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  before=$(ls "$artifacts" | wc -l)
  if ! "$build/fuzz/fuzz_$name" "${mode[@]}" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
      -rss_limit_mb=4096 -artifact_prefix="$artifacts/" "$corpus" "fuzz/corpus/$name" >"$log" 2>&1 ||
      [ "$(ls "$artifacts" | wc -l)" -gt "$before" ]; then
    result="FAULT: $(($(ls "$artifacts" | wc -l) - before)) inputs in $artifacts/, see $log"
    failed+=("$name")
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  [ -n "$runs" ] || runs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  printf '%-14s %8s %10s %8s %8s  %s\n' "$name" "$seconds" "${runs:-?}" "${cov:-?}" "$(ls "$corpus" | wc -l)" "$result"
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz: faults in ${failed[*]}" >&2; exit 1; }
