# Shared by scripts/bench.sh and scripts/bench-windows.sh (sourced, not run): the side-by-side
# comparison of the editor's start-up and memory with a bare window. Both run it on one private
# display (scripts/x-display.sh) for every start.

median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

# compare_startup MEASURE EDITOR BARE RUNS EDITOR_LABEL BARE_LABEL WHERE [GOAL]
# MEASURE PROGRAM prints "<ms to first paint> <max RSS in KiB>" for one start. One start of each
# first, unmeasured, so both find the fonts and libraries in the page cache; then RUNS of each,
# alternating; then the medians and the ratios, against GOAL (default 1.15).
compare_startup() {
  local measure=$1 editor=$2 bare=$3 runs=$4 editor_label=$5 bare_label=$6 where=$7
  local goal=${8:-1.15}
  local results
  results=$(mktemp -d)
  "$measure" "$editor" >/dev/null
  "$measure" "$bare" >/dev/null
  : >"$results/editor" && : >"$results/bare"
  for _ in $(seq "$runs"); do
    "$measure" "$editor" >>"$results/editor"
    "$measure" "$bare" >>"$results/bare"
  done
  local editor_ms bare_ms editor_kib bare_kib
  editor_ms=$(cut -d' ' -f1 "$results/editor" | median)
  bare_ms=$(cut -d' ' -f1 "$results/bare" | median)
  editor_kib=$(cut -d' ' -f2 "$results/editor" | median)
  bare_kib=$(cut -d' ' -f2 "$results/bare" | median)
  rm -rf "$results"
  echo "== start-up and memory${where:+ $where}, median of $runs runs each, alternating (Xvfb)"
  printf '%-34s %12s %14s\n' "" "to first paint" "max RSS"
  printf '%-34s %10.1f ms %10.0f KiB\n' "$editor_label" "$editor_ms" "$editor_kib"
  printf '%-34s %10.1f ms %10.0f KiB\n' "$bare_label" "$bare_ms" "$bare_kib"
  awk -v a="$editor_ms" -v b="$bare_ms" -v c="$editor_kib" -v d="$bare_kib" -v g="$goal" \
    'BEGIN {printf "ratio editor / bare: start-up %.3f, memory %.3f (goal: both <= %s)\n", a/b, c/d, g}'
}
