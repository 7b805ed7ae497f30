#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Asks Windows' own lstrcpyA, lstrcatA and lstrcmpiA under Wine, 32-bit and
# 64-bit, what they do with null texts, and what the DLL's PasteFunc does
# over them (text_function_oracle.cpp), in a private prefix. Prints the
# answers, for the Linux stand-ins (src/platform/text/text_functions.cpp)
# to follow. Not part of the test run.
#   tests/text/oracle/compare-text-functions.sh   (after the Windows stage's
#   builds, build/mingw-i686 and build/mingw-x86_64)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
source "$root/scripts/wine-prefixes.sh"
new_wine_prefix text
export WINEPREFIX=$prefix
work=$(mktemp -d "${TMPDIR:-/tmp}/gpvi-text-oracle.XXXXXX")
remove_at_exit+=("$work")
for arch in i686 x86_64; do
  dll=$root/build/mingw-$arch/src/GetPanoVersionInfo.dll
  [ -f "$dll" ] || { echo "no $dll: build the preset mingw-$arch first"; exit 1; }
  "$arch-w64-mingw32-g++" -std=c++17 -O1 -static -o "$work/oracle-$arch.exe" \
    "$here/text_function_oracle.cpp"
  wine=/usr/lib/wine/wine
  [ $arch = x86_64 ] && wine=/usr/lib/wine/wine64
  echo "--- $arch"
  "$wine" "$work/oracle-$arch.exe" "$dll" | tr -d '\r'
done
