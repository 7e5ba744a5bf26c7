#!/usr/bin/env bash
# The window as a real X session sees it: with a window manager drawing a frame and a title,
# the outer size (frame included) is the size mode's, a resize from outside is undone, and the
# window offers no maximize: it asks for none, the window manager allows none, and the user's
# ways to maximize (the frame's button, a double click on the title) leave it as it is.
# Usage: window_system_test.sh EDITOR
set -euo pipefail
editor=$1

for tool in Xvfb openbox xwininfo xprop xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/../../../scripts/x-display.sh"
start_display "$work" openbox || { echo "Xvfb did not start"; exit 1; }

# Prints the outer size of the editor's window: its client size plus the frame's extents.
outer_size() {
  local window=$1 width height extents left right top bottom
  width=$(xwininfo -id "$window" | sed -n 's/^ *Width: //p')
  height=$(xwininfo -id "$window" | sed -n 's/^ *Height: //p')
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p')
  IFS=', ' read -r left right top bottom <<<"${extents:-0, 0, 0, 0}"
  echo "$((width + left + right))x$((height + top + bottom))"
}

# The window's own request: Motif hints with neither the maximize function (0x10) nor the
# maximize button (0x40). Then the window manager's answer and the user's attempts.
check_no_maximize() {
  local window=$1 expected=$2 what=$3 hints flags functions decorations x y width height
  hints=$(xprop -id "$window" _MOTIF_WM_HINTS | sed -n 's/.*= //p')
  IFS=', ' read -r flags functions decorations _ <<<"$hints"
  if (( (flags & 1) && (functions & 0x11) != 0 )) || (( (flags & 2) && (decorations & 0x41) != 0 )); then
    echo "$what: the window asks for maximize (Motif hints $hints)"; exit 1
  fi
  if xprop -id "$window" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE; then
    echo "$what: the window manager allows maximize"; exit 1
  fi
  # Openbox draws its title buttons whatever a window allows (the maximize one then does
  # nothing); click where it is in Debian's default theme, then double-click the title.
  x=$(xwininfo -id "$window" | sed -n 's/^ *Absolute upper-left X: *//p')
  y=$(xwininfo -id "$window" | sed -n 's/^ *Absolute upper-left Y: *//p')
  width=$(xwininfo -id "$window" | sed -n 's/^ *Width: //p')
  xdotool mousemove $((x + width - 26)) $((y - 10)) click 1
  sleep 0.5
  xdotool mousemove $((x + width / 3)) $((y - 10)) click --repeat 2 --delay 80 1
  sleep 1
  if xprop -id "$window" _NET_WM_STATE | grep -q MAXIMIZED; then
    echo "$what: the window was maximized"; exit 1
  fi
  size=$(outer_size "$window")
  [ "$size" = "$expected" ] || { echo "$what: after maximize attempts $size, expected $expected"; exit 1; }
  echo "$what: no maximize offered or taken, outer size $size"
}

# Starts the editor with its own settings (FontSize given in hex, or none) and checks sizes.
check_mode() {
  local fontSize=$1 expected=$2 home="$work/home-$1" window size
  mkdir -p "$home/config/tolvane95-edit" "$home/runtime"
  chmod 700 "$home/runtime"
  if [ "$fontSize" != none ]; then
    printf 'TOLVANE95-EDIT REGISTRY 1\nkey Software\\Pelmora\\TOLVANE95_EDIT\nval FontSize 4 %s\nval Folder 1 00\n' \
      "$fontSize" >"$home/config/tolvane95-edit/registry"
  fi
  XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" WINEPREFIX="$home/wine" \
    "$editor" &
  local pid=$!
  pids+=("$pid")
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tolvane for' | head -n 1)
  sleep 1  # let the frame arrive and the window settle on its size

  size=$(outer_size "$window")
  [ "$size" = "$expected" ] || { echo "FontSize $fontSize: outer size $size, expected $expected"; exit 1; }
  xdotool windowsize "$window" 300 250
  sleep 1
  size=$(outer_size "$window")
  [ "$size" = "$expected" ] || { echo "FontSize $fontSize: after a resize $size, expected $expected"; exit 1; }
  echo "FontSize $fontSize: outer size $size, kept after a resize"

  check_no_maximize "$window" "$expected" "FontSize $fontSize"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

check_mode none 400x400      # first start: Small Font
check_mode 00000000 490x500  # Large Font
check_mode 01000000 400x400  # Small Font
