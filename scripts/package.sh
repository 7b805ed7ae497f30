#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The packages users install, left in dist/:
#   windows  GetPanoVersionInfo-<version>-win32.zip, -win64.zip: the DLL as an
#            install prefix (bin/ the DLL and panoinfo.exe, stripped, with
#            their debug information beside them as .debug files, include/,
#            lib/ the import libraries for MinGW and Microsoft's linker, the
#            module definition and the CMake package, README and licence),
#            built with MinGW-w64;
#   linux    libgetpanoversioninfo1, libgetpanoversioninfo-dev, panoinfo:
#            Debian packages of the Linux build for this machine, made with
#            CPack;
#   arm64    the same packages for arm64, cross-built with
#            g++-aarch64-linux-gnu.
# The Linux packages are built as a Debian package build is: with the flags
# dpkg-buildflags gives for the architecture (CPPFLAGS added to CFLAGS and
# CXXFLAGS, as debhelper does for CMake), warnings not errors, and without
# the MinGW cross compilers.
#   package.sh [windows] [linux] [arm64]      (all three by default)
# Builds in build/package-*; prints the DLL's and panoinfo.exe's sizes before
# and after stripping. scripts/test.d/60-package.sh tests what it leaves.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

jobs=${GPVI_JOBS:-6}
version=$(sed -n 's/^project(GetPanoVersionInfo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package.sh: no project version in CMakeLists.txt" >&2; exit 1; }
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(windows linux arm64)
for kind in "${kinds[@]}"; do
  case $kind in
    windows | linux | arm64) ;;
    *) echo "package.sh: no package kind $kind (windows, linux, arm64)" >&2; exit 2 ;;
  esac
done
# File times in the packages: the last commit's, so that they depend on the
# sources alone.
epoch=$(git log -1 --format=%ct 2>/dev/null || echo 315532800)
export SOURCE_DATE_EPOCH=$epoch TZ=UTC

mkdir -p dist

size() { stat -c %s "$1"; }

windows_zips() {
  rm -f dist/GetPanoVersionInfo-*.zip
  local arch width build name stage file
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
      echo "$width $file: $(size "$build/src/$file") bytes built, $(size "$stage/bin/$file")" \
        "stripped, $(size "$stage/bin/$file.debug") in $file.debug"
    done

    # Entries in name order, with fixed times and no extra fields (-X), so
    # that the zip is the same for the same files.
    find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    (cd "$stage" && find . -type f | LC_ALL=C sort | sed 's|^\./||' |
      zip -q -X -D "$root/dist/$name.zip" -@)
    echo "dist/$name.zip"
  done
}

# The Debian packages of one preset, for the Debian architecture ARCH.
debian_packages() {  # PRESET ARCH
  local preset=$1 arch=$2 build=build/$1
  echo "--- Debian ($arch)"
  rm -f dist/*_"$arch".deb
  (
    # What a Debian build of the packages is given (debhelper adds CPPFLAGS
    # to CFLAGS and CXXFLAGS, which CMake does not read).
    eval "$(dpkg-architecture -a"$arch" -c dpkg-buildflags --export=sh 2>/dev/null |
      grep -E '^export (C|CXX|CPP|LD)FLAGS=')"
    export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS" LDFLAGS
    cmake --preset "$preset" >/dev/null
  )
  cmake --build --preset "$preset" -j"$jobs"
  rm -f "$build"/*.deb
  (cd "$build" && cpack -G DEB >/dev/null)
  cp "$build"/*.deb dist/
}

for kind in "${kinds[@]}"; do
  case $kind in
    windows) windows_zips ;;
    linux) debian_packages package-linux "$(dpkg --print-architecture)" ;;
    arm64) debian_packages package-linux-arm64 arm64 ;;
  esac
done
ls -l dist
