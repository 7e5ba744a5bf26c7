#!/usr/bin/env bash
# The window as a screen reader sees it: the editor runs under Xvfb and openbox with Qt's AT-SPI
# bridge on, in a D-Bus session of its own, and atspi_check.py walks its tree over the real
# accessibility bus. Skips (77) when the tools are missing or the accessibility bus cannot start.
# Usage: atspi_test.sh EDITOR SAMPLES_DIR
set -euo pipefail
editor=$1
samples=$2
here=$(cd "$(dirname "$0")" && pwd)
# Debian's pyatspi is installed for the system's Python, whatever python3 comes first on PATH.
python=/usr/bin/python3

for tool in Xvfb openbox xdotool dbus-run-session dbus-send; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "skipped: at-spi2-core is not installed"; exit 77; }
"$python" -c 'import pyatspi' 2>/dev/null || { echo "skipped: python3-pyatspi is not installed"; exit 77; }

# Inside the private session bus: the display, the bus check, the editor, the walk.
if [ -z "${ATSPI_TEST_INSIDE:-}" ]; then
  export ATSPI_TEST_INSIDE=1
  exec dbus-run-session -- bash "$0" "$editor" "$samples"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

source "$here/../../../scripts/x-display.sh"
start_display "$work" openbox || { echo "skipped: Xvfb did not start"; exit 77; }

# The accessibility bus is started on demand by the session bus; without it nothing can listen.
if ! dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
  >"$work/bus" 2>&1; then
  echo "skipped: the AT-SPI bus did not start: $(cat "$work/bus")"
  exit 77
fi

mkdir -p "$work/home/runtime" "$work/game"
chmod 700 "$work/home/runtime"
cp "$samples/Flag01" "$work/game/Flag01"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=C XDG_CONFIG_HOME="$work/home/config" \
  XDG_RUNTIME_DIR="$work/home/runtime" WINEPREFIX="$work/home/wine" \
  "$editor" "$work/game/Flag01" &
pids+=($!)

timeout 120 "$python" "$here/atspi_check.py" "$work/game/Flag01"
