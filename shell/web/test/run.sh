#!/usr/bin/env bash
# Serves the built page on 127.0.0.1 and plays it in Debian's chromium through
# puppeteer-core. Usage: run.sh [page folder]   (default build-web/page)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
page="$(cd "${1:-$here/../../../build-web/page}" && pwd)"

[ -x /usr/bin/chromium ] || { echo "browser test: /usr/bin/chromium is missing (scripts/web/setup.sh --browser)"; exit 1; }
# puppeteer-core never downloads a browser; the lock file pins what it needs.
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi

port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$page" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2>/dev/null && break
  sleep 0.1
done

node "$here/browser_test.mjs" "http://127.0.0.1:$port/" "${SHOTS_DIR:-}"
