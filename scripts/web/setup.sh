#!/usr/bin/env bash
# Installs what building the web page needs beyond the desktop build:
# Debian's emscripten and the headers the libraries' build takes from Debian.
# With --browser also Debian's chromium, for the browser test.
set -euo pipefail

packages=(emscripten libutfcpp-dev dpkg-dev python3)
[ "${1:-}" = "--browser" ] && packages+=(chromium)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
