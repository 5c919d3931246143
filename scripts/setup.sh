#!/usr/bin/env bash
# Installs every Debian package that building, playing and testing Ferrow needs,
# on the desktop and in the browser.
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git ccache
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libmpg123-dev
  libassimp-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  # The portable math functions' accuracy test measures them against MPFR.
  libmpfr-dev libgmp-dev
  libpng-dev libsndfile1-dev libmp3lame-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  xvfb xdotool imagemagick libx11-dev libxext-dev
  dpkg-dev lintian appstream desktop-file-utils man-db
  # OpenGL for the window tests under Xvfb: Mesa's software renderer.
  libgl1-mesa-dri libglx-mesa0
  # The best-scores board: HTTP, JSON, its databases, and PostgreSQL for its tests.
  libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpqxx-dev postgresql
  # Run names: Unicode normalisation, categories and grapheme clusters.
  libutf8proc-dev
  # The board's event-driven HTTP layer (Boost.Beast on Boost.Asio, header-only), and
  # nginx with a throwaway certificate for the test of its proxy site.
  libboost-dev nginx openssl curl
)

# The web page's packages in the same install: one update of the package
# lists, and one run of the packages' triggers.
. "$(dirname "$0")/web/packages.sh"
. "$(dirname "$0")/install-packages.sh"
install_missing_packages "${packages[@]}" "${web_packages[@]}"

# The web page's node modules.
bash "$(dirname "$0")/web/setup.sh"
