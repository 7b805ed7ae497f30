#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# An installer's install, end to end, for users of three locales: C.UTF-8
# (Wine's ANSI code page 1252), ru_RU.UTF-8 (1251) and ja_JP.UTF-8 (932).
# For each, makensis builds an installer (tests/installer/quorvel.nsi) of
# the three test programs that installer_payload writes for that locale,
# into a folder named in the locale's script, with the install section
# written by WriteINIStr into C:\windows\win.ini; it runs silently in a
# fresh 64-bit Wine prefix. Then every query is asked through the Linux
# panoinfo (the same locale variables, WINEPREFIX set) and through
# panoinfo.exe and the DLL of both widths under Wine, and compared with what
# the programs hold; then the uninstaller runs, and every query must give
# the fixed text with the cause --explain names; the NSIS upgrade check
# (tests/installer/upgrade_check.sh) runs with Pano installed and after the
# uninstall. The locales run side by
# side, each in its own prefix; the two the machine may lack are compiled
# into a private LOCPATH. Uses the DLLs and panoinfo.exe of build/mingw-i686
# and build/mingw-x86_64 (50-windows.sh), built here when missing or stale.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY WININI LANGUAGE LC_CTYPE LC_MESSAGES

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
x86_64-w64-mingw32-g++ -O1 -static -o "$work/win_ini_probe.exe" tests/installer/win_ini_probe.cpp
# Never the machine's own locales: compiled here, read through LOCPATH.
mkdir "$work/locales"
for locale in ru_RU ja_JP; do
  localedef -i "$locale" -f UTF-8 "$work/locales/$locale.UTF-8"
done
wine32=/usr/lib/wine/wine
wine64=/usr/lib/wine/wine64
# A hang must not eat the CI budget.
run() { timeout --kill-after=10 300 "$@"; }
settle() { /usr/lib/wine/wineserver -w; }
check() { python3 tests/installer/check_answers.py "$@"; }

# Every query, as --json, through the Linux panoinfo and each panoinfo.exe,
# in the folder `here`, each of which must exit with STATUS: 0 when every
# query found its entry, 7 when one answered "No Win.ini entry found".
ask_all() {
  local name=$1 status=$2
  shift 2
  local linux_status=0 win32_status=0 win64_status=0
  "$linux/src/panoinfo" --json --all "$@" >"$here/$name-linux.json" || linux_status=$?
  (cd "$here" && run "$wine32" "$root/build/mingw-i686/src/panoinfo.exe" --json --all "$@" \
    >"$here/$name-win32.json") || win32_status=$?
  (cd "$here" && run "$wine64" "$root/build/mingw-x86_64/src/panoinfo.exe" --json --all "$@" \
    >"$here/$name-win64.json") || win64_status=$?
  if [ "$linux_status $win32_status $win64_status" != "$status $status $status" ]; then
    echo "FAIL: $name: panoinfo exited $linux_status, $win32_status, $win64_status, not $status"
    return 1
  fi
}

# The install, the queries, the uninstall and the queries again for a user
# of LOCALE, with the payload written for TEXTS, in the prefix PREFIX.
# CODEC names the ANSI code page Wine gives that locale, as Python does.
install_as() {
  local locale=$1 texts=$2 codec=$3
  export WINEPREFIX=$4 LANG=$1 LC_ALL=$1
  [ "$texts" = C ] || export LOCPATH=$work/locales
  here=$work/$texts
  local failed=0
  mkdir "$here"
  "$linux/tests/installer/installer_payload" "$here/payload" "$texts"
  makensis -V2 -INPUTCHARSET UTF8 -DPAYLOAD="$here/payload" -DOUT="$here/quorvel-8.1.exe" \
    tests/installer/quorvel.nsi
  run "$wine64" wineboot.exe --init >/dev/null 2>&1 || true
  settle
  # Installers may open windows: Wine's null display driver draws nowhere.
  run "$wine64" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
  settle

  echo "--- install"
  (cd "$here" && run "$wine32" ./quorvel-8.1.exe /S)
  settle
  local folder
  folder="$WINEPREFIX/drive_c/Program Files (x86)/$(sed -n 's/^.*!define FOLDER "\(.*\)"\r$/\1/p' \
    "$here/payload/texts.nsh" | tr '\\' /)"
  for program in Pano.exe quorvel.exe fg.exe uninstall.exe; do
    [ -f "$folder/$program" ] || { echo "FAIL: the installer left no $program"; failed=1; }
  done
  local expected=$here/payload/expected.tsv
  check win-ini "$WINEPREFIX/drive_c/windows/win.ini" "$expected" "$codec" || failed=1
  run "$wine64" "$work/win_ini_probe.exe" | tr -d '\r' >"$here/probe.txt"
  ask_all installed 0 || failed=1
  check installed "$expected" "$codec" "$here/probe.txt" "$here/installed-linux.json" \
    "$here/installed-win32.json" "$here/installed-win64.json" || failed=1
  echo "Linux answers from Win.ini:"
  python3 -c '
import json, sys
for q in json.load(open(sys.argv[1]))["queries"]:
    if q["name"] in ("TQGetPanoInstallPath", "TQGetPanoSpecialBuild"):
        print("  " + q["name"] + ": " + q["result"] + ("  (hex " + q["result_hex"] + ")" if "result_hex" in q else ""))
' "$here/installed-linux.json"

  # The NSIS upgrade check (examples/nsis) asks the DLL what is installed,
  # before the uninstall and after it.
  echo "--- upgrade check, Pano installed"
  bash tests/installer/upgrade_check.sh installed "$here" || failed=1

  echo "--- uninstall"
  # The uninstaller copies itself to the temporary folder and runs from
  # there; the wineserver ends once it has.
  run "$wine32" "$folder/uninstall.exe" /S
  settle
  [ ! -e "$folder" ] || { echo "FAIL: the uninstaller left $folder"; failed=1; }
  echo "win.ini after the uninstall:"
  tr -d '\r' <"$WINEPREFIX/drive_c/windows/win.ini" | sed 's/^/  /'
  # Deleting each key leaves the section's bare header: the key is missing.
  local cause=key-missing
  if ! grep -q '^\[Quorvel Install\]' "$WINEPREFIX/drive_c/windows/win.ini"; then
    echo "FAIL: the uninstaller removed the section's header too"; failed=1
    cause=section-missing
  fi
  ask_all removed 7 --explain || failed=1
  check removed "$cause" "$here/removed-linux.json" "$here/removed-win32.json" \
    "$here/removed-win64.json" || failed=1
  echo "--- upgrade check, nothing installed"
  bash tests/installer/upgrade_check.sh removed "$here" || failed=1
  return $failed
}

# The users, side by side; each one's log is shown whole once all are done.
users=("C.UTF-8 C cp1252" "ru_RU.UTF-8 ru_RU cp1251" "ja_JP.UTF-8 ja_JP cp932")
pids=()
for user in "${users[@]}"; do
  read -r locale texts codec <<<"$user"
  new_wine_prefix "installer-$texts"
  (install_as "$locale" "$texts" "$codec" "$prefix") >"$work/$texts.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!users[@]}"; do
  read -r locale texts codec <<<"${users[$i]}"
  status=0
  wait "${pids[$i]}" || status=$?
  echo "=== $locale"
  cat "$work/$texts.log"
  if [ $status -eq 0 ]; then
    echo "installer, $locale: every answer as the programs and Win.ini hold them"
  else
    failed=1
  fi
done
exit $failed
