#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The benchmark: a Release build without sanitizers, every case with its
# ratio to the floor and its peak memory, the targets checked, the stack
# each export takes from its caller, then the system calls per query counted
# under strace, each twice: with files opened the way this kernel allows
# (refused at open where it can), and the way of kernels that cannot (open,
# then fstat; openat2 denied by a seccomp filter). Arguments go to gpvi_bench
# (for instance --benchmark_filter=String). Not part of the test command.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
# LIEF is the peer the benchmark compares with, needed here only.
bash scripts/install-deps.sh liblief-dev ||
  echo "liblief-dev could not be installed: the LIEF cases will be skipped"

build=build/bench
cmake --preset bench >/dev/null
cmake --build --preset bench -j"${GPVI_JOBS:-6}"
bench="$build/bench/gpvi_bench"

echo "=== $(date -u +%Y-%m-%d), $(nproc) cores, $(uname -srm)"
"$bench" "$@"
echo
echo "=== The same, files opened as on kernels that cannot refuse at open"
"$bench" --open-then-fstat "$@"

echo
echo "=== Stack each export takes from its caller (bytes, a first call on a fresh thread)"
"$bench" --stack

echo
echo "=== System calls per query (strace -f -c over COUNT calls, less a run of none)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Calls per system call name in one strace -c table.
calls_by_name() {
  awk '$NF != "total" && $NF != "syscall" && $4 ~ /^[0-9]+$/ { print $NF, $4 }' "$1"
}
# count_calls CASE COUNT [--open-then-fstat]
count_calls() {
  local name=$1 count=$2
  shift 2
  strace -f -c -o "$work/none.txt" "$bench" "$@" --repeat "$name" 0 >/dev/null 2>&1 || return 1
  strace -f -c -o "$work/some.txt" "$bench" "$@" --repeat "$name" "$count" >/dev/null 2>&1 ||
    return 1
  awk -v n="$count" -v name="$name" '
    FNR == NR { base[$1] = $2; next }
    { per = ($2 - base[$1]) / n; if (per >= 0.05) { total += per; parts[$1] = per } }
    END {
      line = sprintf("%-34s %5.1f", name, total)
      sep = "  ("
      for (call in parts) { line = line sprintf("%s%s %.1f", sep, call, parts[call]); sep = ", " }
      print line (sep == ", " ? ")" : "")
    }' <(calls_by_name "$work/none.txt") <(calls_by_name "$work/some.txt")
}
cases=(Floor/100KiB/ini3 String/100KiB/ini3 Numeric/100KiB/ini3 About/100KiB/ini3
       Floor/100KiB-first/ini3 String/100KiB-first/ini3
       Floor/wine-module/ini3 String/wine-module/ini3 Numeric/wine-module/ini3 About/wine-module/ini3 String/drive-c/ini3 InstallPath/100KiB/ini3 PasteHit PasteMiss
       String/1GiB-overlay/ini3 String/1GiB-section/ini3
       Floor/100KiB/ini10000 String/100KiB/ini10000
       String/ru-1251/ini3 String/ja-932/ini3 InstallPath/ru-1251/ini3 InstallPath/ja-932/ini3)
if command -v strace >/dev/null; then
  for name in "${cases[@]}"; do
    count_calls "$name" 2000 || echo "$name: could not be counted"
  done
  count_calls LIEF/100KiB 50 || echo "LIEF/100KiB: not counted (no LIEF)"
  echo "--- open, then fstat"
  for name in "${cases[@]}"; do
    count_calls "$name" 2000 --open-then-fstat || echo "$name: could not be counted"
  done
else
  echo "strace is missing: not counted"
fi

echo
echo "=== User instructions per query (callgrind over COUNT calls, less a run of none)"
bash scripts/install-deps.sh valgrind || echo "valgrind could not be installed"
# A valgrind that does not know openat2 answers it ENOSYS, as an old kernel
# does: its figures are then those of the open-then-fstat way.
if command -v valgrind >/dev/null &&
  valgrind --tool=none "$bench" --repeat String/100KiB/ini3 1 2>&1 | grep -q "syscall: 437"; then
  echo "(this valgrind does not know openat2: the figures are those of open, then fstat)"
fi
instructions() {
  local name=$1 count=$2
  valgrind --tool=callgrind --callgrind-out-file="$work/cg-none" "$bench" --repeat "$name" 0 \
    >/dev/null 2>&1 || return 1
  valgrind --tool=callgrind --callgrind-out-file="$work/cg-some" "$bench" --repeat "$name" \
    "$count" >/dev/null 2>&1 || return 1
  local none some
  none=$(sed -n 's/^summary: //p' "$work/cg-none")
  some=$(sed -n 's/^summary: //p' "$work/cg-some")
  printf '%-30s %8d\n' "$name" $(((some - none) / count))
}
if command -v valgrind >/dev/null; then
  for name in "${cases[@]}"; do
    instructions "$name" 1000 || echo "$name: could not be measured"
  done
else
  echo "valgrind is missing: not measured"
fi
