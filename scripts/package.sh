#!/usr/bin/env bash
# The packages users install, left in dist/:
#   GetPanoVersionInfo-<version>-win32.zip, -win64.zip  the DLL as an install
#     prefix (bin/ the DLL and panoinfo.exe, include/, lib/ the import
#     libraries for MinGW and Microsoft's linker, the module definition and
#     the CMake package, README and licence), built with MinGW-w64, stripped;
#   libgetpanoversioninfo1, libgetpanoversioninfo-dev, panoinfo  Debian
#     packages of the Linux build, made with CPack.
# Builds in build/package-*; prints the DLL's and panoinfo.exe's sizes before
# and after stripping. scripts/test.d/60-package.sh tests what it leaves.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

jobs=${GPVI_JOBS:-6}
version=$(sed -n 's/^project(GetPanoVersionInfo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package.sh: no project version in CMakeLists.txt" >&2; exit 1; }
# File times in the zips: the last commit's, so that they depend on the
# sources alone.
epoch=$(git log -1 --format=%ct 2>/dev/null || echo 315532800)
export SOURCE_DATE_EPOCH=$epoch TZ=UTC

rm -rf dist
mkdir -p dist

size() { stat -c %s "$1"; }

for arch in i686 x86_64; do
  case $arch in
    i686) width=win32 ;;
    x86_64) width=win64 ;;
  esac
  build=build/package-mingw-$arch
  echo "--- $width"
  cmake --preset "package-mingw-$arch" >/dev/null
  cmake --build --preset "package-mingw-$arch" -j"$jobs"

  name=GetPanoVersionInfo-$version-$width
  stage=$root/$build/stage/$name
  rm -rf "$stage"
  cmake --install "$build" --prefix "$stage" --strip >/dev/null
  for file in GetPanoVersionInfo.dll panoinfo.exe; do
    echo "$width $file: $(size "$build/src/$file") bytes built, $(size "$stage/bin/$file") stripped"
  done

  # Entries in name order, with fixed times and no extra fields (-X), so that
  # the zip is the same for the same files.
  find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  (cd "$stage" && find . -type f | LC_ALL=C sort | sed 's|^\./||' |
    zip -q -X -D "$root/dist/$name.zip" -@)
  echo "dist/$name.zip"
done

echo "--- Debian"
build=build/package-linux
cmake --preset package-linux >/dev/null
cmake --build --preset package-linux -j"$jobs"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
cp "$build"/*.deb dist/
ls -l dist
