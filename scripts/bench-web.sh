#!/usr/bin/env bash
# Builds the browser edition (preset "web") and measures it in headless Chromium: navigation to
# the first paint against a bare page with the same window and no program, alternating; File >
# 開く and Save As; the site's transfer size (bench/web/bench_web.py).
# Usage: scripts/bench-web.sh [runs]   (default 21)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh web
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)" --target site
exec /usr/bin/python3 bench/web/bench_web.py "${1:-21}"
