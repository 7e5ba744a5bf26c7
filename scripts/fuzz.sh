#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz"), writes their seed corpora with the project's own
# generator and runs each target for a bounded time. Exits non-zero if any target found a fault;
# the input that shows it is left in <build>/fuzz-artifacts/.
# Usage: scripts/fuzz.sh [seconds-per-target]   (default 15)
#   FUZZ_BUILD_DIR  build folder (default build/fuzz, the preset's own)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-15}
build=${FUZZ_BUILD_DIR:-build/fuzz}

bash scripts/setup.sh
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)"

seeds="$build/corpus-seeds"
work="$build/corpus"
artifacts="$build/fuzz-artifacts"
rm -rf "$seeds"
mkdir -p "$work" "$artifacts"
"$build/fuzz/make_corpus" "$seeds"

# The targets' scratch files, on tmpfs when there is one; gone when this script ends.
scratch_base=/dev/shm
[ -w "$scratch_base" ] || scratch_base=${TMPDIR:-/tmp}
export TOLVANE_FUZZ_SCRATCH
TOLVANE_FUZZ_SCRATCH=$(mktemp -d -p "$scratch_base" tolvane-fuzz-XXXXXX)
trap 'rm -rf "$TOLVANE_FUZZ_SCRATCH"' EXIT

# A save is at least 8177 bytes; the save model takes its fields alone; the texts stay small.
declare -A max_len=([save_model_fuzzer]=256 [open_save_fuzzer]=20000 [clamp_text_fuzzer]=256
                    [registry_store_fuzzer]=4096 [wine_registry_fuzzer]=4096)
failed=()
total=0
for target in save_model_fuzzer open_save_fuzzer clamp_text_fuzzer registry_store_fuzzer \
  wine_registry_fuzzer; do
  mkdir -p "$work/$target"
  log="$build/$target.log"
  status=0
  "$build/fuzz/$target" "$work/$target" "$seeds/$target" \
    -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$target-" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  runs=${runs:-0}
  total=$((total + runs))
  if [ "$status" -eq 0 ]; then
    printf '%-24s %10s inputs in %ss (%s a second), no fault\n' "$target" "$runs" "$seconds" \
      "$((runs / seconds))"
  else
    printf '%-24s %10s inputs, FAULT (exit %s); log: %s\n' "$target" "$runs" "$status" "$log"
    grep -E 'ERROR: |invariant broken|runtime error|Test unit written' "$log" | head -n 5 || true
    failed+=("$target")
  fi
done
echo "total: $total inputs"
if [ ${#failed[@]} -ne 0 ]; then
  echo "faults found by: ${failed[*]}" >&2
  exit 1
fi
