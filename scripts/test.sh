#!/usr/bin/env bash
# Sets up, builds and runs every test, in the release and the asan presets.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${CI:-}" = "true" ] && export DSA98_WERROR=ON

status=0
for preset in release asan; do
  echo "== $preset"
  if [ "${CI:-}" = "true" ] && [ -f "build/$preset/CMakeCache.txt" ]; then
    cmake --preset "$preset" >/dev/null
  fi
  bash scripts/build.sh "$preset"
  ctest --preset "$preset" -j "$(nproc)" --timeout 600 2>&1 | tee "build/$preset/ctest.log" | grep -E -v '^ *(Start|[0-9]+/[0-9]+ Test) ' || true
  if ! grep -q '100% tests passed' "build/$preset/ctest.log"; then
    status=1
  fi
done
exit $status
