#!/bin/sh
# The built game installed into a scratch prefix (with a space in its path)
# and started through its launcher, headless, as two players would: a new
# player whose data folder does not exist yet, and a returning one whose data
# folder holds scores, a link into an old install and a folder of their own.
# The settings files must land in the data folder and never in the prefix, and
# nothing of the player's may be lost. The game is ended by SIGTERM, which SDL
# turns into a close request, so a clean run exits with 0.
#   install_test.sh CMAKE BUILD_DIRECTORY
set -u
cmake=$1
build=$2
. "$(dirname "$0")/launcher_checks.sh"

prefix="$work/install prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$work/install.log")"

# ---- What the install holds ---------------------------------------------------

for program in bin/ferrow lib/ferrow/ferrow; do
  [ -f "$prefix/$program" ] && [ -x "$prefix/$program" ] || fail "$program is not an installed program"
done
count=0
for asset in $(cd "$build/game" && find img model snd bgm -type f \
  \( -name '*.png' -o -name '*.x' -o -name '*.mqo' -o -name '*.wav' -o -name '*.mp3' \)); do
  cmp -s "$build/game/$asset" "$prefix/share/ferrow/$asset" || fail "asset $asset not installed"
  count=$((count + 1))
done
[ "$count" -ge 20 ] || fail "only $count assets in the build's game folder"
[ -f "$prefix/share/ferrow/img/player.png" ] || fail "img/player.png not installed"
echo "game, launcher and $count assets installed"

entry="$prefix/share/applications/io.github.ferrow.Ferrow.desktop"
for line in "Type=Application" "Exec=ferrow" "Icon=ferrow" "Categories=Game;ArcadeGame;"; do
  grep -qx "$line" "$entry" || fail "desktop entry lacks $line"
done
for file in share/metainfo/io.github.ferrow.Ferrow.metainfo.xml share/man/man6/ferrow.6.gz \
  share/doc/ferrow/copyright; do
  [ -s "$prefix/$file" ] || fail "$file not installed"
done
# The Debian package's own layout and changelog stay out of a plain install.
for file in games lib/games share/games share/doc/ferrow/changelog.Debian.gz; do
  [ ! -e "$prefix/$file" ] || fail "$file installed"
done

# A PNG's width and height stand big-endian in bytes 16 to 23.
png_size() {
  # shellcheck disable=SC2046 # eight numbers, split on purpose
  set -- $(od -An -tu1 -j16 -N8 "$1")
  echo "$(($1 * 16777216 + $2 * 65536 + $3 * 256 + $4))x$(($5 * 16777216 + $6 * 65536 + $7 * 256 + $8))"
}
for size in 32 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/ferrow.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  [ "$(od -An -c -j1 -N3 "$icon" | tr -d ' ')" = PNG ] || fail "${size}x${size} icon is not a PNG"
  [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "${size}x${size} icon is $(png_size "$icon")"
done
grep -q "<svg " "$prefix/share/icons/hicolor/scalable/apps/ferrow.svg" || fail "no scalable icon"
echo "desktop entry, metadata, manual page, copyright and icons installed"

# ---- Runs through the launcher --------------------------------------------------

mkdir "$work/caller"

# start_game VARIABLE=VALUE ARGUMENT...: the launcher in the background with
# that one variable set for it.
start_game() {
  setting=$1
  shift
  start_in_background env "$setting" "$prefix/bin/ferrow" "$@"
}

expect_asset_links() {
  for folder in $2; do
    [ -L "$1/$folder" ] || fail "$1/$folder is not a link"
    [ "$(readlink "$1/$folder")" = "$prefix/share/ferrow/$folder" ] ||
      fail "$1/$folder points to $(readlink "$1/$folder")"
  done
}

no_settings_in_prefix() {
  found=$(find "$prefix" -name '*.ini')
  [ -z "$found" ] || fail "settings written into the prefix: $found"
}

# A new player: XDG_DATA_HOME (with a space) names a folder that is not there yet.
data_home="$work/data home"
data="$data_home/ferrow"
start_game "XDG_DATA_HOME=$data_home"
for settings in key.ini config.ini score.ini; do wait_for_file "$data/$settings"; done
stop_game
expect_asset_links "$data" "img model snd bgm"
grep -q "^1st=0$" "$data/score.ini" || fail "score.ini holds: $(cat "$data/score.ini")"
no_settings_in_prefix
[ -z "$(ls -A "$work/caller")" ] || fail "files written where the game was started: $(ls "$work/caller")"
echo "new player: key.ini, config.ini and score.ini written in the data folder"

# A returning player: no XDG_DATA_HOME that counts (a relative one is ignored),
# scores of their own, a link left from an old install and their own sounds.
home="$work/home"
data="$home/.local/share/ferrow"
mkdir -p "$data/snd"
printf '1st=9000\n2nd=500\n3rd=0\n4th=0\n5th=0\n6th=0\n7th=0\n8th=0\n9th=0\n10th=0\n' >"$data/score.ini"
cp "$data/score.ini" "$work/scores.before"
echo "a player's own file" >"$data/snd/mine.txt"
ln -s "$work/old prefix/share/ferrow/img" "$data/img"
export XDG_DATA_HOME=relative/data
start_game "HOME=$home" --record run.ferrow-replay
for settings in key.ini config.ini; do wait_for_file "$data/$settings"; done
stop_game
cmp -s "$data/score.ini" "$work/scores.before" || fail "score.ini changed: $(cat "$data/score.ini")"
[ -f "$data/snd/mine.txt" ] && [ ! -L "$data/snd" ] || fail "the player's own snd folder was touched"
expect_asset_links "$data" "img model bgm"
[ -s "$work/caller/run.ferrow-replay" ] || fail "the recording is not where the game was started"
[ ! -e "$data/run.ferrow-replay" ] || fail "the recording went into the data folder"
[ ! -e "$work/caller/relative" ] || fail "a relative XDG_DATA_HOME was used"
no_settings_in_prefix
echo "returning player: scores and own folder kept, old link renewed, recording beside the caller"

# Installed with the data home as its share folder, as with --prefix ~/.local:
# the data folder is the asset folder, and nothing is linked into itself.
export XDG_DATA_HOME="$prefix/share"
start_game "HOME=$home"
wait_for_file "$prefix/share/ferrow/key.ini"
stop_game
for folder in img model snd bgm; do
  [ -d "$prefix/share/ferrow/$folder" ] && [ ! -L "$prefix/share/ferrow/$folder" ] ||
    fail "asset folder $folder replaced"
  [ ! -e "$prefix/share/ferrow/$folder/$folder" ] || fail "$folder linked into itself"
done
! grep -q "own" "$work/game.log" || fail "the launcher took the assets for the player's: $(cat "$work/game.log")"
echo "installed into the data home: the assets used where they are"

# Nowhere to keep the player's files: the launcher says so and starts nothing.
if (cd "$work/caller" && exec timeout 60 env -u HOME -u XDG_DATA_HOME "$prefix/bin/ferrow") \
  >"$work/nohome.log" 2>&1; then
  fail "the launcher ran without HOME or XDG_DATA_HOME"
fi
grep -q "HOME" "$work/nohome.log" || fail "no reason given: $(cat "$work/nohome.log")"
echo "no HOME: refused with a reason"
