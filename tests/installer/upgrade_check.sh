#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The NSIS upgrade check (examples/nsis/upgrade_check.nsi), built with
# makensis and run silently in the Wine prefix WINEPREFIX, which the
# installer stage has just installed into or uninstalled from:
#   upgrade_check.sh installed|removed WORK
# WORK holds installer_payload's payload/ and what the Linux panoinfo
# answered there, installed-linux.json or removed-linux.json, which the
# installers' reports must say; the installers and their reports are made in
# WORK/upgrade-check. Uses the DLLs of build/mingw-i686 and
# build/mingw-x86_64.
#   installed: built with the installed Pano's own version, the check finds
#     that version and folder and quits, changing nothing, as a 32-bit and as
#     a 64-bit installer; built with a newer one, it installs over it, in
#     that folder.
#   removed: it finds no Pano and installs into its default folder.
# Each run must leave nothing in the temporary folder: the DLL it extracted
# there is unloaded before the installer ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
state=$1 work=$2
: "${WINEPREFIX:?the Wine prefix of the installer stage}"
payload=$work/payload
out=$work/upgrade-check
mkdir -p "$out"
win_ini=$WINEPREFIX/drive_c/windows/win.ini
# The script's InstallDir: $PROGRAMFILES32 is "Program Files (x86)" in a 64-bit prefix.
default_folder="$WINEPREFIX/drive_c/Program Files (x86)/Quorvel Systems/Pano"
temp=$(find "$WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -name Temp -type d | head -n 1)

failed=0
fail() { echo "FAIL (upgrade check): $*"; failed=1; }

# What the installed programs answer to the query NAME, as text.
answer_of() {  # NAME
  python3 -c '
import sys
for row in open(sys.argv[1]):
    name, utf8 = row.split("\t")[:2]
    if name == sys.argv[2]:
        print(bytes.fromhex(utf8).decode())
' "$payload/expected.tsv" "$1"
}
installed=$(answer_of TQGetPanoFileVersion2)
newer=$((${installed%%.*} + 1)).0.0.0

# Builds the installer of that version, 32-bit unless NAME ends in 64; its
# report is WORK/upgrade-check/NAME.txt.
build() {  # NAME VERSION
  local target=x86-unicode arch=i686
  if [[ $1 == *64 ]]; then target=amd64-unicode arch=x86_64; fi
  makensis -V2 "-XTarget $target" -DVERSION="$2" \
    -DDLL="$root/build/mingw-$arch/src/GetPanoVersionInfo.dll" \
    -DPANO="$payload/programs/Pano.exe" -DOUT="$out/$1.exe" -DREPORT="$1.txt" \
    "$root/examples/nsis/upgrade_check.nsi" >/dev/null
}

# Runs it; checks its exit status, its report and the temporary folder.
run_check() {  # NAME STATUS ANSWERS DECISION
  local name=$1 status=0 loader=/usr/lib/wine/wine
  local before
  [[ $name == *64 ]] && loader=/usr/lib/wine/wine64
  before=$(ls -A "$temp")
  # The installer ends with its work done, its temporary folder deleted.
  (cd "$out" && timeout --kill-after=10 120 "$loader" "./$name.exe" /S) || status=$?
  [ "$status" -eq "$2" ] || fail "$name exited with $status, not $2"
  python3 "$root/tests/hosts/check_host_output.py" "$out/$name.txt" utf-16 "$3" \
    --names TQGetPanoFileVersion2 TQGetPanoInstallPath --line "decision: $4" || failed=1
  [ "$(ls -A "$temp")" == "$before" ] || fail "$name left files in the temporary folder"
  echo "upgrade check $name: $4"
}

case $state in
  installed)
    build same "$installed"
    build same64 "$installed"
    build newer "$newer"
    cp "$win_ini" "$out/win.ini.before"
    for name in same same64; do
      run_check "$name" 2 "$work/installed-linux.json" "up to date"
      cmp -s "$win_ini" "$out/win.ini.before" || fail "$name changed win.ini"
    done
    run_check newer 0 "$work/installed-linux.json" "upgrade"
    # Installed over the old one: into its folder, written back as it was,
    # not into the default folder.
    cmp -s "$win_ini" "$out/win.ini.before" || fail "the upgrade wrote another folder into win.ini"
    [ ! -e "$default_folder" ] || fail "the upgrade installed into the default folder"
    ;;
  removed)
    build newer "$newer"
    run_check newer 0 "$work/removed-linux.json" "fresh"
    [ -f "$default_folder/Pano.exe" ] || fail "the fresh install put no Pano.exe in its folder"
    ;;
  *) echo "upgrade_check.sh: installed or removed, not $state" >&2; exit 2 ;;
esac
exit $failed
