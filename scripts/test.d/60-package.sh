#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The packages: scripts/package.sh leaves them in dist/, then each is tested
# as a user gets it (tests/package/): the Debian packages of both
# architectures unpacked into scratch roots, each Windows zip unpacked and
# used under Wine in a fresh prefix per width, whose wineserver is stopped at
# the end whatever happens. Last, the Windows files are built again in other
# folders: the DLL, panoinfo.exe and the import libraries must come out byte
# for byte the same; and once more without debug information, whose DLL must
# be the zip's byte for byte but for the zip's link to its debug file.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

bash scripts/package.sh

version=$(sed -n 's/^project(GetPanoVersionInfo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
source scripts/wine-prefixes.sh
scratch=$(mktemp -d "${TMPDIR:-/tmp}/gpvi-package.XXXXXX")
remove_at_exit+=("$scratch")

demo=$root/build/package-linux/demo
failed=0
echo "--- Debian packages"
bash tests/package/debian_packages.sh dist "$scratch" "$demo" || failed=1

# What the packaged Linux panoinfo says of the sample install: the answers
# panoinfo.exe must give.
panoinfo=$scratch/debian-root-$(dpkg --print-architecture)/usr/bin/panoinfo
WINEPREFIX=$demo WININI= "$panoinfo" --all >"$scratch/linux-all.txt"
WINEPREFIX=$demo WININI= "$panoinfo" --all --json >"$scratch/linux.json"

for arch in i686 x86_64; do
  case $arch in i686) width=win32 ;; x86_64) width=win64 ;; esac
  echo "--- $width zip"
  new_wine_prefix "package-$arch"
  WINEPREFIX=$prefix bash tests/package/windows_package.sh \
    "dist/GetPanoVersionInfo-$version-$width.zip" "$arch" "$scratch" "$demo" \
    "$scratch/linux-all.txt" "$scratch/linux.json" || failed=1
done

echo "--- the DLL without debug information"
for arch in i686 x86_64; do
  case $arch in i686) width=win32 ;; x86_64) width=win64 ;; esac
  plain=build/package-mingw-$arch-plain
  cmake --preset "package-mingw-$arch" -B "$plain" -DGPVI_DEBUG_FILES=OFF >/dev/null
  cmake --build "$plain" -j"${GPVI_JOBS:-6}" --target GetPanoVersionInfo >/dev/null
  zipped=$root/build/package-mingw-$arch/stage/GetPanoVersionInfo-$version-$width/bin/GetPanoVersionInfo.dll
  "$arch-w64-mingw32-strip" -o "$scratch/plain-$arch.dll" "$plain/src/GetPanoVersionInfo.dll"
  "$arch-w64-mingw32-objcopy" --remove-section=.gnu_debuglink "$zipped" "$scratch/unlinked-$arch.dll"
  if cmp -s "$scratch/plain-$arch.dll" "$scratch/unlinked-$arch.dll"; then
    echo "ok ($arch): the zip's DLL is the one built without debug information, and" \
      "$(( $(stat -c %s "$zipped") - $(stat -c %s "$scratch/plain-$arch.dll") )) bytes of debug link"
  else
    echo "FAIL ($arch): built with debug information, the DLL is not the same"
    failed=1
  fi
done

echo "--- reproducible Windows builds"
for arch in i686 x86_64; do
  first=build/package-mingw-$arch
  again=build/package-mingw-$arch-again
  cmake --preset "package-mingw-$arch" -B "$again" >/dev/null
  # From scratch, so that every file is made anew.
  cmake --build "$again" --target clean >/dev/null
  cmake --build "$again" -j"${GPVI_JOBS:-6}" >/dev/null
  for file in GetPanoVersionInfo.dll panoinfo.exe libGetPanoVersionInfo.dll.a GetPanoVersionInfo.lib; do
    if cmp -s "$first/src/$file" "$again/src/$file"; then
      echo "ok ($arch): $file is the same in two builds"
    else
      echo "FAIL ($arch): $file differs between two builds"
      failed=1
    fi
  done
done
exit $failed
