#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# clang-tidy over the library's own sources, with the checks in .clang-tidy.
set -euo pipefail
# The compile database of the preset `tidy` (clang, Debug, no sanitizers).
cmake --preset tidy >/dev/null
mapfile -t sources < <(git ls-files 'src/*.cpp' 'tools/*.cpp')
# An empty list would have run-clang-tidy check the whole compile database
# or nothing at all and still report clean.
if [ "${#sources[@]}" -eq 0 ]; then
  echo "clang-tidy: no sources listed (this stage needs a git checkout)"
  exit 1
fi
run-clang-tidy -quiet -p build/tidy -j"$(nproc)" "${sources[@]}" >build/tidy/report.txt 2>&1 || {
  grep -E 'warning:|error:' build/tidy/report.txt | head -50
  echo "clang-tidy found problems (build/tidy/report.txt)"
  exit 1
}
echo "clang-tidy: clean over ${#sources[@]} files"
