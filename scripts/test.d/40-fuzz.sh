#!/usr/bin/env bash
# The libFuzzer targets, each for a bounded time, all at once. Built with
# clang and ASan/UBSan in build/fuzz; seeds come from the seed generator and
# what each run finds is kept in build/fuzz/corpus for the next. A crash, a
# leak, a timeout or running out of memory fails the stage; the input that
# did it is left in build/fuzz/artifacts.
set -euo pipefail
seconds=${GPVI_FUZZ_SECONDS:-60}
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DGPVI_SANITIZE="address;undefined" -DGPVI_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --target gpvi_fuzz

# Every target the build made (fuzz/CMakeLists.txt lists them).
targets=()
for executable in "$build"/fuzz/*_fuzzer; do
  name=${executable##*/}
  targets+=("${name%_fuzzer}")
done
mkdir -p "$build/artifacts"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
    "$build/corpus/$target" "$build/fuzz/seeds/$target" >"$build/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log")
  if [ "$status" -eq 0 ]; then
    printf '%-13s %10s executions in %ss\n' "$target" "${execs:-?}" "$seconds"
  else
    failed=1
    echo "$target: FAILED (exit $status); log $build/$target.log"
    grep -E 'ERROR|violated|SUMMARY|Test unit written' "$build/$target.log" | head -10 || true
  fi
done
exit "$failed"
