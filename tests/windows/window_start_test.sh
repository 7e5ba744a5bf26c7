#!/usr/bin/env bash
# The editor as Windows starts it, under Wine on a display: its one top-level window carries
# exactly the form's caption, and a second start while it runs ends at once with exit code 0.
# Run by wine-window-run.sh, which sets DISPLAY, WINEPREFIX and WINE.
# Usage: window_start_test.sh EDITOR_EXE
set -euo pipefail
editor=$1
caption='Tolvane for Windows95　エディタ'
command -v xdotool >/dev/null || { echo "skipped: xdotool is not installed"; exit 77; }

"$WINE" "$editor" &
first=$!
trap 'kill $first 2>/dev/null || true' EXIT

window=
for _ in $(seq 600); do
  window=$(xdotool search --onlyvisible --name 'Tolvane' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no window appeared"; exit 1; }
title=$(xprop -id "$window" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
[ "$title" = "$caption" ] || { echo "title: '$title', expected '$caption'"; exit 1; }
echo "title: $title"

# A second start sees the first one's lock: no window of its own, exit code 0, and soon.
status=0
timeout 60 "$WINE" "$editor" || status=$?
[ "$status" -eq 0 ] || { echo "second start ended with $status"; exit 1; }
count=$(xdotool search --onlyvisible --name 'Tolvane' | wc -l)
[ "$count" -eq 1 ] || { echo "$count windows after the second start"; exit 1; }
kill -0 "$first" || { echo "the first editor ended"; exit 1; }
echo "second start: exit 0, still one window"
