#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Windows program under Wine, headless and quiet.
#   run_under_wine.sh LOADER PROGRAM [ARG...]
# LOADER is /usr/lib/wine/wine for 32-bit programs, /usr/lib/wine/wine64 for
# 64-bit ones. The prefix is $WINEPREFIX when set (50-windows.sh makes one
# per run); otherwise a fresh one in a temporary folder, removed at the end
# with its wineserver stopped.
set -euo pipefail
loader=$1
shift

export WINEDEBUG=-all
# No Mono or Gecko install prompts in a new prefix; a test adds its own
# overrides in GPVI_WINE_OVERRIDES (such as version=n,b).
export WINEDLLOVERRIDES="mscoree,mshtml=${GPVI_WINE_OVERRIDES:+;$GPVI_WINE_OVERRIDES}"
unset DISPLAY WAYLAND_DISPLAY
# Wine takes the ANSI code page from the locale; C.UTF-8 (always present)
# gives en-US and 1252, which the Windows-only expectations assume. A test
# of another code page names its locale in GPVI_WINE_LOCALE (and LOCPATH
# where the machine lacks it).
# (Given to Wine alone: this shell would warn of a locale it lacks.)
locale=${GPVI_WINE_LOCALE:-C.UTF-8}

if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/gpvi-wine.XXXXXX")
  export WINEPREFIX
  cleanup() {
    WINEPREFIX=$WINEPREFIX /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
  }
  trap cleanup EXIT
fi

# A new prefix is set up by Wine's own programs, which must see no test
# override (with version.dll disabled they fail): set it up first.
if [ -n "${GPVI_WINE_OVERRIDES:-}" ] && [ ! -f "$WINEPREFIX/system.reg" ]; then
  WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=$locale timeout 300 "$loader" wineboot.exe --init \
    >/dev/null 2>&1 || true
  WINEPREFIX=$WINEPREFIX /usr/lib/wine/wineserver -w 2>/dev/null || true
fi

# A hang must not eat the CI budget.
LC_ALL=$locale timeout --kill-after=10 300 "$loader" "$@"
