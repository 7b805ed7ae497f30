#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows benchmark: builds the 32-bit and 64-bit DLLs and their
# benchmark hosts in build/mingw-i686 and build/mingw-x86_64 (as
# scripts/test.d/50-windows.sh configures them), then runs each host under
# Wine in a fresh prefix of its own: the time of a query, then the stack
# each export takes. Arguments pass to windows_bench (the number of rounds,
# 101 by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

for arch in i686 x86_64; do
  build=build/mingw-$arch
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-$arch.cmake" >/dev/null
  cmake --build "$build" --target windows_bench windows_stack >/dev/null
  # The loaders the toolchain files name.
  loader=/usr/lib/wine/wine64
  [ "$arch" = i686 ] && loader=/usr/lib/wine/wine
  # No WINEPREFIX: run_under_wine.sh makes a fresh one and removes it.
  env -u WINEPREFIX bash tests/windows/run_under_wine.sh "$loader" \
    "$build/bench/windows/windows_bench.exe" "$root/$build/src/GetPanoVersionInfo.dll" "$@" 2>&1 |
    grep -v '^wine: configuration'
  env -u WINEPREFIX bash tests/windows/run_under_wine.sh "$loader" \
    "$build/bench/windows/windows_stack.exe" "$root/$build/src/GetPanoVersionInfo.dll" 2>&1 |
    grep -v '^wine: configuration'
done
