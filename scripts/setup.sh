#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing: scripts/setup.sh [PRESET]
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev libpng-dev libcli11-dev unifont libsdl2-dev libx11-dev xvfb xdotool xauth openbox tmux python3
  libsixel-dev libncurses-dev zlib1g-dev)
# The network servers: Asio and Beast (header-only), JSON, TLS and the frames' compression.
packages+=(libboost-dev nlohmann-json3-dev libssl-dev)
# The SCPI tests drive the server from PyVISA; the remote seat's tests drive a real browser.
packages+=(python3-pyvisa python3-pyvisa-py chromium chromium-driver python3-selenium openssl)
# The fuzz preset builds with clang 14 and its libFuzzer and sanitizer runtimes.
if [ "${1:-}" = "fuzz" ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi
# The package preset: CPack's dependency list (dpkg-shlibdeps, file) and the package's checks.
if [ "${1:-}" = "package" ]; then
  packages+=(dpkg-dev file lintian mandoc man-db desktop-file-utils)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
