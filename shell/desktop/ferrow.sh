#!/bin/sh
# Starts an installed Ferrow from the player's own data folder, where key.ini,
# config.ini and score.ini live, with the installed assets linked in beside them.
#
#   <prefix>/bin/ferrow            this script
#   <prefix>/lib/ferrow/ferrow     the game
#   <prefix>/share/ferrow/img ...  its assets
#
# The data folder is ${XDG_DATA_HOME:-~/.local/share}/ferrow. Nothing the
# player keeps there is ever removed or overwritten: a real file or folder
# named like an asset folder is used as it is (a way to try other pictures).
set -eu

fail() {
  echo "ferrow: $*" >&2
  exit 1
}

here=$(dirname "$(readlink -f "$0")")
prefix=$(dirname "$here")
game="$prefix/lib/ferrow/ferrow"
assets="$prefix/share/ferrow"
[ -x "$game" ] || fail "the game is not installed at $game"

# The XDG rule: an unset, empty or relative XDG_DATA_HOME means ~/.local/share.
data_home=${XDG_DATA_HOME:-}
case $data_home in
  /*) ;;
  *)
    [ -n "${HOME:-}" ] || fail "neither XDG_DATA_HOME nor HOME is set"
    data_home="$HOME/.local/share"
    ;;
esac
data="$data_home/ferrow"
mkdir -p "$data" || fail "cannot make the data folder $data"

# Installed with the data home as its share folder (prefix ~/.local): the
# assets are already in the data folder.
folders="img model snd bgm"
if [ "$(cd "$assets" 2>/dev/null && pwd -P)" = "$(cd "$data" && pwd -P)" ]; then
  folders=""
fi
for folder in $folders; do
  link="$data/$folder"
  if [ -L "$link" ]; then
    # Ours, perhaps from an earlier install elsewhere: point it here.
    [ "$(readlink "$link")" = "$assets/$folder" ] || ln -sfn "$assets/$folder" "$link"
  elif [ -e "$link" ]; then
    echo "ferrow: using the player's own $link" >&2
  else
    ln -s "$assets/$folder" "$link"
  fi
done

# File names on the command line (--record FILE, --replay FILE) are meant from
# where the player started us, not from the data folder.
caller=$(pwd)
for argument do
  shift
  case $argument in
    -* | /*) ;;
    *) argument="$caller/$argument" ;;
  esac
  set -- "$@" "$argument"
done

cd "$data"
exec "$game" "$@"
