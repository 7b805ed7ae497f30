# SPDX-License-Identifier: MIT
# Sourced by the test stages that run Windows programs under Wine.
# `new_wine_prefix NAME` sets `prefix` to a fresh, empty prefix folder in the
# temporary folder. When the sourcing script exits, whatever happens, every
# prefix made so has its wineserver stopped and is removed, and so is every
# path the script added to `remove_at_exit`.
wine_prefixes=()
remove_at_exit=()
remove_wine_prefixes() {
  local made
  for made in "${wine_prefixes[@]}"; do
    WINEPREFIX=$made /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$made"
  done
  if [ ${#remove_at_exit[@]} -gt 0 ]; then rm -rf "${remove_at_exit[@]}"; fi
}
trap remove_wine_prefixes EXIT

new_wine_prefix() {
  prefix=$(mktemp -d "${TMPDIR:-/tmp}/gpvi-wine-$1.XXXXXX")
  wine_prefixes+=("$prefix")
}

# `boot_wine_prefix` readies the prefix WINEPREFIX for installers: Wine's
# own files written by wineboot, and the null display driver, which draws
# nowhere, for the windows an installer may open.
boot_wine_prefix() {
  timeout --kill-after=10 300 /usr/lib/wine/wine64 wineboot.exe --init >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w
  timeout --kill-after=10 300 /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Drivers' \
    /v Graphics /d null /f >/dev/null
}
