#!/usr/bin/env bash
# An installer's install, end to end: makensis builds an installer
# (tests/installer/quorvel.nsi) of the three test programs that
# installer_payload writes, into a folder whose name is not ASCII, with the
# install section written by WriteINIStr into C:\windows\win.ini; it runs
# silently in a fresh 64-bit Wine prefix. Then every query is asked through
# the Linux panoinfo (WINEPREFIX set) and through panoinfo.exe and the DLL of
# both widths under Wine, and compared with what the programs hold; then the
# uninstaller runs, and every query must give the fixed text with the cause
# --explain names. Uses the DLLs and panoinfo.exe of build/mingw-i686 and
# build/mingw-x86_64 (50-windows.sh), built here when missing or stale.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes the ANSI code page from the locale: C.UTF-8 gives en-US and
# 1252, which the Windows answers are compared in.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY WININI

source scripts/wine-prefixes.sh

# The Linux panoinfo and library, plain, and the payload writer.
linux=build/installer-linux
cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGPVI_SANITIZE= \
  -DGPVI_BUILD_BENCH=OFF >/dev/null
cmake --build "$linux" -j6 --target panoinfo GetPanoVersionInfo installer_payload >/dev/null

# After 50-windows.sh this only finds both up to date.
for arch in i686 x86_64; do
  build=build/mingw-$arch
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-$arch.cmake" >/dev/null
  fi
  cmake --build "$build" -j6 --target panoinfo GetPanoVersionInfo >/dev/null
done

work=$(mktemp -d "${TMPDIR:-/tmp}/gpvi-installer.XXXXXX")
remove_at_exit+=("$work")
"$linux/tests/installer/installer_payload" "$work/payload"
makensis -V2 -INPUTCHARSET UTF8 -DPAYLOAD="$work/payload" -DOUT="$work/quorvel-8.1.exe" \
  tests/installer/quorvel.nsi
x86_64-w64-mingw32-g++ -O1 -static -o "$work/win_ini_probe.exe" tests/installer/win_ini_probe.cpp

new_wine_prefix installer
export WINEPREFIX=$prefix
wine32=/usr/lib/wine/wine
wine64=/usr/lib/wine/wine64
# A hang must not eat the CI budget.
run() { timeout --kill-after=10 300 "$@"; }
settle() { /usr/lib/wine/wineserver -w; }
run "$wine64" wineboot.exe --init >/dev/null 2>&1 || true
settle
# Installers may open windows: Wine's null display driver draws nowhere.
run "$wine64" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
settle

failed=0
check() { python3 tests/installer/check_answers.py "$@" || failed=1; }
# Every query, as --json, through the Linux panoinfo and each panoinfo.exe,
# each of which must exit with STATUS: 0 when every query found its entry,
# 7 when one answered "No Win.ini entry found".
ask_all() {
  local name=$1 status=$2
  shift 2
  local linux_status=0 win32_status=0 win64_status=0
  "$linux/src/panoinfo" --json --all "$@" >"$work/$name-linux.json" || linux_status=$?
  (cd "$work" && run "$wine32" "$root/build/mingw-i686/src/panoinfo.exe" --json --all "$@" \
    >"$work/$name-win32.json") || win32_status=$?
  (cd "$work" && run "$wine64" "$root/build/mingw-x86_64/src/panoinfo.exe" --json --all "$@" \
    >"$work/$name-win64.json") || win64_status=$?
  if [ "$linux_status $win32_status $win64_status" != "$status $status $status" ]; then
    echo "FAIL: $name: panoinfo exited $linux_status, $win32_status, $win64_status, not $status"
    failed=1
  fi
}

echo "--- install"
(cd "$work" && run "$wine32" ./quorvel-8.1.exe /S)
settle
folder="$prefix/drive_c/Program Files (x86)/Quorvel Systems/Größe"
for program in Pano.exe quorvel.exe fg.exe uninstall.exe; do
  [ -f "$folder/$program" ] || { echo "FAIL: the installer left no $program"; failed=1; }
done
check win-ini "$prefix/drive_c/windows/win.ini" "$work/payload/expected.tsv"
run "$wine64" "$work/win_ini_probe.exe" | tr -d '\r' >"$work/probe.txt"
ask_all installed 0
check installed "$work/payload/expected.tsv" "$work/probe.txt" "$work/installed-linux.json" \
  "$work/installed-win32.json" "$work/installed-win64.json"
echo "Linux answers from Win.ini:"
python3 -c '
import json, sys
for q in json.load(open(sys.argv[1]))["queries"]:
    if q["name"] in ("TQGetPanoInstallPath", "TQGetPanoSpecialBuild"):
        print("  " + q["name"] + ": " + q["result"] + ("  (hex " + q["result_hex"] + ")" if "result_hex" in q else ""))
' "$work/installed-linux.json"

# The NSIS upgrade check (examples/nsis) asks the DLL what is installed,
# before the uninstall and after it.
echo "--- upgrade check, Pano installed"
bash tests/installer/upgrade_check.sh installed "$work" || failed=1

echo "--- uninstall"
# The uninstaller copies itself to the temporary folder and runs from there;
# the wineserver ends once it has.
run "$wine32" "$folder/uninstall.exe" /S
settle
[ ! -e "$folder" ] || { echo "FAIL: the uninstaller left $folder"; failed=1; }
echo "win.ini after the uninstall:"
tr -d '\r' <"$prefix/drive_c/windows/win.ini" | sed 's/^/  /'
# Deleting each key leaves the section's bare header: the key is missing.
if grep -q '^\[Quorvel Install\]' "$prefix/drive_c/windows/win.ini"; then
  cause=key-missing
else
  echo "FAIL: the uninstaller removed the section's header too"; failed=1
  cause=section-missing
fi
ask_all removed 7 --explain
check removed "$cause" "$work/removed-linux.json" "$work/removed-win32.json" \
  "$work/removed-win64.json"
echo "--- upgrade check, nothing installed"
bash tests/installer/upgrade_check.sh removed "$work" || failed=1

[ $failed -eq 0 ] && echo "installer: every answer as the programs and Win.ini hold them"
exit $failed
