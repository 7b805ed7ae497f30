#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Asks Wine's own version functions and our stand-ins about the same files
# (missing, in a missing folder, a folder, not an image, an image without
# resources, one without a version resource, cut short, a typical one) and
# prints both answers with the last error each leaves. Not part of the test
# run; needs wine64, MinGW-w64 and one of Wine's own modules.
#   tests/version/oracle/compare-version-errors.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
modules=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
work=$(mktemp -d /tmp/gpvi-version-oracle.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
trap 'WINEPREFIX=$work/prefix /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

x86_64-w64-mingw32-g++ -O1 -static -o "$work/oracle.exe" "$here/version_error_oracle.cpp" -lversion
g++ -std=c++20 -O1 -I"$root/src" -o "$work/oracle" "$here/version_error_oracle.cpp" \
  "$root"/src/platform/*.cpp "$root"/src/platform/module/*.cpp \
  "$root"/src/platform/version/*.cpp "$root"/src/platform/text/*.cpp

files=$work/files
mkdir -p "$files/folder"
echo "not an image" >"$files/text.txt"
: >"$files/empty.exe"
cp "$work/oracle.exe" "$files/no-resources.exe"  # MinGW writes no resource section
cp "$modules/notepad.exe" "$files/no-version.exe"
cp "$modules/lz32.dll" "$files/typical.dll"
head -c 512 "$modules/lz32.dll" >"$files/headers-only.dll"
names=(missing.exe 'no-folder\x.exe' folder text.txt empty.exe no-resources.exe no-version.exe
       headers-only.dll typical.dll)
wine_names=()
linux_names=()
for name in "${names[@]}"; do
  wine_names+=("Z:${files//\//\\}\\$name")
  linux_names+=("$files/${name//\\//}")
done
/usr/lib/wine/wine64 "$work/oracle.exe" "${wine_names[@]}" | tr -d '\r' >"$work/wine.txt"
"$work/oracle" "${linux_names[@]}" >"$work/ours.txt"

echo "file: size, error; data call, error; data call into 4 bytes, error"
differ=0
for i in "${!names[@]}"; do
  wine=$(sed -n "$((i + 1))p" "$work/wine.txt")
  ours=$(sed -n "$((i + 1))p" "$work/ours.txt")
  mark=""
  # Sizes differ by design (ours lays out 8-bit texts, Windows' its own way).
  [ "${wine#* }" = "${ours#* }" ] || { mark="  <- differs"; differ=$((differ + 1)); }
  printf '%-18s wine: %-22s ours: %s%s\n' "${names[$i]}" "$wine" "$ours" "$mark"
done
echo "$differ of ${#names[@]} differ beyond the size"
