#!/usr/bin/env bash
# Runs the same headless runs with two builds of dsa98 and compares what each left behind: the
# text dump, the PNG, the port log, the VCD, TEST.PRN, the CSV, stdout, stderr and the status.
#
#   scripts/compare-outputs.sh OLD_BINARY NEW_BINARY [RUN...]
#
# Without RUN names every run is made. Prints one line a run ("same" or what differs) and ends
# with status 1 when any run differs. The folders of the runs stay in $COMPARE_DIR (default a new
# temporary folder) for a closer look; the CSV's line of the time is left out of the comparison.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
old="$(realpath "$1")"
new="$(realpath "$2")"
shift 2
out="${COMPARE_DIR:-$(mktemp -d /tmp/dsa98-compare.XXXXXX)}"
mkdir -p "$out"

# name ; extra options ; key script lines joined by '|' (an empty field is an empty line)
runs=(
  "batch500;--sweeps 3;500|1000|||"
  "seq500;--sweeps 4;500|100|>||"
  "band1;--sweeps 2 --scene $root/examples/scenes/band1.scene;1800|200||"
  "keys;--sweeps 15;500|100|8|2|6|4|U|D|+|-|>|<|1|8|d|u"
  "save;;500|100||7"
  "pause;--sweeps 4;500|100|P|R||"
  "pausequit;;500|100|P|?"
  "restart;--sweeps 6;500|100|9|300|50|0|700|25|"
  "offset150;150 --sweeps 2;500|100||"
  "sweeps1600;--sweeps 2;1000|1600|"
  "zerospan;--sweeps 2;433|0||"
  "badentry;--sweeps 2;abc|-5|500|1e30|500|100|"
  "exhausted;;500"
  "brk;;500|100|{break}"
  "csv;--sweeps 5 --csv sweep.csv;500|100|8|2|"
  "csvseq;--sweeps 4 --csv sweep.csv --average 2;433|50|>||"
  "hostkeys;--sweeps 8 --csv sweep.csv;500|100|{f2}|{f3}|{f4}|{alt+k}|{alt+left}|{f5}|"
  "preset;--sweeps 2 --center 433 --span 50;"
  "nobase;--sweeps 2;NOBASE|500|100|"
)

run_one() {
  local binary="$1" dir="$2" run="$3"
  local extra="${run#*;}"
  local keys="${extra#*;}"
  extra="${extra%%;*}"
  rm -rf "$dir"
  mkdir -p "$dir"
  if [[ "$keys" == NOBASE* ]]; then
    keys="${keys#NOBASE|}"
  else
    cp "$root/examples/BASE.DAT" "$dir/BASE.DAT"
  fi
  if [ -n "$keys" ]; then
    printf '%s\n' "$keys" | tr '|' '\n' >"$dir/keys.txt"
  else
    : >"$dir/keys.txt"
  fi
  local status=0
  # shellcheck disable=SC2086
  (cd "$dir" && timeout 60 "$binary" --display headless --workdir . --keys keys.txt \
     --text-dump dump.txt --screenshot screen.png --port-log port.log --port-vcd port.vcd \
     $extra >stdout.txt 2>stderr.txt) || status=$?
  echo "$status" >"$dir/status"
  if [ -f "$dir/sweep.csv" ]; then sed -i '/^# time /d' "$dir/sweep.csv"; fi
  return 0
}

differs=0
for run in "${runs[@]}"; do
  name="${run%%;*}"
  if [ $# -gt 0 ] && [[ ! " $* " == *" $name "* ]]; then
    continue
  fi
  # Both builds run in the same folder, so that the paths they print are the same.
  rm -rf "$out/$name"
  run_one "$old" "$out/$name/run" "$run" && mv "$out/$name/run" "$out/$name/old"
  run_one "$new" "$out/$name/run" "$run" && mv "$out/$name/run" "$out/$name/new"
  bad=()
  for file in status stdout.txt stderr.txt dump.txt screen.png port.log port.vcd TEST.PRN sweep.csv BASE.DAT; do
    a="$out/$name/old/$file" b="$out/$name/new/$file"
    if [ -e "$a" ] || [ -e "$b" ]; then
      cmp -s "$a" "$b" 2>/dev/null || bad+=("$file")
    fi
  done
  if [ ${#bad[@]} -eq 0 ]; then
    printf '%-12s same (status %s)\n' "$name" "$(cat "$out/$name/new/status")"
  else
    printf '%-12s DIFFERS: %s\n' "$name" "${bad[*]}"
    differs=1
  fi
done
echo "runs in $out"
exit $differs
