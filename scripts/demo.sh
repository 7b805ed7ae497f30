#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The demo: builds the library and panoinfo (Release, no sanitizers), writes
# the sample install and shows what the library answers there. It needs only
# a C and C++ compiler, CMake and Ninja; Wine, the cross compilers and the
# test libraries are for scripts/test.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh g++ cmake ninja-build
# The preset `demo`: a plain Release build of the library and panoinfo.
cmake --preset demo >/dev/null
cmake --build --preset demo -j"${GPVI_JOBS:-6}"

# The sample install is a Wine-style prefix: the library's default Win.ini is
# $WINEPREFIX/drive_c/windows/win.ini, and C: is $WINEPREFIX/dosdevices/c:.
# panoinfo is built beside the library, where it looks for it first.
panoinfo=build/release/src/panoinfo
echo
echo "\$ WINEPREFIX=build/release/demo $panoinfo --all"
env -u WININI WINEPREFIX="$root/build/release/demo" "$panoinfo" --all
