#!/usr/bin/env bash
# Serves the built page on 127.0.0.1 and plays it in Debian's chromium through
# puppeteer-core. Usage: FERROW_DESKTOP_GAME=build/game run.sh [page folder]
# (default build-web/page)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
page="$(cd "${1:-$here/../../../build-web/page}" && pwd)"

# The desktop game plays a run saved from the page.
[ -x "${FERROW_DESKTOP_GAME:-}/ferrow" ] || { echo "browser test: set FERROW_DESKTOP_GAME to the desktop build's game folder"; exit 1; }
FERROW_DESKTOP_GAME="$(cd "$FERROW_DESKTOP_GAME" && pwd)"
export FERROW_DESKTOP_GAME
# The offline case serves the page again on a server it can stop.
export FERROW_PAGE_DIR="$page"

# scripts/web/setup.sh installs chromium and the test's node modules.
[ -x /usr/bin/chromium ] || { echo "browser test: /usr/bin/chromium is missing (run scripts/web/setup.sh)"; exit 1; }
[ -d "$here/node_modules/puppeteer-core" ] || { echo "browser test: puppeteer-core is missing (run scripts/web/setup.sh)"; exit 1; }

# The server picks a free port and prints it once it listens:
# "serving FOLDER on http://127.0.0.1:PORT/".
exec 3< <(FERROW_SERVE_QUIET=1 exec python3 "$here/../serve.py" "$page" 0 2>/dev/null)
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
read -r -t 30 serving <&3 || { echo "browser test: the page's server did not start"; exit 1; }
port="${serving##*127.0.0.1:}"
port="${port%/}"

# A browser on a loaded machine now and then drops a key press between two
# frames; a fault in the game fails both runs. Both runs' lines are printed.
node "$here/browser_test.mjs" "http://127.0.0.1:$port/" "${SHOTS_DIR:-}" && exit 0
echo "browser test: a case failed; the whole run once more"
node "$here/browser_test.mjs" "http://127.0.0.1:$port/" "${SHOTS_DIR:-}"
