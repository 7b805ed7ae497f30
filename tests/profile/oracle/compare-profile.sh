#!/usr/bin/env bash
# Asks Wine's own GetPrivateProfileStringA every question of the Win.ini
# table (tests/profile/profile_table_test.cpp) and prints the rows where its
# answer differs from the table's. Not part of the test run.
#   tests/profile/oracle/compare-profile.sh BUILD_DIR    (e.g. build/debug)
# Rows whose text leaves ASCII through a byte-order mark differ by design:
# Wine answers in its ANSI code page (cp1252, '?' for the rest), we in UTF-8.
# Rows of files without a mark carry Wine's answer (the file's bytes) where
# ours, in UTF-8, differs, and agree.
# Null section or key rows differ too: Wine lists names there.
set -euo pipefail
build=${1:?build directory with tests/profile/profile_tests}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/gpvi-profile-oracle.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
trap 'WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/cases"
GPVI_PROFILE_ORACLE_DIR=$work/cases "$build/tests/profile/profile_tests" \
  --gtest_filter=ProfileOracle.WriteCases >/dev/null
x86_64-w64-mingw32-g++ -O1 -static -o "$work/profile_oracle.exe" "$here/profile_oracle.cpp"
/usr/lib/wine/wine64 "$work/profile_oracle.exe" "Z:${work//\//\\}\\cases" >"$work/wine.txt"

differ=0
while read -r index count text tail; do
  { read -r label; read -r expected; } <"$work/cases/$index.expect"
  [ "$expected" = "" ] && expected=-
  if [ "$text" != "$expected" ] || [ "$tail" != "a5a5a5a5a5a5a5a5" ]; then
    echo "differs: $label: wine $text (tail $tail), table $expected"
    differ=$((differ + 1))
  fi
done < <(tr -d "\r" <"$work/wine.txt")
echo "$(wc -l <"$work/wine.txt") questions, $differ answers differ"
