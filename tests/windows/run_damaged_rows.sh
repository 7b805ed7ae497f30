#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs damaged_host's rows through the DLL, each in a host process of its
# own under Wine's heap checking: a row fails when its host crashes, hangs,
# makes Wine's heap checks complain, or answers otherwise than the row says.
#   run_damaged_rows.sh LOADER HOST DLL SHARD SHARDS [MODE]
# Rows whose index modulo SHARDS is SHARD run here, one after another, in a
# fresh Wine prefix of their own, so shards run side by side. MODE is dll
# (the default) or system (the system's functions alone: nothing is judged
# but the host's survival, which is what the DLL's checks are for).
set -uo pipefail
loader=$1 host=$2 dll=$3 shard=$4 shards=$5 mode=${6:-dll}

export WINEDEBUG=warn+heap
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
export LC_ALL=C.UTF-8
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/gpvi-wine-damaged.XXXXXX")
export WINEPREFIX
holders=()
cleanup() {
  local pid
  for pid in "${holders[@]}"; do kill "$pid" 2>/dev/null; done
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

mapfile -t rows < <(WINEDEBUG=-all timeout 300 "$loader" "$host" list | tr -d '\r')
if [ ${#rows[@]} -eq 0 ]; then
  echo "FAIL: no rows listed"
  exit 1
fi

# The checks must see an overwrite at all: a block written one byte past
# its end must be reported, or a clean run proves nothing.
calibration=$(timeout 60 "$loader" "$host" overrun 1 2>&1)
if ! grep -q 'err:heap' <<<"$calibration" || ! grep -q '^overrun 1: seen' <<<"$calibration"; then
  echo "FAIL: Wine's heap checks do not report an overwrite here"
  exit 1
fi

failed=0
for i in "${!rows[@]}"; do
  [ $((i % shards)) -eq "$shard" ] || continue
  row=${rows[$i]}
  if [ "$row" = FifoIdleWriter ]; then
    # A FIFO held open for writing by a process that never writes: reading
    # it would wait for ever, where the query must answer at once.
    fifo=$WINEPREFIX/drive_c/gpvi/damaged/Pano.exe
    mkdir -p "${fifo%/*}"
    rm -rf "$fifo"
    mkfifo "$fifo"
    (exec 3<>"$fifo"; exec sleep 600) &
    holders+=($!)
  fi
  start=$(date +%s%N)
  if [ "$mode" = dll ]; then
    output=$(timeout --kill-after=5 60 "$loader" "$host" dll "$dll" "$row" 2>&1)
  else
    output=$(timeout --kill-after=5 60 "$loader" "$host" system "$row" 2>&1)
  fi
  rc=$?
  if [ "$row" = FifoIdleWriter ]; then
    # The rows after it write a file where the FIFO is.
    kill "${holders[-1]}" 2>/dev/null
    rm -f "$fifo"
  fi
  milliseconds=$((($(date +%s%N) - start) / 1000000))
  heap=$(grep -E '^[0-9a-f]+:err:heap|^HEAP:' <<<"$output" | head -3)
  answer=$(grep -E "^$row: " <<<"$output" | tr -d '\r')
  verdict=ok
  if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
    verdict="HANG"
  elif grep -q '^CRASH:' <<<"$output" || [ -z "$answer" ]; then
    verdict="CRASH (exit $rc)"
  elif [ -n "$heap" ]; then
    verdict="HEAP"
  elif [ $rc -ne 0 ]; then
    verdict="WRONG"
  fi
  printf '%-40s %-16s %6d ms  %s\n' "$row" "$verdict" "$milliseconds" "${answer#"$row: "}"
  if [ "$verdict" != ok ]; then
    failed=1
    grep -E 'FAIL|heap|HEAP|CRASH' <<<"$output" | head -5 | sed 's/^/    /'
  fi
done
exit $failed
