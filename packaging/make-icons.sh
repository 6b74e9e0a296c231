#!/usr/bin/env bash
# Makes the desktop icons in packaging/icons/ from a screenshot of a real headless run: a square of
# the plot box with two carriers of a scene of its own, scaled to the hicolor sizes. The icons are
# committed; run this again only to change them. Needs ImageMagick (apt-get install imagemagick).
#
#   packaging/make-icons.sh [DSA98_BINARY]     (default build/release/dsa98)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dsa98="$(realpath "${1:-$root/build/release/dsa98}")"
command -v convert >/dev/null || { echo "make-icons.sh: needs ImageMagick's convert" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cp "$root/examples/BASE.DAT" "$work/"
cat >"$work/icon.scene" <<'SCENE'
seed 3
noise -78 1.2
carrier  96.0 -20
carrier 104.5 -45
SCENE
# Centre 100 MHz, span 25 MHz: the carriers stand at x 250 and 420 of the 640 x 400 screen.
printf '100\n25\n\n' >"$work/icon.keys"
(cd "$work" && "$dsa98" --display headless --keys icon.keys --sweeps 1 --scene icon.scene \
   --screenshot screen.png >/dev/null)

# 320 x 320 of the plot box (80, 50)-(580, 370), from x 175.
for size in 16 32 48 64 128 256; do
  mkdir -p "$root/packaging/icons/${size}x${size}"
  convert "$work/screen.png" -crop 320x320+175+50 +repage -resize "${size}x${size}" -strip \
    "PNG24:$root/packaging/icons/${size}x${size}/dsa98.png"
done
echo "make-icons.sh: icons in packaging/icons/"
