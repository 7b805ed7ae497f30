#!/usr/bin/env bash
# The packages: scripts/package.sh leaves them in dist/, then each is tested
# as a user gets it (tests/package/): the Debian packages unpacked into a
# scratch root, each Windows zip unpacked and used under Wine in a fresh
# prefix per width, whose wineserver is stopped at the end whatever happens.
# Last, the Windows files are built again in other folders: the DLL,
# panoinfo.exe and the import libraries must come out byte for byte the same.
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
panoinfo=$scratch/debian-root/usr/bin/panoinfo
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
