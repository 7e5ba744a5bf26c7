#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to open the window on (DISPLAY is not set); the sample save through the command line instead:"
  exec ./build/default/src/views/cli/tolvane95-save show samples/Flag01
fi
exec ./build/default/src/views/qt/tolvane95-edit "$@"
