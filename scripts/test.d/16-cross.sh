#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The arm64 cross build, as a distribution's cross build makes it: the
# library and panoinfo built with Debian's g++-aarch64-linux-gnu (preset
# arm64: cmake/toolchains/aarch64-linux-gnu.cmake, warnings as errors), and
# installed with DESTDIR into a scratch root. Then, under qemu-user
# (qemu-aarch64 -L /usr/aarch64-linux-gnu), from that root:
#   - examples/host.c, cross-built against the installed header, loading the
#     installed library with dlopen;
#   - tests/users/host.c, cross-built through the installed CMake package;
#   - the installed panoinfo, --all and --json;
# against a sample install of Win.ini and program files written by the
# demo's generator, which is a tool of the build machine and is built
# natively with the native library and panoinfo. Every answer must be the
# native build's. Last it shows which way each build opened the program
# files (src/platform/regular_file.cpp: openat2 refusing anything but a
# regular file, or open then fstat), from strace and qemu's -strace.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
jobs=${GPVI_JOBS:-6}
triple=aarch64-linux-gnu
qemu=(qemu-aarch64 -L "/usr/$triple")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/gpvi-cross.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
ok() { echo "ok: $*"; }

# The native build: the library, panoinfo and the sample install's writer.
native=build/cross-native
cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGPVI_WERROR=ON \
  -DGPVI_BUILD_TESTS=OFF -DGPVI_BUILD_BENCH=OFF >/dev/null
cmake --build "$native" -j"$jobs" --target GetPanoVersionInfo panoinfo make_demo_install >/dev/null
demo=$scratch/demo
"$native/tools/demo/make_demo_install" "$demo" >/dev/null
export WINEPREFIX=$demo
unset WININI

echo "--- cross build"
cmake --preset arm64 >/dev/null
cmake --build --preset arm64 -j"$jobs" >/dev/null
destdir=$scratch/root
DESTDIR=$destdir cmake --install build/arm64 >/dev/null
libdir=$destdir/usr/lib/$triple
for file in "$libdir/libGetPanoVersionInfo.so.1.0.0" "$libdir/libGetPanoVersionInfo.so.1" \
            "$libdir/libGetPanoVersionInfo.so" "$libdir/pkgconfig/GetPanoVersionInfo.pc" \
            "$libdir/cmake/GetPanoVersionInfo/GetPanoVersionInfoConfig.cmake" \
            "$destdir/usr/include/GetPanoVersionInfo.h" "$destdir/usr/bin/panoinfo" \
            "$destdir/usr/share/man/man1/panoinfo.1.gz" \
            "$destdir/usr/share/man/man3/GetPanoVersionInfo.3.gz"; do
  [ -e "$file" ] || fail "the install lacks ${file#"$destdir"}"
done
for file in "$libdir/libGetPanoVersionInfo.so.1.0.0" "$destdir/usr/bin/panoinfo"; do
  machine=$(LC_ALL=C readelf -h "$file" | sed -n 's/^ *Machine: *//p')
  [ "$machine" = AArch64 ] && ok "${file#"$destdir"} is an AArch64 file" ||
    fail "${file#"$destdir"} is for $machine"
done
bash tests/package/check_hardening.sh "$libdir/libGetPanoVersionInfo.so.1.0.0" \
  "$destdir/usr/bin/panoinfo" >/dev/null || fail "the arm64 files are not hardened"

echo "--- the same answers"
# Both outputs of a command, native and arm64, must be the same.
same() {  # WHAT NATIVE_OUTPUT ARM64_OUTPUT
  if cmp -s "$2" "$3"; then
    ok "$1: the arm64 build answers as the native one"
  else
    fail "$1: the arm64 build answers otherwise:"
    diff "$2" "$3" | sed 's/^/  /' || true
  fi
}

cc -std=c11 -Wall -Wextra -Werror examples/host.c -o "$scratch/host-native" -ldl
"$triple-gcc" -std=c11 -Wall -Wextra -Werror -I"$destdir/usr/include" examples/host.c \
  -o "$scratch/host-arm64" -ldl
LD_LIBRARY_PATH=$native/src "$scratch/host-native" >"$scratch/host-native.txt"
"${qemu[@]}" -E LD_LIBRARY_PATH="$libdir" "$scratch/host-arm64" >"$scratch/host-arm64.txt"
same "examples/host.c" "$scratch/host-native.txt" "$scratch/host-arm64.txt"

# A cross-built host finds the installed package under the scratch root, as
# it would under a sysroot.
users=$scratch/users-host
cat >"$users.toolchain.cmake" <<TOOLCHAIN
include($root/cmake/toolchains/aarch64-linux-gnu.cmake)
list(APPEND CMAKE_FIND_ROOT_PATH "$destdir")
TOOLCHAIN
mkdir -p "$scratch/users-ini"
if cmake -S tests/users/package -B "$users" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$users.toolchain.cmake" \
     -DCMAKE_PREFIX_PATH=/usr >"$users.log" 2>&1 &&
   cmake --build "$users" >>"$users.log" 2>&1 &&
   "${qemu[@]}" -E LD_LIBRARY_PATH="$libdir" "$users/host" "$scratch/users-ini" >>"$users.log" 2>&1; then
  ok "tests/users/host.c, found through the installed CMake package, answers right"
else
  fail "tests/users/host.c through the installed CMake package:"
  tail -20 "$users.log" | sed 's/^/  /'
fi

# panoinfo finds the library beside itself, in ../lib/aarch64-linux-gnu.
"$native/src/panoinfo" --all >"$scratch/all-native.txt"
"${qemu[@]}" "$destdir/usr/bin/panoinfo" --all >"$scratch/all-arm64.txt"
same "panoinfo --all" "$scratch/all-native.txt" "$scratch/all-arm64.txt"
# The JSON but the library's path, which differs by design.
without_library() { python3 -c 'import json, sys
report = json.load(sys.stdin)
report.pop("library")
json.dump(report, sys.stdout, indent=1, sort_keys=True)'; }
"$native/src/panoinfo" --all --json | without_library >"$scratch/json-native.txt"
"${qemu[@]}" "$destdir/usr/bin/panoinfo" --all --json | without_library >"$scratch/json-arm64.txt"
same "panoinfo --all --json" "$scratch/json-native.txt" "$scratch/json-arm64.txt"
echo "the arm64 panoinfo --all:"
sed 's/^/  /' "$scratch/all-arm64.txt"

echo "--- how the program files were opened"
# One query that reads Win.ini and Pano.exe: the calls that opened them, and
# the one after each. qemu-user names a system call it does not know by its
# number (openat2 is 437 on arm64).
pano_opens() {
  grep -E -A1 'Pano\.exe|win\.ini|openat2|syscall 437' | grep -v '^--$' | head -8
}
strace -f -e trace=openat2,openat,fstat,newfstatat,pread64 "$native/src/panoinfo" '#4' 2>&1 >/dev/null |
  pano_opens >"$scratch/native-opens.txt" || true
"${qemu[@]}" -strace "$destdir/usr/bin/panoinfo" '#4' 2>&1 >/dev/null |
  pano_opens >"$scratch/arm64-opens.txt" || true
echo "native:"
sed 's/^/  /' "$scratch/native-opens.txt"
echo "arm64 under $(qemu-aarch64 --version | head -1):"
sed 's/^/  /' "$scratch/arm64-opens.txt"
way() {  # OPENS_FILE: which way the library took
  if grep -q 'openat2.*Pano\.exe.* = [0-9]' "$1"; then
    echo "openat2 with the regular-only flag"
  elif grep -q -E 'openat2|syscall 437' "$1"; then
    echo "openat2 refused by the kernel or the emulator, then open and fstat"
  else
    echo "open and fstat"
  fi
}
echo "native: $(way "$scratch/native-opens.txt"); arm64: $(way "$scratch/arm64-opens.txt")"

[ $failed -eq 0 ] && echo "cross: the arm64 build installs and answers as the native one"
exit $failed
