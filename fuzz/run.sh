#!/usr/bin/env bash
# Builds the fuzz preset and runs each fuzz target over its committed corpus for a bounded time:
#   fuzz/run.sh [SECONDS]      (default 20 seconds a target)
# As many targets run at a time as there are processors (FUZZ_JOBS=N for another number).
# Fails when a target finds anything (a crash, a sanitizer report, a violated invariant, a leak,
# a hang of 10 s, an input that takes more than 2 GB); the input that did it is kept in
# build/fuzz/findings/TARGET/.
# The committed corpus fuzz/corpus/NAME/ (NAME is the target without "_fuzz") is only read: the
# inputs a run adds go to build/fuzz/corpus-work/TARGET/, made anew each run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz/run.sh: SECONDS must be a whole number above 0, not '$seconds'" >&2
  exit 2
fi
jobs="${FUZZ_JOBS:-$(nproc)}"
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz/run.sh: FUZZ_JOBS must be a whole number above 0, not '$jobs'" >&2
  exit 2
fi

bash scripts/build.sh fuzz

# Runs one target; its status is the fuzzer's (0: nothing found).
run_target() {
  local name="$1"
  local binary="build/fuzz/fuzz/$name"
  local corpus="fuzz/corpus/${name%_fuzz}"
  local work="build/fuzz/corpus-work/$name"
  local findings="build/fuzz/findings/$name"
  local log="build/fuzz/$name.log"
  if [ ! -x "$binary" ]; then
    echo "fuzz/run.sh: $binary was not built (is it in fuzz/CMakeLists.txt?)" >&2
    return 1
  fi
  if [ ! -d "$corpus" ]; then
    echo "fuzz/run.sh: $name has no corpus $corpus" >&2
    return 1
  fi
  rm -rf "$work" && mkdir -p "$work" "$findings" || return
  echo "== $name: $seconds s over $corpus"
  if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/" \
      -print_final_stats=1 "$work" "$corpus" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz/run.sh: $name found something; the input is in $findings/, the whole log in $log" >&2
    return 1
  fi
  grep -E '^(Done|stat::number_of_executed_units)' "$log" || true
}

# Each target runs in the background with its report and its status in files of its own; at most
# $jobs run at a time.
names=()
for source in fuzz/*_fuzz.cpp; do
  name="$(basename "$source" .cpp)"
  names+=("$name")
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  rm -f "build/fuzz/$name.status"
  ( status=0; run_target "$name" >"build/fuzz/$name.report" 2>&1 || status=$?; echo "$status" >"build/fuzz/$name.status" ) &
done
wait

failed=()
for name in "${names[@]}"; do
  cat "build/fuzz/$name.report"
  if [ "$(cat "build/fuzz/$name.status" 2>/dev/null)" != "0" ]; then
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz/run.sh: findings or failures in ${failed[*]}" >&2
  exit 1
fi
echo "fuzz/run.sh: every target ran $seconds s without a finding"
