#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
# Usage: scripts/test.sh [preset]   (default: "default"; "ci" when CI is set)
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-}
if [ -z "$preset" ]; then
  if [ -n "${CI:-}" ]; then preset=ci; else preset=default; fi
fi

bash scripts/setup.sh
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)"
