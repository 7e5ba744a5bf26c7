#!/usr/bin/env bash
# Cross-builds the Windows programs (preset "windows") and measures under Wine and Xvfb, side by
# side, the Windows editor's start-up (launch to the first paint of its window) and memory (max
# RSS of the Wine process) against the bare Win32 window with the same controls, N runs each,
# alternating, in one prefix with one Wine server kept running. Then the size of each .exe.
# Prints the medians and the ratios; absolute times vary between machines, the ratios matter.
# Usage: scripts/bench-windows.sh [runs]   (default 15)
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

runs=${1:-15}
build=build/windows

bash scripts/setup.sh windows >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"

# The editor with the first-paint probe linked in; the shipped tolvane95-edit.exe has no such hook.
editor="$build/src/views/win32/tolvane95-edit-bench.exe"
bare="$build/bench/win32/bare_window.exe"
scratch=$(mktemp -d)
export WINEPREFIX="$PWD/$build/bench-prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
pids=()
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  kill "${pids[@]}" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

source scripts/bench-common.sh
source scripts/x-display.sh
start_display "$scratch" || { echo "Xvfb did not start" >&2; exit 1; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the Wine prefix $WINEPREFIX (once; takes a while)"
  "$wine" wineboot -i >/dev/null 2>&1 || true
  "$wineserver" -w
fi
# One server for every run, started before the first: neither program pays for it.
"$wineserver" -p || true  # 2: one runs already
"$wine" cmd /c exit >/dev/null 2>&1 || true

# One start: prints "<ms to first paint> <max RSS in KiB>".
measure() {
  local program=$1 out="$scratch/probe" launch
  rm -f "$out"
  launch=$(date +%s%N)
  TOLVANE_EXIT_AFTER_SHOW=1 TOLVANE_PROBE_OUT="$(winepath -w "$out" 2>/dev/null || echo "$out")" \
    TOLVANE_LAUNCH_NS="$launch" \
    /usr/bin/time -f 'rss_kib %M' -o "$scratch/time" "$wine" "$program" >/dev/null 2>&1 || true
  local shown rss
  shown=$(tr -d '\r' <"$out" 2>/dev/null | sed -n 's/^shown_ms //p' || true)
  rss=$(sed -n 's/^rss_kib //p' "$scratch/time")
  if [ -z "$shown" ] || [ -z "$rss" ]; then
    echo "no measurement from $program" >&2
    exit 1
  fi
  echo "$shown $rss"
}

compare_startup measure "$editor" "$bare" "$runs" "editor (tolvane95-edit-bench.exe)" \
  "bare Win32 window, same controls" "under Wine"

echo "== size of the programs (goal: each under 2 MB)"
for exe in "$build/src/views/win32/tolvane95-edit.exe" "$build/src/views/cli/tolvane95-save.exe"; do
  [ -f "$exe" ] || continue
  bytes=$(stat -c %s "$exe")
  awk -v n="$(basename "$exe")" -v b="$bytes" 'BEGIN {printf "%-20s %9d bytes (%.2f MB)\n", n, b, b/1048576}'
done
