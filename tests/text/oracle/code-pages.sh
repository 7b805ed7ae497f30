#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures under Wine, in a private prefix, how Windows chooses the ANSI code
# page from the Unix locale and how it converts each code page the Linux
# library decodes, then uses the measurement:
#   tests/text/oracle/code-pages.sh measure DIR   keeps it in DIR
#   tests/text/oracle/code-pages.sh generate      writes the library's tables
#                                                 from a fresh one
#   tests/text/oracle/code-pages.sh check [BUILD] holds the library (the text
#       tests of BUILD, build/debug by default, built here with the asan
#       preset when BUILD is not given) to a fresh one, answer by answer, and
#       the committed tables to what it generates
# The measurement, in DIR:
#   conversions.txt  code_page_probe.exe's answers (its header says the lines)
#   names.txt        every Windows locale name Wine knows, with its LCID
#   locales.txt      "<ACP> <TAB> <source> <TAB> <variables, tab-separated>":
#                    one line for each Windows name and each locale of Debian's
#                    list (source "name", "debian", set as LC_ALL alone) and
#                    each case of locale_cases.txt ("case")
#   locales/         the private LOCPATH of those cases
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
mode=${1:-}
case $mode in
  measure) out=${2:?usage: code-pages.sh measure DIR} ;;
  generate | check) ;;
  *) echo "usage: code-pages.sh measure DIR | generate | check [BUILD_DIR]" >&2; exit 2 ;;
esac

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
source "$root/scripts/wine-prefixes.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/gpvi-code-pages.XXXXXX")
remove_at_exit+=("$work")
[ "$mode" = measure ] || out=$work/measurement
mkdir -p "$out"
out=$(cd "$out" && pwd)

measure() {
  local probe
  for probe in acp_probe code_page_probe; do
    x86_64-w64-mingw32-g++ -O2 -static -o "$work/$probe.exe" "$here/$probe.cpp"
  done

  # The locales the cases find installed, compiled as Debian's locale-gen
  # names them (the codeset in lower case without punctuation), and nothing
  # else: LOCPATH replaces the machine's own locales.
  rm -rf "$out/locales"
  mkdir -p "$out/locales"
  local locale_entry
  for locale_entry in ru_RU:UTF-8:ru_RU.utf8 ru_RU:KOI8-R:ru_RU.koi8r ja_JP:UTF-8:ja_JP.utf8 \
      ja_JP:EUC-JP:ja_JP.eucjp ko_KR:UTF-8:ko_KR.utf8 sr_RS@latin:UTF-8:sr_RS.utf8@latin \
      de_DE:UTF-8:de_DE.utf8; do
    IFS=: read -r source charset name <<<"$locale_entry"
    localedef -i "$source" -f "$charset" "$out/locales/$name" 2>/dev/null ||
      [ -e "$out/locales/$name/LC_CTYPE" ]  # localedef warns about some sources
  done

  new_wine_prefix code-pages
  export WINEPREFIX=$prefix
  env -i HOME="$HOME" PATH="$PATH" WINEPREFIX="$prefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES="$WINEDLLOVERRIDES" /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
  /usr/lib/wine/wine64 "$work/code_page_probe.exe" | tr -d '\r' >"$out/conversions.txt"
  /usr/lib/wine/wine64 "$work/acp_probe.exe" names | tr -d '\r' >"$out/names.txt"

  # The cases, one a line: source, then the variables, tab-separated.
  {
    awk '{print "name\tLC_ALL=" $1}' "$out/names.txt"
    # Debian's list, each name reduced to language[_COUNTRY][@modifier].
    sed -e 's/[[:space:]].*//' -e 's/\.[^@]*//' /usr/share/i18n/SUPPORTED | sort -u |
      awk '{print "debian\tLC_ALL=" $1}'
    grep -v -e '^#' -e '^$' "$here/locale_cases.txt" | sed "s|{LOCPATH}|$out/locales|g" |
      awk '{print "case\t" $0}'
  } >"$work/cases.txt"

  # Each case is a Wine process of its own, started with only these variables
  # and the ones Wine needs; many side by side in the one prefix.
  # A process that Wine fails to start (now and then, when many start at
  # once) is started again.
  run_case() {
    local fields assignments acp="" attempt
    IFS=$'\t' read -r -a fields <<<"$1"
    assignments=("${fields[@]:1}")
    for attempt in 1 2 3; do
      acp=$(env -i HOME="$HOME" PATH="$PATH" WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all \
        WINEDLLOVERRIDES="$WINEDLLOVERRIDES" "${assignments[@]}" \
        /usr/lib/wine/wine64 "$ACP_PROBE" 2>/dev/null | tr -d '\r' | cut -d' ' -f1) || true
      [ -n "$acp" ] && break
    done
    printf '%s\t%s\n' "${acp:-?}" "$1"
  }
  export -f run_case
  export ACP_PROBE=$work/acp_probe.exe
  xargs -P "${GPVI_JOBS:-6}" -d '\n' -I{} bash -c 'run_case "$1"' _ {} <"$work/cases.txt" |
    LC_ALL=C sort -t$'\t' -k2,2 -k3 >"$out/locales.txt"
  if grep -q '^?' "$out/locales.txt"; then
    echo "code-pages.sh: the probe gave no answer for:" >&2
    grep '^?' "$out/locales.txt" >&2
    return 1
  fi
  echo "measured: $(grep -c '^mb' "$out/conversions.txt") decodings," \
    "$(grep -c '^wc' "$out/conversions.txt") encodings, $(wc -l <"$out/locales.txt") locales"
}

measure
case $mode in
  measure) ;;
  generate)
    python3 "$here/generate_tables.py" "$out" "$root/src/platform/text" ;;
  check)
    build=${2:-}
    if [ -z "$build" ]; then
      build=$root/build/debug
      (cd "$root" && cmake --preset asan >/dev/null &&
        cmake --build --preset asan --target text_tests -j"${GPVI_JOBS:-6}" >/dev/null)
    fi
    failed=0
    GPVI_CODE_PAGE_MEASUREMENT=$out "$build/tests/text/text_tests" \
      --gtest_filter='CodePageOracle.*' || failed=1
    mkdir -p "$work/generated"
    python3 "$here/generate_tables.py" "$out" "$work/generated"
    for file in "$work/generated"/*; do
      if ! cmp -s "$file" "$root/src/platform/text/$(basename "$file")"; then
        echo "src/platform/text/$(basename "$file") differs from the fresh measurement:" \
          "run tests/text/oracle/code-pages.sh generate" >&2
        failed=1
      fi
    done
    exit $failed ;;
esac
