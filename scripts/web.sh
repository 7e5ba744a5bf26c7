#!/usr/bin/env bash
# Installs what is missing, builds the browser edition (preset "web") and serves its site on the
# loopback address, as any static web server would.
# Usage: scripts/web.sh [port]   (default 8095: http://127.0.0.1:8095/)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh web
cmake --preset web
cmake --build --preset web -j "$(nproc)" --target site
exec /usr/bin/python3 scripts/serve_site.py "${1:-8095}" build/web/site
