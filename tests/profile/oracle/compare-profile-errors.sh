#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Asks Wine's own profile function and our stand-in about the same Win.ini
# files (holding the entry, without the section, without the key, a key
# line without '=', empty, missing, in a missing folder, a folder, a FIFO)
# and prints both answers with the last error each leaves. Not part of the
# test run; needs wine64 and MinGW-w64.
#   tests/profile/oracle/compare-profile-errors.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
work=$(mktemp -d /tmp/gpvi-profile-error-oracle.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
trap 'WINEPREFIX=$work/prefix /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

x86_64-w64-mingw32-g++ -O1 -static -o "$work/oracle.exe" "$here/profile_error_oracle.cpp"
g++ -std=c++20 -O1 -I"$root/src" -o "$work/oracle" "$here/profile_error_oracle.cpp" \
  "$root"/src/platform/*.cpp "$root"/src/platform/module/*.cpp \
  "$root"/src/platform/profile/*.cpp "$root"/src/platform/text/*.cpp \
  "$root"/src/platform/version/*.cpp

files=$work/files
mkdir -p "$files/folder.ini"
printf '[Quorvel Install]\r\nInstallDirectory=C:\\x\r\n' >"$files/entry.ini"
printf '[Other]\r\nInstallDirectory=C:\\x\r\n' >"$files/no-section.ini"
printf '[Quorvel Install]\r\nPNInfoString=x\r\n' >"$files/no-key.ini"
printf '[Quorvel Install]\r\nInstallDirectory\r\n' >"$files/no-equals.ini"
: >"$files/empty.ini"
mkfifo "$files/fifo.ini"
names=(entry.ini no-section.ini no-key.ini no-equals.ini empty.ini missing.ini
       'no-folder\x.ini' folder.ini fifo.ini)
wine_names=()
linux_names=()
for name in "${names[@]}"; do
  wine_names+=("Z:${files//\//\\}\\$name")
  linux_names+=("$files/${name//\\//}")
done
# A FIFO without a writer would keep a blocking reader waiting: neither
# side may block, and the timeout says so if one does.
timeout 120 /usr/lib/wine/wine64 "$work/oracle.exe" "${wine_names[@]}" | tr -d '\r' >"$work/wine.txt"
timeout 60 "$work/oracle" "${linux_names[@]}" >"$work/ours.txt"

echo "file: count, last error"
differ=0
for i in "${!names[@]}"; do
  wine=$(sed -n "$((i + 1))p" "$work/wine.txt")
  ours=$(sed -n "$((i + 1))p" "$work/ours.txt")
  mark=""
  [ "$wine" = "$ours" ] || { mark="  <- differs"; differ=$((differ + 1)); }
  printf '%-18s wine: %-10s ours: %s%s\n' "${names[$i]}" "$wine" "$ours" "$mark"
done
echo "$differ of ${#names[@]} differ"
