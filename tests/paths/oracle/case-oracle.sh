#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures under Wine how Windows' functions ignore letter case past ASCII,
# in file names and in Win.ini's section and key names, and checks the
# library against it (the Windows stage runs it):
#  1. case_oracle.exe gives RtlUpcaseUnicodeChar, CharUpperW, LCMapStringW
#     and towupper for every BMP code point;
#  2. the library's table (src/platform/text/upper_case_table.h) must be the
#     one case_table.py makes of that, and the library's UpperCaseInNames
#     must give RtlUpcaseUnicodeChar's answer for every code point;
#  3. real lookups confirm that the file functions match names by that
#     table: files made on the Unix side with UTF-8 names, opened under Wine
#     by names that differ in one letter's case, for every pair the table
#     makes equal and every pair Unicode relates by case that it does not;
#  4. what else the library relies on (case_table.py facts).
# Prints what differs; the exit status is 1 when anything does.
#   tests/paths/oracle/case-oracle.sh [--write-table]
# --write-table writes the table this Wine gives into the tree instead of
# checking the one there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
write_table=0
[ "${1:-}" = --write-table ] && write_table=1

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8 LC_ALL=
unset DISPLAY WAYLAND_DISPLAY
source "$root/scripts/wine-prefixes.sh"
new_wine_prefix case
export WINEPREFIX=$prefix
work=$(mktemp -d "${TMPDIR:-/tmp}/gpvi-case-oracle.XXXXXX")
remove_at_exit+=("$work")
wine=/usr/lib/wine/wine64

x86_64-w64-mingw32-g++ -std=c++17 -O1 -static -o "$work/case_oracle.exe" "$here/case_oracle.cpp"
c++ -std=c++20 -O1 -I"$root/src" -o "$work/case_table_print" "$here/case_table_print.cpp" \
  "$root/src/platform/text/unicode_case.cpp"
"$wine" wineboot -i >/dev/null 2>&1
drive=$WINEPREFIX/drive_c

failed=0
"$wine" "$work/case_oracle.exe" tables | tr -d '\r' >"$work/tables.txt"
table=src/platform/text/upper_case_table.h
python3 "$here/case_table.py" table "$work/tables.txt" >"$work/table.h"
if [ $write_table = 1 ]; then
  cp "$work/table.h" "$root/$table"
  echo "wrote $table"
elif ! diff -u "$root/$table" "$work/table.h"; then
  echo "differs: $table is not the table this Wine gives (--write-table writes it)"
  failed=1
fi
"$work/case_table_print" >"$work/ours.txt"
python3 "$here/case_table.py" compare "$work/tables.txt" "$work/ours.txt" || failed=1

python3 "$here/case_table.py" lookups "$work/tables.txt" "$drive"
"$wine" "$work/case_oracle.exe" open 'C:\lookups.txt' | tr -d '\r' >"$work/answers.txt"
python3 "$here/case_table.py" verify "$drive/lookups-expected.txt" "$work/answers.txt" || failed=1

python3 "$here/case_table.py" facts "$drive" "$wine" "$work/case_oracle.exe" || failed=1
exit $failed
