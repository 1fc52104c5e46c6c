#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need,
# and only those that are not installed yet. Run as root or through sudo.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev libgl-dev
  # tests and benchmarks
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
  # real-window and sound tests
  xvfb openbox xdotool x11-utils x11-xserver-utils imagemagick
  pulseaudio pulseaudio-utils sox python3 desktop-file-utils
  # screen-reader test on a real AT-SPI bus (tests/e2e/test_accessibility.sh)
  dbus at-spi2-core python3-pyatspi
  # fonts are embedded; these only remake resources
  espeak-ng fonts-liberation2 fonts-wine
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
