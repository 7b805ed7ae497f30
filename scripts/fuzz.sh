#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every libFuzzer target for SECONDS, all at once, from the corpus kept
# in fuzz/corpus/<target>/ and the seeds the seed generator writes. Built with
# clang and ASan/UBSan in build/fuzz. What a run finds goes to
# build/fuzz/corpus/<target>/; with --merge it is then minimized, together
# with the kept corpus, into a fresh fuzz/corpus/<target>/ (libFuzzer's
# -merge=1 into an empty folder: the fewest inputs that reach the coverage
# of both), and the run's folder is emptied. A crash, a leak, a timeout or
# running out of memory fails the run; the input that did it is left in
# build/fuzz/artifacts/.
#
#   bash scripts/fuzz.sh SECONDS [--merge] [TARGET...]
#
# scripts/test.d/40-fuzz.sh runs it for a minute (GPVI_FUZZ_SECONDS) without
# --merge, so a test run never changes the tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

usage() {
  echo "usage: scripts/fuzz.sh SECONDS [--merge] [TARGET...]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
seconds=$1
shift
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || usage
merge=0
wanted=()
for argument in "$@"; do
  case "$argument" in
    --merge) merge=1 ;;
    -*) usage ;;
    *) wanted+=("$argument") ;;
  esac
done

build=build/fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${GPVI_JOBS:-6}"

# Every target the build made (fuzz/CMakeLists.txt lists them), or the ones
# asked for.
targets=()
for executable in "$build"/fuzz/*_fuzzer; do
  name=${executable##*/}
  name=${name%_fuzzer}
  if [ ${#wanted[@]} -eq 0 ] || [[ " ${wanted[*]} " == *" $name "* ]]; then
    targets+=("$name")
  fi
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no such target: ${wanted[*]}" >&2
  exit 2
fi

# The same limits in the run and the merge: an input that takes longer than
# the timeout or more memory than the limit fails.
limits=(-rss_limit_mb=2048 -timeout=10)
mkdir -p "$build/artifacts"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  # libFuzzer adds what it finds to the first folder only; a target new to
  # the tree has no kept corpus yet.
  inputs=("$build/corpus/$target" "$build/fuzz/seeds/$target")
  [ -d "fuzz/corpus/$target" ] && inputs+=("fuzz/corpus/$target")
  "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" "${limits[@]}" \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
    "${inputs[@]}" >"$build/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log")
  coverage=$(sed -n 's/^#[0-9]*.*DONE *cov: \([0-9]*\).*/\1/p' "$build/$target.log" | tail -1)
  if [ "$status" -eq 0 ]; then
    printf '%-13s %11s executions in %ss, %s edges covered\n' "$target" "${execs:-?}" \
      "$seconds" "${coverage:-?}"
  else
    failed=1
    echo "$target: FAILED (exit $status); log $build/$target.log"
    grep -E 'ERROR|violated|SUMMARY|Test unit written' "$build/$target.log" | head -10 || true
  fi
done
[ "$failed" -eq 0 ] || exit 1
[ "$merge" -eq 1 ] || exit 0

for target in "${targets[@]}"; do
  kept=fuzz/corpus/$target
  mkdir -p "$kept"
  merged=$(mktemp -d "$build/merge-$target.XXXXXX")
  "$build/fuzz/${target}_fuzzer" -merge=1 "${limits[@]}" "$merged" "$kept" "$build/corpus/$target" \
    >"$build/$target.merge.log" 2>&1 || {
    echo "$target: merge failed; log $build/$target.merge.log"
    rm -rf "$merged"
    exit 1
  }
  rm -rf "$kept"
  mv "$merged" "$kept"
  chmod 755 "$kept"
  # What the run found is in the kept corpus now, or reached nothing new.
  find "$build/corpus/$target" -type f -delete
  printf '%-13s kept %4d inputs, %s\n' "$target" "$(find "$kept" -type f | wc -l)" \
    "$(du -sh --apparent-size "$kept" | cut -f1)"
done
