#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows DLL, 32-bit and 64-bit: cross-built with MinGW-w64 in
# build/mingw-i686 and build/mingw-x86_64, each export and import table
# checked against the committed module definition, each DLL's test hosts run
# under Wine (the damaged program files one host process a row, under Wine's
# heap checks, in shards side by side), and each DLL's version resource read
# by the Linux library too; then the Linux library's code pages held to a
# fresh measurement of Wine's (tests/text/oracle/code-pages.sh), and its
# letter case in file names past ASCII to Wine's own, every BMP code point
# and real lookups (tests/paths/oracle/case-oracle.sh).
# Every run makes a fresh Wine prefix per width in a temporary folder and
# stops its wineserver at the end, whatever happens.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

source scripts/wine-prefixes.sh

# The Linux library, plain (no sanitizers, so Python can load it), for
# reading the DLLs' own version resources.
cmake --preset linux-reader >/dev/null
cmake --build --preset linux-reader -j"${GPVI_JOBS:-6}" >/dev/null

failed=0
for arch in i686 x86_64; do
  build=build/mingw-$arch
  echo "--- $arch"
  cmake --preset "mingw-$arch" >/dev/null
  cmake --build --preset "mingw-$arch" -j"${GPVI_JOBS:-6}"

  new_wine_prefix "$arch"
  # The damaged-file shards make prefixes of their own and run beside the
  # rest; the tests that share this one take turns (RESOURCE_LOCK).
  if ! WINEPREFIX=$prefix ctest --test-dir "$build" --verbose -j6 --timeout 600; then
    failed=1
  fi
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  if ! python3 tests/windows/check_linux_reader.py build/linux-reader/src/libGetPanoVersionInfo.so \
      "$build/src/GetPanoVersionInfo.dll" "$version"; then
    failed=1
  fi
done

# The code pages the Linux library decodes, and its choice of one from the
# locale, measured afresh under Wine: the library is held to every answer,
# and its committed tables to what the measurement generates.
echo "--- code pages"
if ! bash tests/text/oracle/code-pages.sh check; then
  failed=1
fi
echo "--- letter case in file names, against Wine's"
bash tests/paths/oracle/case-oracle.sh || failed=1
exit $failed
