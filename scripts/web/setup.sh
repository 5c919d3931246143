#!/usr/bin/env bash
# Installs what building and testing the web page needs beyond the desktop
# build: Debian's emscripten and node, the headers the libraries' build takes
# from Debian, Debian's chromium, and the browser test's puppeteer-core (from
# its lock file; it never downloads a browser). Quiet and quick when
# everything is already there.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

. "$here/packages.sh"
. "$here/../install-packages.sh"
install_missing_packages "${web_packages[@]}"

# The browser test's node modules, as the lock file pins them; again only
# when the lock file has changed since.
test_dir="$here/../../shell/web/test"
installed="$test_dir/node_modules/.installed-from-lock.json"
if ! cmp -s "$test_dir/package-lock.json" "$installed"; then
  (cd "$test_dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  cp "$test_dir/package-lock.json" "$installed"
fi

# The page's formatter and linter (scripts/web/lint.sh), likewise from their
# lock file.
web_dir="$here/../../shell/web"
installed="$web_dir/node_modules/.installed-from-lock.json"
if ! cmp -s "$web_dir/package-lock.json" "$installed"; then
  (cd "$web_dir" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$web_dir/package-lock.json" "$installed"
fi
