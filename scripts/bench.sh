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
pids=()
trap 'rm -rf "$scratch"; kill "${pids[@]}" 2>/dev/null || true' EXIT

source scripts/bench-common.sh
source scripts/x-display.sh
start_display "$scratch" || { echo "Xvfb did not start" >&2; exit 1; }

# One start: prints "<ms to first paint> <max RSS in KiB>".
measure() {
  local program=$1 home="$scratch/home-$RANDOM"
  mkdir -p "$home"
  local launch
  launch=$(date +%s%N)
  env -i PATH="$PATH" HOME="$home" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb \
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

compare_startup measure "$editor" "$bare" "$runs" "editor (tolvane95-edit-bench)" \
  "bare Qt window, same widgets" ""
