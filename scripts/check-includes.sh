#!/usr/bin/env bash
# The layers may only include downward: no file of a game folder (its tests
# included) includes a file of the shell, which sits above them all.
set -euo pipefail
cd "$(dirname "$0")/.."

game_folders=(world controls player enemies effects rules backdrop audio)

# grep exits 1 when nothing matches, which is the passing case.
if upward=$(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]shell/' \
  "${game_folders[@]}"); then
  echo "A game folder includes the shell, which lies above it:" >&2
  echo "$upward" >&2
  exit 1
fi
echo "include check: no game folder includes the shell"
