#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# panoinfo.exe --explain under Wine: the ways a query ends that Windows'
# own functions decide, each with the cause and the last error the real
# functions leave, in the Wine prefix's own C:\windows\win.ini.
#   explain_under_wine.sh LOADER PANOINFO_EXE FIXTURES_EXE
# LOADER is /usr/lib/wine/wine or /usr/lib/wine/wine64; the prefix is
# $WINEPREFIX when set, else a fresh one removed at the end. Wine's own
# modules stand in for the programs, one with version data, one without;
# FIXTURES_EXE (explain_fixtures.cpp) writes the rest.
set -euo pipefail
loader=$1 panoinfo=$2 fixtures=$3
here=$(cd "$(dirname "$0")" && pwd)
case $loader in
  */wine64) modules=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows ;;
  *) modules=/usr/lib/i386-linux-gnu/wine/i386-windows ;;
esac
with_version=$modules/lz32.dll
without_version=$modules/notepad.exe

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
own_prefix=
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/gpvi-wine-explain.XXXXXX")
  export WINEPREFIX
  own_prefix=$WINEPREFIX
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/gpvi-explain.XXXXXX")
# The prefix may be shared with other tests: its Win.ini is given back.
cleanup() {
  if [ -f "$work/win.ini.saved" ]; then cp "$work/win.ini.saved" "$WINEPREFIX/drive_c/windows/win.ini"; fi
  rm -rf "$work" "$WINEPREFIX/drive_c/Quorvel"
  if [ -n "$own_prefix" ]; then
    WINEPREFIX=$own_prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$own_prefix"
  fi
}
trap cleanup EXIT
timeout 300 "$loader" wineboot.exe --init >/dev/null 2>&1 || true

cp "$panoinfo" "$work/panoinfo.exe"
cp "$(dirname "$panoinfo")/GetPanoVersionInfo.dll" "$work/"
mkdir "$work/fixtures"
cp "$fixtures" "$work/explain_fixtures.exe"
(cd "$work" && timeout 120 "$loader" ./explain_fixtures.exe fixtures)
windows=$WINEPREFIX/drive_c/windows
install=$WINEPREFIX/drive_c/Quorvel
cp "$windows/win.ini" "$work/win.ini.saved" 2>/dev/null || : >"$work/win.ini.saved"

failed=0
# row TITLE QUERY CAUSE ERROR NEAR_MISS: runs the query against what the
# caller set up, and checks the explanation.
row() {
  local title=$1 query=$2 cause=$3 error=$4 near=$5 words=${6:-}
  local out status=0 expected=7
  out=$(cd "$work" && timeout --kill-after=10 120 "$loader" ./panoinfo.exe --json --explain "$query" |
        tr -d '\r') || status=$?
  # Every cause but these leaves the file unread: "No Win.ini entry found", status 7.
  case $cause in ok | fallback | empty) expected=0 ;; esac
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL: $title: panoinfo.exe exited $status, not $expected"; failed=1; return
  fi
  # Words a step must hold, when given: the check that turned the file away.
  if python3 "$here/check_explain.py" "$cause" "$error" "$near" <<<"$out" &&
     { [ -z "$words" ] || grep -qF -- "$words" <<<"$out"; }; then
    echo "ok: $title ($cause, error $error)"
  else
    echo "FAIL: $title"; echo "$out"; failed=1
  fi
}
# The install section naming C:\Quorvel, then further lines.
ini() { printf '[Quorvel Install]\r\nInstallDirectory=C:\\Quorvel\r\n%s' "${1:-}" >"$windows/win.ini"; }
fresh() { rm -rf "$install"; mkdir -p "$install"; }

fresh; ini; cp "$with_version" "$install/Pano.exe"
row "the item found" TQGetPanoFileDescription ok null null
row "the numeric version" TQGetPanoFileVersion2 ok null null
row "the item missing and no PNInfoString" TQGetPanoSpecialBuild empty null null
ini $'PNInfoString=Ask the vendor\r\n'
row "the item missing, Win.ini's PNInfoString given" TQGetPanoSpecialBuild fallback null null

rm -f "$windows/win.ini"
row "no Win.ini" TQGetPanoCompanyName win-ini-missing 2 null
printf '[Other]\r\nInstallDirectory=C:\\Quorvel\r\n' >"$windows/win.ini"
row "no install section" TQGetPanoCompanyName section-missing null null
printf '[Quorvel Install]\r\nPNInfoString=x\r\n' >"$windows/win.ini"
row "no InstallDirectory key" TQGetPanoInstallPath key-missing null null
# What uninstallers that delete each key leave: the bare header. A section
# is there, so the key is what is missing, as on Linux.
printf '[Other]\r\nA=1\r\n[Quorvel Install]\r\n' >"$windows/win.ini"
row "an empty install section" TQGetPanoInstallPath key-missing null null
row "an empty install section, a version query" TQGetPanoCompanyName key-missing null null
printf '[quorvel install]\r\n\r\n[Other]\r\nInstallDirectory=C:\\Quorvel\r\n' >"$windows/win.ini"
row "an empty install section in other letter case" TQGetPanoCompanyName key-missing null null

ini
rm -f "$install/Pano.exe"
row "no Pano.exe" TQGetPanoCompanyName target-not-found 2 null
rm -rf "$install"
row "no install folder" TQGetPanoCompanyName target-not-found 3 null
fresh; mkdir "$install/Pano.exe"
row "Pano.exe a folder" TQGetPanoCompanyName not-a-program 5 null
fresh; echo "not a program" >"$install/Pano.exe"
row "Pano.exe a text file" TQGetPanoCompanyName not-a-program null null
fresh; cp "$without_version" "$install/Pano.exe"
row "an image without a version resource" TQGetPanoCompanyName no-version-resource 1812 null
# Refused by the DLL before the system's functions read past the file (in
# Wine 8 they fault) or query a block by its lying root length.
fresh; cp "$work/fixtures/data-outside.exe" "$install/Pano.exe"
row "a data entry outside the file" TQGetPanoCompanyName bad-version-data 1812 null \
  "data entry names bytes outside the image or the file"
fresh; cp "$work/fixtures/short-block.exe" "$install/Pano.exe"
row "a version block shorter than its header" TQGetPanoCompanyName bad-version-data 1812 null \
  "shorter than a version block's header"
fresh; cp "$work/fixtures/bad-record.exe" "$install/Pano.exe"
row "a fixed record with a wrong signature" TQGetPanoCompanyName bad-version-data null null
fresh; cp "$work/fixtures/near-miss.exe" "$install/Pano.exe"
row "the item in another table than the translation names" TQGetPanoCompanyName empty null 040704b0

exit $failed
