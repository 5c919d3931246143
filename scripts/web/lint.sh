#!/usr/bin/env bash
# Checks the web page's JavaScript (shell/web and its browser test) as CI
# does: prettier's formatting and eslint's rules, from the versions that
# shell/web/package-lock.json pins. Changes nothing; exits 1 on any finding.
# `scripts/web/lint.sh --fix` formats the files and applies eslint's fixes.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
web="$here/../../shell/web"

command -v npm >/dev/null 2>&1 || { echo "lint: npm is missing (run scripts/web/setup.sh)"; exit 1; }
# The tools, as the lock file pins them; again only when it has changed.
installed="$web/node_modules/.installed-from-lock.json"
if ! cmp -s "$web/package-lock.json" "$installed"; then
  (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$web/package-lock.json" "$installed"
fi

cd "$web"
if [ "${1:-}" = "--fix" ]; then
  npx --no-install prettier --write --log-level=warn .
  npx --no-install eslint --fix .
else
  npx --no-install prettier --check --log-level=warn .
  npx --no-install eslint --max-warnings=0 .
fi
