#!/usr/bin/env bash
# Builds the Debian package (the package preset) and checks it as a user gets it: its name and
# control fields, lintian, then its files unpacked into a scratch root (dpkg -x) and used from
# there: the installed dsa98 --version, a headless run with the installed examples, the desktop
# entry's command, man -l of the installed page, mandoc -T lint and desktop-file-validate.
#
#   packaging/check-package.sh       (CI runs it; the package stays in build/package/)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh package
if [ "${CI:-}" = "true" ] || [ ! -f build/package/build.ninja ]; then
  cmake --preset package >/dev/null
fi
cmake --build --preset package -j "$(nproc)"
rm -f build/package/dsa98_*.deb
cpack --preset package >/dev/null

failures=0
check() {  # check WHAT COMMAND...: runs the command, says "ok" or "FAILED" with WHAT
  local what="$1"
  shift
  if "$@"; then
    echo "ok       $what"
  else
    echo "FAILED   $what"
    failures=$((failures + 1))
  fi
}

version="$(sed -n 's/^project(dsa98 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
deb="build/package/dsa98_${version}_$(dpkg --print-architecture).deb"
check "the package is $deb" test -f "$deb"
[ -f "$deb" ] || { echo "check-package.sh: no package" >&2; exit 1; }
field() { dpkg-deb --field "$deb" "$1"; }
shlibs() {
  local depends
  depends="$(field Depends)"
  [[ "$depends" == *libc6* && "$depends" == *libpng16-16* && "$depends" == *libstdc++6* ]]
}
check "Depends from dpkg-shlibdeps: $(field Depends)" shlibs
check "Section $(field Section)" test "$(field Section)" = electronics
check "Description: $(field Description | head -1)" test "$(field Description | wc -l)" -gt 3

echo "== lintian"
check "lintian: no error" lintian --allow-root --display-info --pedantic --fail-on error "$deb"

scratch="$(mktemp -d /tmp/dsa98-package.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"
dpkg -x "$deb" "$root"
dsa98="$root/usr/bin/dsa98"
examples="$root/usr/share/dsa98/examples"

echo "== the installed files"
check "dsa98 --version: $("$dsa98" --version)" test "$("$dsa98" --version)" = "dsa98 $version"
mkdir "$scratch/work"
cp "$examples/BASE.DAT" "$scratch/work/"
headless() {
  (cd "$scratch/work" && "$dsa98" --display headless --keys "$examples/demo.keys" --sweeps 3 \
     --scene "$examples/scenes/demo.scene" --text-dump screen.txt --screenshot screen.png) &&
    grep -q "Zspan= 500" "$scratch/work/screen.txt" && test -s "$scratch/work/screen.png"
}
check "a headless run with the installed examples (demo.keys, demo.scene, BASE.DAT)" headless

desktop="$root/usr/share/applications/dsa98.desktop"
check "desktop-file-validate" desktop-file-validate "$desktop"
command="$(sed -n 's/^Exec=//p' "$desktop")"
from_menu() {
  mkdir -p "$scratch/home"
  HOME="$scratch/home" "$root$command" --display headless --keys "$examples/demo.keys" --sweeps 1 \
    --text-dump screen.txt &&
    cmp -s "$examples/BASE.DAT" "$scratch/home/dsa98/BASE.DAT" && test -s "$scratch/home/dsa98/screen.txt"
}
check "the desktop entry's command $command, headless: runs in ~/dsa98 with the shipped BASE.DAT" from_menu

page="$root/usr/share/man/man1/dsa98.1.gz"
manual() {
  local shown warnings
  shown="$(MANWIDTH=80 man --warnings -l "$page" 2>"$scratch/man.err")"
  warnings="$(cat "$scratch/man.err")"
  [ -z "$warnings" ] || { echo "$warnings"; return 1; }
  grep -q "^OPTIONS" <<<"$shown" && grep -q -- "--status-pin" <<<"$shown"
}
check "man -l of the installed page, without a warning" manual
# -W warning: mandoc's style notes are its own conventions (NetBSD's, where .Os names a version)
# and the manuals this machine happens to have (udev(7)); warnings and errors fail.
check "mandoc -T lint -W warning" mandoc -T lint -W warning "$page"
check "the udev rule in /usr/lib/udev/rules.d" test -f "$root/usr/lib/udev/rules.d/60-dsa98-parport.rules"

if [ "$failures" -gt 0 ]; then
  echo "check-package.sh: $failures checks failed" >&2
  exit 1
fi
echo "check-package.sh: $deb passed every check"
