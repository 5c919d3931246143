#!/usr/bin/env bash
# Builds the game as a web page into build-web/page/ (index.html, index.js,
# index.wasm and index.data with the game's files): the libraries (cached
# outside the clone), the game's files from the desktop build's generator,
# then the game itself with emscripten.
set -euo pipefail
cd "$(dirname "$0")/../.."

build="${BUILD:-build}"
build_web="${BUILD_WEB:-build-web}"
jobs="${JOBS:-$(nproc)}"
# Debian's emscripten finds its node modules here.
export NODE_PATH=/usr/share/nodejs
[ -x /usr/bin/python3 ] && export EMSDK_PYTHON=/usr/bin/python3

bash scripts/web/setup.sh
# The libraries' build adds and removes a deb-src entry to learn the source
# packages' versions, and keeps its result in a folder of the system's.
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo env "NODE_PATH=$NODE_PATH" "EMSDK_PYTHON=${EMSDK_PYTHON:-}" \
  "JOBS=$jobs" "FERROW_WEB_CACHE=${FERROW_WEB_CACHE:-/var/cache/ferrow-web}")
prefix="$("${as_root[@]}" bash scripts/web/build-libs.sh | tail -n1)"

# The images, models, sounds and music come from the desktop build's
# generator, the page's icons are the desktop's, and the still of the game
# behind the page's first prompt is the desktop's screenshot (a frame of a
# stored run, played back headless by the game).
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target ferrow_assets ferrow_icons ferrow_screenshot

emcmake cmake -S shell/web -B "$build_web" -DCMAKE_BUILD_TYPE=Release \
  -DFERROW_WEB_PREFIX="$prefix" -DFERROW_GAME_FILES="$PWD/$build/game" \
  -DFERROW_ICONS="$PWD/$build/shell/desktop/icons" -DFERROW_STILL="$PWD/$build/screenshots/ferrow-1.png" \
  -DFERROW_BOARD_URL="${BOARD_URL:-}" >/dev/null
cmake --build "$build_web" -j "$jobs"
echo "The page is in $build_web/page/"
