#!/usr/bin/env bash
# Sets up, builds and runs the analyzer on the simulated RF unit in demo/ (a folder holding the
# shipped BASE.DAT). Options are passed on to dsa98, and relative paths in them mean what they
# mean where run.sh was called. Without any, it opens a window when there is a display, runs in
# this terminal when it is one of at least 80x24 (type the centre and span, keys during the sweep,
# 7 to end), and otherwise plays the demo key script headless and prints the screen it ended on;
# a terminal too small is told so first.
# DSA98_BINARY=PATH runs that binary instead of building build/release/dsa98.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# Builds build/release/dsa98, the program alone (scripts/test.sh builds the tests). The first build
# says so and about how long it takes, a longer one says how long it took; the messages go to
# stderr, the build's own output to a log that is shown when the build fails.
build_program() {
  local log="$root/build/run-build.log" binary="$root/build/release/dsa98" started=$SECONDS
  bash "$root/scripts/setup.sh" release >&2
  mkdir -p "$root/build"
  if [ ! -x "$binary" ]; then
    echo "run.sh: building dsa98 for the first time (build/release): about $(build_time) on" \
      "$(nproc) processors" >&2
  fi
  if ! (cd "$root" && bash scripts/build.sh release dsa98) >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "run.sh: the build failed; all of its output is in $log" >&2
    exit 1
  fi
  [ $((SECONDS - started)) -ge 5 ] && echo "run.sh: built in $((SECONDS - started)) s" >&2
  return 0
}

# The first build takes about 100 processor-seconds of compiling and a link of about 10 s (measured
# on a busy machine: 49 s on 2 processors, 40 s on 6).
build_time() {
  local seconds=$((100 / $(nproc) + 10))
  if [ "$seconds" -lt 90 ]; then
    echo "$(((seconds + 9) / 10 * 10)) seconds"
  else
    echo "$(((seconds + 30) / 60)) minutes"
  fi
}

if [ -n "${DSA98_BINARY:-}" ]; then
  dsa98="$DSA98_BINARY"
else
  build_program
  dsa98="$root/build/release/dsa98"
fi
demo="$root/demo"
mkdir -p "$demo"
[ -f "$demo/BASE.DAT" ] || cp "$root/examples/BASE.DAT" "$demo/BASE.DAT"
if [ $# -gt 0 ]; then
  exec "$dsa98" --workdir "$demo" "$@"
fi

has_display() { [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; }
terminal_size() { echo "$(tput cols 2>/dev/null || echo 0)x$(tput lines 2>/dev/null || echo 0)"; }
has_terminal() {
  [ -t 0 ] && [ -t 1 ] && [ "$(tput cols 2>/dev/null || echo 0)" -ge 80 ] && [ "$(tput lines 2>/dev/null || echo 0)" -ge 24 ]
}
if has_display || has_terminal; then
  # dsa98 itself takes the window when the display can be opened, else the terminal.
  exec "$dsa98" --workdir "$demo"
fi
if [ -t 0 ] && [ -t 1 ]; then
  echo "run.sh: this terminal is $(terminal_size), and dsa98 needs at least 80x24 in a terminal:" \
    "playing the demo key script headless instead (enlarge the terminal to run it there)" >&2
fi
status=0
"$dsa98" --workdir "$demo" --display headless --keys "$root/examples/demo.keys" --sweeps 3 \
  --screenshot "$demo/screen.png" --text-dump "$demo/screen.txt" || status=$?
[ -f "$demo/screen.txt" ] && cat "$demo/screen.txt"
echo "screenshot: $demo/screen.png, exit status $status"
exit $status
