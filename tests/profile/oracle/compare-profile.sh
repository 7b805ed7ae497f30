#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Asks Wine's own GetPrivateProfileStringA every question of the Win.ini
# tables (tests/profile/profile_table_test.cpp, and profile_code_page_test.cpp
# for users of other code pages, each in its locale) and prints the rows
# where its answer differs from the one the table gives for Wine. Not part of
# the test run.
#   tests/profile/oracle/compare-profile.sh BUILD_DIR    (e.g. build/debug)
# Rows whose text leaves ASCII through a byte-order mark differ by design
# unless they carry Wine's answer: Wine answers in its ANSI code page ('?'
# for what it lacks), we in UTF-8. Rows of files without a mark carry Wine's
# answer (the file's bytes) where ours, in UTF-8, differs, and agree.
# Null section or key rows differ too: Wine lists names there.
set -euo pipefail
build=${1:?build directory with tests/profile/profile_tests}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/gpvi-profile-oracle.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
trap 'WINEPREFIX=$work/prefix /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/cases"
GPVI_PROFILE_ORACLE_DIR=$work/cases "$build/tests/profile/profile_tests" \
  --gtest_filter='*Oracle.WriteCases' >/dev/null
x86_64-w64-mingw32-g++ -O1 -static -o "$work/profile_oracle.exe" "$here/profile_oracle.cpp"

# A long answer is shown by its start and its length.
shown() { [ ${#1} -le 80 ] && echo "$1" || echo "${1:0:80}... ($((${#1} / 2)) bytes)"; }
questions=0
differ=0
for cases in "$work"/cases/*/; do
  locale=$(basename "$cases")
  # Wine takes its code page from LC_ALL even where the machine lacks the locale.
  LC_ALL=$locale /usr/lib/wine/wine64 "$work/profile_oracle.exe" "Z:${cases//\//\\}" \
    | tr -d '\r' >"$work/wine.txt"
  while read -r index count text tail; do
    { read -r label; read -r expected; } <"$cases/$index.expect"
    [ "$expected" = "" ] && expected=-
    questions=$((questions + 1))
    if [ "$text" != "$expected" ] || [ "$tail" != "a5a5a5a5a5a5a5a5" ]; then
      echo "differs, $locale: $label: wine $(shown "$text") (tail $tail), table $(shown "$expected")"
      differ=$((differ + 1))
    fi
  done <"$work/wine.txt"
done
echo "$questions questions, $differ answers differ"
