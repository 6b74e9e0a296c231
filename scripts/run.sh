#!/usr/bin/env bash
# Sets up, builds and runs the analyzer on the simulated RF unit in demo/ (a folder holding the
# shipped BASE.DAT). Options are passed on to dsa98. Without any, it runs in this terminal when
# there is one of at least 80x25 (type the centre and span, keys during the sweep, 7 to end), and
# otherwise plays the demo key script headless and prints the screen it ended on.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh release >/dev/null
mkdir -p demo
[ -f demo/BASE.DAT ] || cp examples/BASE.DAT demo/BASE.DAT
if [ $# -gt 0 ]; then
  exec build/release/dsa98 --workdir demo "$@"
fi
if [ -t 0 ] && [ -t 1 ] && [ "$(tput cols 2>/dev/null || echo 0)" -ge 80 ] && [ "$(tput lines 2>/dev/null || echo 0)" -ge 25 ]; then
  exec build/release/dsa98 --workdir demo --display terminal
fi
status=0
build/release/dsa98 --workdir demo --display headless --keys examples/demo.keys --sweeps 3 \
  --screenshot demo/screen.png --text-dump demo/screen.txt || status=$?
[ -f demo/screen.txt ] && cat demo/screen.txt
echo "screenshot: demo/screen.png, exit status $status"
exit $status
