#!/usr/bin/env bash
# Sets up, builds and runs the analyzer on the simulated RF unit in demo/ (a folder holding the
# shipped BASE.DAT). Options are passed on to dsa98; without any it runs the demo key script.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh release >/dev/null
mkdir -p demo
[ -f demo/BASE.DAT ] || cp examples/BASE.DAT demo/BASE.DAT
if [ $# -eq 0 ]; then
  set -- --display headless --keys examples/demo.keys --sweeps 3 --screenshot demo/screen.png --text-dump demo/screen.txt
  build/release/dsa98 --workdir demo "$@" && status=0 || status=$?
  [ -f demo/screen.txt ] && cat demo/screen.txt
  echo "screenshot: demo/screen.png, exit status $status"
  exit $status
fi
exec build/release/dsa98 --workdir demo "$@"
