#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One Windows zip, as a user gets it: unpacked as an install prefix, hosts
# built against it and run under Wine in the fresh prefix WINEPREFIX, each
# answering right, PasteFunc included:
#   - a MinGW host linked with lib/libGetPanoVersionInfo.dll.a (linked, not
#     loaded by name), using the header as it stands;
#   - a MinGW host found with find_package from the unpacked prefix, which
#     the package gives lib/libGetPanoVersionInfo.dll.a;
#   - a host built as for Microsoft's linker, also found with find_package:
#     clang-cl and lld-link, which the package gives lib/GetPanoVersionInfo.lib;
# and bin/panoinfo.exe, whose --all and --json must say what the Linux
# panoinfo says of the same install, in the ANSI code page (1252). The DLL
# and panoinfo.exe are stripped and name their .debug files beside them
# (tests/package/check_debug_files.py).
#   windows_package.sh ZIP i686|x86_64 SCRATCH DEMO_PREFIX LINUX_ALL LINUX_JSON
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
zip=$1 arch=$2 scratch=$3 demo=$4 linux_all=$5 linux_json=$6
: "${WINEPREFIX:?a fresh Wine prefix}"
case $arch in
  i686) loader=/usr/lib/wine/wine; msvc_target=i686-pc-windows-msvc; machine=i386; processor=X86 ;;
  x86_64) loader=/usr/lib/wine/wine64; msvc_target=x86_64-pc-windows-msvc; machine=i386:x86-64
    processor=AMD64 ;;
  *) echo "windows_package.sh: unknown architecture $arch" >&2; exit 2 ;;
esac
triple=$arch-w64-mingw32
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

failed=0
fail() { echo "FAIL ($arch): $*"; failed=1; }
expect_equal() {  # what expected actual
  if [ "$2" == "$3" ]; then echo "ok ($arch): $1"; else fail "$1: expected [$2], got [$3]"; fi
}
wine_run() { timeout --kill-after=10 120 "$loader" "$@"; }

prefix=$scratch/prefix-$arch
rm -rf "$prefix"
mkdir -p "$prefix"
unzip -q "$zip" -d "$prefix"
for file in bin/GetPanoVersionInfo.dll bin/panoinfo.exe include/GetPanoVersionInfo.h \
            bin/GetPanoVersionInfo.dll.debug bin/panoinfo.exe.debug \
            lib/libGetPanoVersionInfo.dll.a lib/GetPanoVersionInfo.lib lib/GetPanoVersionInfo.def \
            lib/cmake/GetPanoVersionInfo/GetPanoVersionInfoConfig.cmake README.md LICENSE; do
  [ -f "$prefix/$file" ] || fail "the zip lacks $file"
done
# Stripped, their debug information in the .debug files they name.
if python3 "$here/check_debug_files.py" "$triple" "$prefix/bin/GetPanoVersionInfo.dll" \
     TQGetPanoCompanyName src/queries/exports.cpp "$prefix/bin/panoinfo.exe" | sed "s/^/  /"; then
  echo "ok ($arch): stripped, with debug files a crash report's addresses can be read with"
else
  fail "the debug files"
fi

# The sample install inside the Wine prefix: Win.ini and the program files.
"$loader" wineboot -i >/dev/null 2>&1 || true
cp "$demo/drive_c/windows/win.ini" "$WINEPREFIX/drive_c/windows/win.ini"
mkdir -p "$WINEPREFIX/drive_c/Program Files"
cp -r "$demo/drive_c/Program Files/Quorvel" "$WINEPREFIX/drive_c/Program Files/"

expected='C:\Program Files\Quorvel|12.0.3.455|tqgetqvfileversion2();'
# Each host runs from bin/, beside the DLL, as an installed program would.
run_host() {  # what host.exe
  cp "$2" "$prefix/bin/"
  expect_equal "$1" "$expected" "$(cd "$prefix/bin" && wine_run "./$(basename "$2")" | tr -d '\r')"
}

linked=$scratch/linked-$arch.exe
if "$triple-gcc" -std=c11 -Wall -Wextra -Werror -I"$prefix/include" \
     "$source_dir/tests/panoinfo/install_host/linked_host.c" -L"$prefix/lib" -lGetPanoVersionInfo \
     -o "$linked"; then
  # Linked, not loaded by name: the DLL is in the import table.
  imports=$("$triple-objdump" -p "$linked")
  if grep -q 'DLL Name: GetPanoVersionInfo.dll' <<<"$imports"; then
    echo "ok ($arch): the linked host imports GetPanoVersionInfo.dll"
  else
    fail "the linked host does not import GetPanoVersionInfo.dll"
  fi
  run_host "host linked with libGetPanoVersionInfo.dll.a" "$linked"
else
  fail "a host that includes the header does not link with libGetPanoVersionInfo.dll.a"
fi

# A cross-build finds packages only under its root paths: the unpacked
# prefix becomes one, as it would for a user who cross-builds a host.
found=$scratch/find-package-$arch
cat >"$found.toolchain.cmake" <<TOOLCHAIN
include($source_dir/cmake/toolchains/mingw-$arch.cmake)
list(APPEND CMAKE_FIND_ROOT_PATH "$prefix")
TOOLCHAIN
if cmake -S "$source_dir/tests/panoinfo/install_host" -B "$found" -G Ninja \
     -DCMAKE_TOOLCHAIN_FILE="$found.toolchain.cmake" -DCMAKE_PREFIX_PATH="$prefix" \
     >"$found.log" 2>&1 &&
   cmake --build "$found" >>"$found.log" 2>&1; then
  run_host "host found with find_package" "$found/linked_host.exe"
else
  cat "$found.log"
  fail "a host does not build with find_package(GetPanoVersionInfo)"
fi

# The import library the package gave each kind of host, from its link line.
linked_with() {  # BUILD TARGET
  ninja -C "$1" -t commands "$2" | tail -1 | grep -oE '[^ "/]*GetPanoVersionInfo\.(dll\.a|lib)' | head -1
}
expect_equal "the package gives a MinGW host libGetPanoVersionInfo.dll.a" \
  libGetPanoVersionInfo.dll.a "$(linked_with "$found" linked_host.exe)"

msvc=$scratch/msvc-$arch
mkdir -p "$msvc"
if [ "$arch" = i686 ]; then
  printf 'LIBRARY KERNEL32.dll\nEXPORTS\n  GetStdHandle@4\n  WriteFile@20\n  ExitProcess@4\n' >"$msvc/kernel32.def"
else
  printf 'LIBRARY KERNEL32.dll\nEXPORTS\n  GetStdHandle\n  WriteFile\n  ExitProcess\n' >"$msvc/kernel32.def"
fi
# clang-cl for Windows, with no Windows SDK or C runtime here: the host needs
# neither, so CMake is told the compiler works and links nothing by default.
cat >"$msvc/clang-cl.toolchain.cmake" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR $processor)
set(CMAKE_C_COMPILER $(command -v clang-cl || command -v clang-cl-14))
set(CMAKE_C_COMPILER_TARGET $msvc_target)
set(CMAKE_LINKER $(command -v lld-link))
set(CMAKE_RC_COMPILER $(command -v llvm-rc))
set(CMAKE_MT $(command -v llvm-mt))
set(CMAKE_C_COMPILER_WORKS ON)
set(CMAKE_C_STANDARD_LIBRARIES "")
set(CMAKE_FIND_ROOT_PATH "$prefix")
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN
if llvm-dlltool -m "$machine" -k -d "$msvc/kernel32.def" -l "$msvc/kernel32.lib" &&
   cmake -S "$here/msvc_host" -B "$msvc/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
     -DCMAKE_TOOLCHAIN_FILE="$msvc/clang-cl.toolchain.cmake" -DCMAKE_PREFIX_PATH="$prefix" \
     -DKERNEL32_LIBRARY="$msvc/kernel32.lib" >"$msvc.log" 2>&1 &&
   cmake --build "$msvc/build" >>"$msvc.log" 2>&1; then
  expect_equal "the package gives a clang-cl host GetPanoVersionInfo.lib" \
    GetPanoVersionInfo.lib "$(linked_with "$msvc/build" msvc_host.exe)"
  run_host "clang-cl host linked by lld-link with GetPanoVersionInfo.lib" "$msvc/build/msvc_host.exe"
else
  cat "$msvc.log"
  fail "a clang-cl host does not build with find_package(GetPanoVersionInfo)"
fi

# panoinfo.exe: the Linux panoinfo's table, byte for byte, once its UTF-8 is
# put in the ANSI code page the DLL answers in.
all=$scratch/panoinfo-all-$arch.txt
(cd "$prefix/bin" && wine_run ./panoinfo.exe --all) >"$all" || fail "panoinfo.exe --all failed"
if iconv -f UTF-8 -t CP1252 "$linux_all" | cmp -s - "$all"; then
  echo "ok ($arch): panoinfo.exe --all says what panoinfo says on Linux"
else
  fail "panoinfo.exe --all differs from Linux:"
  iconv -f CP1252 -t UTF-8 "$all" | diff "$linux_all" - || true
fi

json=$scratch/panoinfo-json-$arch.json
(cd "$prefix/bin" && wine_run ./panoinfo.exe --all --json) >"$json" || fail "panoinfo.exe --json failed"
if python3 "$here/compare_json.py" "$linux_json" "$json"; then
  echo "ok ($arch): panoinfo.exe --json answers as on Linux"
else
  fail "panoinfo.exe --json"
fi

# The options and exit codes of the Linux panoinfo; --ini is not there.
status_of() { set +e; (cd "$prefix/bin" && wine_run ./panoinfo.exe "$@" >/dev/null 2>&1); echo $?; set -e; }
expect_equal "unknown query exits 3" 3 "$(status_of '#99')"
expect_equal "--paste miss exits 1" 1 "$(status_of --paste nothing)"
expect_equal "--ini is a usage error" 2 "$(status_of --ini win.ini '#2')"
help=$(cd "$prefix/bin" && wine_run ./panoinfo.exe --help)
if grep -q 'There is no --ini here' <<<"$help"; then
  echo "ok ($arch): --help says why there is no --ini"
else
  fail "--help does not say why there is no --ini"
fi
exit $failed
