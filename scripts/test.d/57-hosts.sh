#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The host examples (examples/), each built and run as its users do, against
# one install: the programs of the installer stage, installed with its NSIS
# installer into a fresh Wine prefix. Each host must answer, byte for byte
# (tests/hosts/check_host_output.py), what panoinfo (Linux) or panoinfo.exe
# (of the host's width) answers there; the installer stage checks those
# answers against what the programs hold. The hosts:
#   - the Windows C host, built with MinGW for both widths without a warning,
#     runs under Wine beside the DLL of its width, in a folder whose name the
#     ANSI code page cannot spell;
#   - the Python host (ctypes) and the C# host (mcs, Mono) load the Linux
#     library from a folder holding only its SONAME, as the runtime package
#     installs it;
#   - the Inno Setup script, compiled by Inno's compiler from its npm package
#     (installed into build/hosts-inno) under Wine, runs silently before the
#     install, where its Setup must refuse, and after it; then its uninstaller,
#     which must leave no file behind.
# The NSIS upgrade check runs in the installer stage (55-installer.sh).
# Uses the DLLs and panoinfo.exe of build/mingw-i686 and build/mingw-x86_64
# (50-windows.sh) and the Linux build of the installer stage, built here when
# missing or stale.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes the ANSI code page from the locale: C.UTF-8 gives en-US and
# 1252, which the Windows answers are compared in.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY WININI LD_LIBRARY_PATH

source scripts/wine-prefixes.sh

# The Linux library and panoinfo, plain (Python and Mono load no sanitized
# library), and the payload writer; after the installer stage they are up
# to date.
linux=build/installer-linux
cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGPVI_SANITIZE= \
  -DGPVI_BUILD_BENCH=OFF >/dev/null
cmake --build "$linux" -j"${GPVI_JOBS:-6}" --target panoinfo GetPanoVersionInfo installer_payload \
  >/dev/null
for arch in i686 x86_64; do
  cmake --preset "mingw-$arch" >/dev/null
  cmake --build --preset "mingw-$arch" -j"${GPVI_JOBS:-6}" --target panoinfo GetPanoVersionInfo \
    >/dev/null
done

inno=build/hosts-inno
iscc=$inno/node_modules/innosetup-compiler/bin/ISCC.exe
if [ ! -f "$iscc" ]; then
  npm install --prefix "$inno" --no-audit --no-fund --loglevel=error \
    innosetup-compiler@6.3.1 >/dev/null
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/gpvi-hosts.XXXXXX")
remove_at_exit+=("$work")
"$linux/tests/installer/installer_payload" "$work/payload"
makensis -V2 -INPUTCHARSET UTF8 -DPAYLOAD="$work/payload" -DOUT="$work/quorvel-8.1.exe" \
  tests/installer/quorvel.nsi >/dev/null

failed=0
check() { python3 tests/hosts/check_host_output.py "$@" || failed=1; }
# Every query, in catalogue order.
mapfile -t queries < <(cut -f1 "$work/payload/expected.tsv")

echo "--- build the hosts"
# One folder per width; its name holds Cyrillic letters, which code page
# 1252 lacks.
for arch in i686 x86_64; do
  folder="$work/windows-host Кворвел $arch"
  mkdir -p "$folder"
  "$arch-w64-mingw32-gcc" -std=c11 -O2 -Wall -Wextra -Werror examples/windows_host.c \
    -o "$folder/windows_host.exe"
  cp "build/mingw-$arch/src/GetPanoVersionInfo.dll" "$folder/"
done
mkdir -p "$work/csharp"
mcs -warnaserror+ -out:"$work/csharp/PanoHost.exe" examples/csharp/PanoHost.cs
cp examples/csharp/PanoHost.exe.config "$work/csharp/"
# The runtime package's file: no bare libGetPanoVersionInfo.so beside it.
mkdir -p "$work/lib"
cp -L "$linux/src/libGetPanoVersionInfo.so.1" "$work/lib/"

new_wine_prefix hosts
export WINEPREFIX=$prefix
wine32=/usr/lib/wine/wine
wine64=/usr/lib/wine/wine64
# A hang must not eat the CI budget.
run() { timeout --kill-after=10 300 "$@"; }
# Waits until every Windows process of the prefix has ended. Inno's Setup
# and uninstaller run a second process from the temporary folder, which can
# outlive the one started: a Setup started before it has ended fails ("A
# call to an OS function failed"). The other programs end with their work.
settle() { /usr/lib/wine/wineserver -w; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
boot_wine_prefix

run "$wine32" "$iscc" /Q "/O$(windows_path "$work/inno")" \
  "/DDll=$(windows_path "$root/build/mingw-i686/src/GetPanoVersionInfo.dll")" \
  "$(windows_path "$root/examples/inno/pano_tools.iss")" >/dev/null
setup=$work/inno/pano-tools-setup.exe
tools_folder="$prefix/drive_c/Program Files (x86)/Quorvel Systems/Pano Tools"
# Runs Setup or the uninstaller silently, logging to WORK/NAME.log; prints
# its exit status.
inno_run() {  # NAME PROGRAM
  local status=0
  run "$wine32" "$2" /VERYSILENT /SUPPRESSMSGBOXES "/LOG=$(windows_path "$work/$1.log")" ||
    status=$?
  settle
  echo "$status"
}

# What panoinfo says of the prefix: the answers the hosts must give. Its
# exit status is 7 when a query answers "No Win.ini entry found".
ask_panoinfo() {  # NAME STATUS
  local on_linux=0 on_win32=0 on_win64=0
  "$linux/src/panoinfo" --json --all >"$work/$1-linux.json" || on_linux=$?
  (cd "$work" && run "$wine32" "$root/build/mingw-i686/src/panoinfo.exe" --json --all) \
    >"$work/$1-i686.json" || on_win32=$?
  (cd "$work" && run "$wine64" "$root/build/mingw-x86_64/src/panoinfo.exe" --json --all) \
    >"$work/$1-x86_64.json" || on_win64=$?
  if [ "$on_linux $on_win32 $on_win64" != "$2 $2 $2" ]; then
    echo "FAIL: $1: panoinfo exited $on_linux, $on_win32, $on_win64, not $2"
    failed=1
  fi
}

echo "--- Inno Setup, nothing installed"
ask_panoinfo none 7
status=$(inno_run inno-setup-none "$setup")
[ "$status" -eq 1 ] || { echo "FAIL: Setup exited with $status without Pano, not 1"; failed=1; }
check "$work/inno-setup-none.log" 8-bit "$work/none-linux.json" \
  --names TQGetPanoFileVersion2 TQGetPanoInstallPath --paste
[ ! -e "$tools_folder" ] || { echo "FAIL: Setup installed where Pano is missing"; failed=1; }

echo "--- install"
(cd "$work" && run "$wine32" ./quorvel-8.1.exe /S)
ask_panoinfo installed 0

echo "--- Windows C host"
for arch in i686 x86_64; do
  case $arch in i686) loader=$wine32 ;; x86_64) loader=$wine64 ;; esac
  # Run from another folder: the DLL is found beside the program, not here.
  host="$work/windows-host Кворвел $arch/windows_host.exe"
  (cd "$work" && run "$loader" "$host" "${queries[@]}") >"$work/windows-$arch.txt" || failed=1
  check "$work/windows-$arch.txt" 8-bit "$work/installed-$arch.json" --paste
done

echo "--- Python host"
LD_LIBRARY_PATH=$work/lib python3 -W error examples/python_host.py "${queries[@]}" \
  >"$work/python.txt" || failed=1
check "$work/python.txt" 8-bit "$work/installed-linux.json" --paste

echo "--- C# host"
LD_LIBRARY_PATH=$work/lib mono "$work/csharp/PanoHost.exe" "${queries[@]}" >"$work/csharp.txt" ||
  failed=1
check "$work/csharp.txt" 8-bit "$work/installed-linux.json" --paste

echo "--- Inno Setup, Pano installed"
status=$(inno_run inno-setup "$setup")
[ "$status" -eq 0 ] || { echo "FAIL: Setup exited with $status"; failed=1; }
# Pascal Script turns the DLL's ANSI text into Unicode; the log is UTF-8.
check "$work/inno-setup.log" 8-bit "$work/installed-linux.json" \
  --names TQGetPanoFileVersion2 TQGetPanoInstallPath --paste
[ -f "$tools_folder/GetPanoVersionInfo.dll" ] || { echo "FAIL: Setup installed no DLL"; failed=1; }
status=$(inno_run inno-uninstall "$tools_folder/unins000.exe")
[ "$status" -eq 0 ] || { echo "FAIL: the uninstaller exited with $status"; failed=1; }
check "$work/inno-uninstall.log" 8-bit "$work/installed-linux.json" --names TQGetPanoFileVersion2
[ ! -e "$tools_folder" ] || { echo "FAIL: the uninstaller left $tools_folder"; failed=1; }

[ $failed -eq 0 ] && echo "hosts: every host answered as panoinfo does"
exit $failed
