#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the packages named as arguments, or with none what the build, the
# tests and the benchmark need, when they are missing, with apt-get (Debian
# and its derivatives only). Safe to run again: it does nothing when
# everything is there. What it changes on the machine: the packages it
# installs (apt-get install --no-install-recommends, after apt-get update);
# for Wine's 32-bit part (wine32:i386) it adds the i386 architecture to dpkg
# (dpkg --add-architecture i386) when it is not there yet. Run as root, or as
# a user who may use sudo: it runs apt-get and dpkg through sudo then.
set -euo pipefail

default_packages=(
  # the build
  cmake ninja-build g++
  # the default CMake generator, which users may build with too
  make
  # the tests and the benchmark; localedef and the locales' sources, which
  # the code-page tests compile locales of their own from
  pkg-config python3 strace libgtest-dev libgmock-dev libbenchmark-dev locales
  # clang-tidy and the fuzz targets
  clang clang-tidy libclang-rt-14-dev
  # the arm64 cross build, its packages and its runs under qemu-user
  g++-aarch64-linux-gnu qemu-user
  # the Windows DLL and its tests under Wine
  g++-mingw-w64-i686 g++-mingw-w64-x86-64
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine64 wine32:i386
  # the installer stage: makensis builds an installer, run under Wine
  nsis
  # the C# host example: Mono's compiler and runtime
  mono-mcs
  # the packages: the zips, the clang-cl host of the zip test (clang-tools, lld,
  # llvm), the Debian packages and their manual page
  zip unzip clang-tools lld llvm dpkg-dev man-db
  # the Debian packages checked as Debian checks them
  lintian
)
if [ $# -gt 0 ]; then
  packages=("$@")
else
  packages=("${default_packages[@]}")
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
# The Inno Setup example's compiler comes from the npm registry. npm may
# come with a nodejs that is not Debian's (NodeSource's has its own), so
# Debian's are asked for only when there is no npm at all.
if [ $# -eq 0 ] && ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
# wine32 is an i386 package.
if [[ " ${missing[*]}" == *":i386"* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
