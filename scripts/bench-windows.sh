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

bash scripts/setup.sh windows
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"

# The editor with the first-paint probe linked in; the shipped tolvane95-edit.exe has no such hook.
editor="$build/src/win32/tolvane95-edit-bench.exe"
bare="$build/bench/win32/bare_window.exe"
scratch=$(mktemp -d)
export WINEPREFIX="$PWD/$build/bench-prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

display=""
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the Wine prefix $WINEPREFIX (once; takes a while)"
  "$wine" wineboot -i >/dev/null 2>&1 || true
  "$wineserver" -w
fi
# One server for every run, started before the first: neither program pays for it.
"$wineserver" -p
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

median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

# One start of each first, unmeasured, so both find the fonts and libraries in the page cache.
measure "$editor" >/dev/null
measure "$bare" >/dev/null
: >"$scratch/editor" && : >"$scratch/bare"
for _ in $(seq "$runs"); do
  measure "$editor" >>"$scratch/editor"
  measure "$bare" >>"$scratch/bare"
done

editor_ms=$(cut -d' ' -f1 "$scratch/editor" | median)
bare_ms=$(cut -d' ' -f1 "$scratch/bare" | median)
editor_kib=$(cut -d' ' -f2 "$scratch/editor" | median)
bare_kib=$(cut -d' ' -f2 "$scratch/bare" | median)
echo "== start-up and memory under Wine, median of $runs runs each, alternating (Xvfb)"
printf '%-34s %12s %14s\n' "" "to first paint" "max RSS"
printf '%-34s %10.1f ms %10.0f KiB\n' "editor (tolvane95-edit-bench.exe)" "$editor_ms" "$editor_kib"
printf '%-34s %10.1f ms %10.0f KiB\n' "bare Win32 window, same controls" "$bare_ms" "$bare_kib"
awk -v a="$editor_ms" -v b="$bare_ms" -v c="$editor_kib" -v d="$bare_kib" \
  'BEGIN {printf "ratio editor / bare: start-up %.3f, memory %.3f (goal: both <= 1.15)\n", a/b, c/d}'

echo "== size of the programs (goal: each under 2 MB)"
for exe in "$build/src/win32/tolvane95-edit.exe" "$build/src/cli/tolvane95-save.exe"; do
  [ -f "$exe" ] || continue
  bytes=$(stat -c %s "$exe")
  awk -v n="$(basename "$exe")" -v b="$bytes" 'BEGIN {printf "%-20s %9d bytes (%.2f MB)\n", n, b, b/1048576}'
done
