#!/usr/bin/env bash
# Configures and builds one preset (default: release), all of it or the targets named:
# scripts/build.sh [PRESET [TARGET...]]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
targets=()
if [ $# -gt 1 ]; then
  targets=(--target "${@:2}")
fi
bash scripts/setup.sh "$preset"
if [ ! -f "build/$preset/build.ninja" ]; then
  cmake --preset "$preset" >/dev/null
fi
cmake --build --preset "$preset" -j "$(nproc)" "${targets[@]}"
