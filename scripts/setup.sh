#!/usr/bin/env bash
# Installs every Debian package that building, playing and testing Ferrow needs,
# on the desktop and in the browser.
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libmpg123-dev
  libassimp-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev libsndfile1-dev libmp3lame-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  xvfb xdotool imagemagick libx11-dev
  dpkg-dev lintian appstream desktop-file-utils man-db
  # OpenGL for the window tests under Xvfb: Mesa's software renderer.
  libgl1-mesa-dri libglx-mesa0
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends "${missing[@]}" >/dev/null
fi

# The web page's build and its browser test.
bash "$(dirname "$0")/web/setup.sh"
