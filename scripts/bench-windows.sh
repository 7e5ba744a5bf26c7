#!/usr/bin/env bash
# Cross-builds the Windows programs, 32-bit (preset "windows32", the ones handed to users) and
# 64-bit (preset "windows"), and measures under Wine and Xvfb, side by side, the Windows editor's
# start-up (launch to the first paint of its window) and memory (max RSS of the Wine process)
# against the bare Win32 window with the same controls, N runs each, alternating, in one prefix
# per build with one Wine server kept running: at 100 % (96 DPI) and at 200 % (192 DPI). Then the
# size of each .exe. Prints the medians and the ratios; absolute times vary between machines,
# the ratios matter. A build whose programs Wine cannot run here (cmake says why) is only sized.
# Usage: scripts/bench-windows.sh [runs]   (default 15)
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

runs=${1:-15}
presets=(windows32 windows)

bash scripts/setup.sh windows >/dev/null
for preset in "${presets[@]}"; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
done

scratch=$(mktemp -d)
export WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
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
# As large as the largest window at 200 %.
XVFB_SCREEN=1600x1200x24 start_display "$scratch" || { echo "Xvfb did not start" >&2; exit 1; }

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

for preset in "${presets[@]}"; do
  build=build/$preset
  # The build's own Wine program, as its tests run them (cmake/wine.cmake).
  if [ ! -x "$build/wine-run.sh" ]; then
    echo "== $preset: Wine runs no programs of this build here; sizes only"
    continue
  fi
  wine=$("$build/wine-run.sh" --wine)
  export WINEPREFIX="$PWD/$build/bench-prefix"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the Wine prefix $WINEPREFIX (once; takes a while)"
    "$wine" wineboot -i >/dev/null 2>&1 || true
    "$wineserver" -w
  fi
  for dpi in 96 192; do
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
      >/dev/null 2>&1
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w
    # One server for every run, started before the first: neither program pays for it.
    "$wineserver" -p || true # 2: one runs already
    "$wine" cmd /c exit >/dev/null 2>&1 || true
    compare_startup measure "$build/src/views/win32/tolvane95-edit-bench.exe" \
      "$build/bench/win32/bare_window.exe" "$runs" "editor (tolvane95-edit-bench.exe)" \
      "bare Win32 window, same controls" "under Wine, $preset, $dpi DPI" 1.10
  done
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w
done

echo "== size of the programs (goal: each under 2 MB)"
for preset in "${presets[@]}"; do
  for exe in build/$preset/src/views/win32/tolvane95-edit.exe build/$preset/src/views/cli/tolvane95-save.exe; do
    [ -f "$exe" ] || continue
    bytes=$(stat -c %s "$exe")
    awk -v n="$preset/$(basename "$exe")" -v b="$bytes" \
      'BEGIN {printf "%-30s %9d bytes (%.2f MB)\n", n, b, b/1048576}'
  done
done
