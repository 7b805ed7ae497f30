#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Asks Wine's own GetProfileStringA, LoadLibraryExA (as data) and version
# functions every row of the install-path table
# (tests/paths/path_table_test.cpp), in a private prefix holding the
# table's files, each row in its locale, and prints the rows where Wine's
# answer differs from the table's. Not part of the test run.
#   tests/paths/oracle/compare-paths.sh BUILD_DIR    (e.g. build/debug)
set -euo pipefail
build=${1:?build directory with tests/paths/paths_tests}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/gpvi-path-oracle.XXXXXX)
# Wine's code pages follow the locale: C.UTF-8 gives Windows-1252 as the ANSI
# code page, as on a Western Windows, and UTF-8 Unix file names. Other rows
# name locales this machine may lack: Wine would still take their ANSI code
# page from LC_ALL, but read Unix file names as ASCII, so they are compiled
# into a private LOCPATH.
export WINEPREFIX=$work/prefix WINEDEBUG=-all LANG=C.UTF-8 LC_ALL= LOCPATH=$work/locales
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir "$LOCPATH"
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
mkdir -p "$work/cases"
GPVI_PATH_ORACLE_PREFIX=$WINEPREFIX GPVI_PATH_ORACLE_DIR=$work/cases \
  "$build/tests/paths/paths_tests" --gtest_filter=PathOracle.WriteCases >/dev/null
# The probe is the host program: it lives in the prefix's host/ folder.
x86_64-w64-mingw32-g++ -O1 -static -o "$WINEPREFIX/host/path_oracle.exe" "$here/path_oracle.cpp" -lversion

rows=0
differ=0
for cases in "$work"/cases/*/; do
  locale=$(basename "$cases")
  if [ "$locale" != C.UTF-8 ]; then
    localedef -i "${locale%.*}" -f UTF-8 "$LOCPATH/$locale"
  fi
  LC_ALL=$locale /usr/lib/wine/wine64 "$WINEPREFIX/host/path_oracle.exe" "Z:${cases//\//\\}" \
    | tr -d "\r" >"$work/wine.txt"
  while read -r index path loaded found; do
    { read -r label; read -r expected; read -r expected_load; } <"$cases/$index.expect"
    rows=$((rows + 1))
    want_loaded=1
    [ "$expected_load" = "-" ] && want_loaded=0
    if [ "$found" != "$expected" ] || [ "$loaded" != "$want_loaded" ]; then
      echo "differs, $locale: $label: wine $found (LoadLibraryExA $loaded), table $expected" \
        "($(echo "$path" | xxd -r -p))"
      differ=$((differ + 1))
    fi
  done <"$work/wine.txt"
done
echo "$rows rows, $differ answers differ"
