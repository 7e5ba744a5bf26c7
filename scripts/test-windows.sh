#!/usr/bin/env bash
# Cross-builds the Windows programs and runs their tests under Wine, with no display (the window
# tests bring their own): the 32-bit programs (preset "windows32", with the zip and the
# installer handed to users) in a 64-bit prefix and in a 32-bit one (WINEARCH=win32), as players
# keep the game in either; the 64-bit programs (preset "windows") in a 64-bit prefix. Each
# build's tests make and check its zip and installer, and install, use and remove the installer
# in a prefix as wineboot makes it. The prefixes are made under build/<preset> on the first run.
# The Linux command line is built too (preset "nogui"), for the test that the two agree.
# Usage: scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh windows
for preset in windows32 windows; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$(nproc)"
done
# The Linux command line that the Windows one is compared with (tests/windows/agreement_test.py).
cmake --preset nogui
cmake --build --preset nogui -j "$(nproc)" --target tolvane95-save

# Console programs only: Wine must not look for a display, whatever the shell has.
unset DISPLAY WAYLAND_DISPLAY
# Each prefix is made once, before tests start side by side.
build/windows/wine-run.sh --make-prefix
ctest --preset windows -j "$(nproc)"

# cmake/wine.cmake makes wine-run.sh only where Wine runs programs of the build's kind.
if [ -x build/windows32/wine-run.sh ]; then
  build/windows32/wine-run.sh --make-prefix
  ctest --preset windows32 -j "$(nproc)"
  WINE_RUN_ARCH=win32 build/windows32/wine-run.sh --make-prefix
  ctest --preset windows32-in-win32-prefix -j "$(nproc)"
else
  ctest --preset windows32 -j "$(nproc)"
  echo "NOTE: this machine runs no 32-bit programs under Wine (see cmake's warning above): the" \
    "32-bit programs, zip and installer were built and checked, but not run." >&2
fi
