#!/usr/bin/env bash
# Cross-builds the Windows programs (preset "windows", mingw-w64) and runs their tests under Wine,
# in a private prefix under build/windows made on the first run; no display is needed. The Linux
# command line is built too (preset "nogui"), for the test that the two agree.
# Usage: scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh windows
cmake --preset windows
cmake --build --preset windows -j "$(nproc)"
# The Linux command line that the Windows one is compared with (tests/windows/agreement_test.py).
cmake --preset nogui
cmake --build --preset nogui -j "$(nproc)" --target tolvane95-save

# Console programs only: Wine must not look for a display, whatever the shell has.
unset DISPLAY WAYLAND_DISPLAY
prefix="$PWD/build/windows/wine-prefix"
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# The prefix is made once, before tests start side by side; a half-made one is made anew.
if [ ! -f "$prefix/system.reg" ]; then
  rm -rf "$prefix"
  echo "Making the Wine prefix $prefix (once; takes a while)"
  build/windows/wine-run.sh wineboot -i >/dev/null 2>&1 || true
  WINEPREFIX="$prefix" "$wineserver" -w
  [ -f "$prefix/system.reg" ] || { echo "wineboot could not make $prefix" >&2; exit 1; }
fi
ctest --preset windows -j "$(nproc)"
