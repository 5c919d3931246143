#!/bin/sh
# Starts an installed Ferrow from the player's own data folder, where key.ini,
# config.ini and score.ini live, with the installed assets linked in beside them.
set -e
here=$(dirname "$(readlink -f "$0")")
prefix=$(dirname "$here")
assets="$prefix/share/ferrow"
data="${XDG_DATA_HOME:-$HOME/.local/share}/ferrow"

mkdir -p "$data"
for folder in img model snd bgm; do
  ln -sfn "$assets/$folder" "$data/$folder"
done
cd "$data"
exec "$prefix/lib/ferrow/ferrow" "$@"
