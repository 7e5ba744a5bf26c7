#!/usr/bin/env bash
# Builds the "bench" preset (Release), runs the Google Benchmark programs, then measures side by
# side the editor's start-up (launch to the first paint of its window) and memory (max RSS)
# against the bare Qt window with the same widgets, N runs each, alternating, under Xvfb.
# Prints the medians and the ratios; absolute times vary between machines, the ratios matter.
# Usage: scripts/bench.sh [runs]   (default 21)
#   BENCH_BUILD_DIR  build folder (default build/bench, the preset's own)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-21}
build=${BENCH_BUILD_DIR:-build/bench}

bash scripts/setup.sh
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)"

echo "== command benchmarks (Google Benchmark)"
BENCH_DISK_DIR="$build" "$build/bench/editor_bench" --benchmark_min_time=0.2

# The editor with the first-paint probe linked in; the shipped tolvane95-edit has no such hook.
editor="$build/bench/tolvane95-edit-bench"
bare="$build/bench/bare_window"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true' EXIT

# One X server for every run; a display number nobody else uses.
display=""
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

# One start: prints "<ms to first paint> <max RSS in KiB>".
measure() {
  local program=$1 home="$scratch/home-$RANDOM"
  mkdir -p "$home"
  local launch
  launch=$(date +%s%N)
  env -i PATH="$PATH" HOME="$home" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
    XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" WINEPREFIX="$home/wine" \
    LANG=C.UTF-8 TOLVANE_EXIT_AFTER_SHOW=1 TOLVANE_LAUNCH_NS="$launch" \
    /usr/bin/time -f 'rss_kib %M' -o "$home/time" "$program" >"$home/out" 2>"$home/err" || true
  local shown rss
  shown=$(sed -n 's/^shown_ms //p' "$home/out")
  rss=$(sed -n 's/^rss_kib //p' "$home/time")
  if [ -z "$shown" ] || [ -z "$rss" ]; then
    echo "no measurement from $program:" >&2
    cat "$home/err" >&2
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
echo "== start-up and memory, median of $runs runs each, alternating (Xvfb)"
printf '%-30s %12s %14s\n' "" "to first paint" "max RSS"
printf '%-30s %10.1f ms %10.0f KiB\n' "editor (tolvane95-edit-bench)" "$editor_ms" "$editor_kib"
printf '%-30s %10.1f ms %10.0f KiB\n' "bare Qt window, same widgets" "$bare_ms" "$bare_kib"
awk -v a="$editor_ms" -v b="$bare_ms" -v c="$editor_kib" -v d="$bare_kib" \
  'BEGIN {printf "ratio editor / bare: start-up %.3f, memory %.3f (goal: both <= 1.15)\n", a/b, c/d}'
