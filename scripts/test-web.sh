#!/usr/bin/env bash
# Builds the browser edition (preset "web") and runs its tests: the widgets' and code page tests
# under Node, and the page in headless Chromium, whose files are compared with those of the Linux
# command line (built here too, preset "nogui").
# Usage: scripts/test-web.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh web
cmake --preset nogui
cmake --build --preset nogui -j "$(nproc)" --target tolvane95-save
cmake --preset web -DTOLVANE95_SAVE="$PWD/build/nogui/src/views/cli/tolvane95-save"
cmake --build --preset web -j "$(nproc)"
ctest --preset web -j "$(nproc)"
