#!/usr/bin/env bash
# Sets up, builds and runs every test in the release and the asan presets, and the tests of the
# programs that start threads in the tsan preset. Every preset runs even when one before it
# failed; the script fails when a build or a test of any failed.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${CI:-}" = "true" ]; then
  export DSA98_WERROR=ON
fi

# ctest's output without its line per test: the failures with their output, and the totals.
summary() {
  sed -E '/^ *(Start|[0-9]+\/[0-9]+ Test) /d'
}

# Builds and tests one preset; the status is the build's when that failed, else ctest's. Called
# as the condition of an `if`, where `set -e` does not act, so every step's status is returned.
run_preset() {
  local preset="$1"
  if [ "${CI:-}" = "true" ] && [ -f "build/$preset/CMakeCache.txt" ]; then
    cmake --preset "$preset" >/dev/null || return
  fi
  bash scripts/build.sh "$preset" || return
  ctest --preset "$preset" -j "$(nproc)" --timeout 600 2>&1 | tee "build/$preset/ctest.log" | summary
}

failed=()
for preset in release asan tsan; do
  echo "== $preset"
  if ! run_preset "$preset"; then
    failed+=("$preset")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: failed in ${failed[*]}" >&2
  exit 1
fi
echo "test.sh: release, asan and tsan passed"
