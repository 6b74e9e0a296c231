#!/usr/bin/env bash
# Sets up, builds and runs the analyzer on the simulated RF unit in demo/ (a folder holding the
# shipped BASE.DAT). Options are passed on to dsa98, and relative paths in them mean what they
# mean where run.sh was called. Without any, it opens a window when there is a display, runs in
# this terminal when it is one of at least 80x25 (type the centre and span, keys during the sweep,
# 7 to end), and otherwise plays the demo key script headless and prints the screen it ended on.
# DSA98_BINARY=PATH runs that binary instead of building build/release/dsa98.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ -n "${DSA98_BINARY:-}" ]; then
  dsa98="$DSA98_BINARY"
else
  (cd "$root" && bash scripts/build.sh release >/dev/null)
  dsa98="$root/build/release/dsa98"
fi
demo="$root/demo"
mkdir -p "$demo"
[ -f "$demo/BASE.DAT" ] || cp "$root/examples/BASE.DAT" "$demo/BASE.DAT"
if [ $# -gt 0 ]; then
  exec "$dsa98" --workdir "$demo" "$@"
fi

has_display() { [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; }
has_terminal() {
  [ -t 0 ] && [ -t 1 ] && [ "$(tput cols 2>/dev/null || echo 0)" -ge 80 ] && [ "$(tput lines 2>/dev/null || echo 0)" -ge 25 ]
}
if has_display || has_terminal; then
  # dsa98 itself takes the window when the display can be opened, else the terminal.
  exec "$dsa98" --workdir "$demo"
fi
status=0
"$dsa98" --workdir "$demo" --display headless --keys "$root/examples/demo.keys" --sweeps 3 \
  --screenshot "$demo/screen.png" --text-dump "$demo/screen.txt" || status=$?
[ -f "$demo/screen.txt" ] && cat "$demo/screen.txt"
echo "screenshot: $demo/screen.png, exit status $status"
exit $status
