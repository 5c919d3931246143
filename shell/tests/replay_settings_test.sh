#!/usr/bin/env bash
# A replay plays in a private directory: the settings files of the directory
# it is started from stay as they were, present or missing, and nothing is
# left behind in the temporary directory.
#   replay_settings_test.sh FERROW GAME_DIRECTORY REPLAY
set -u
ferrow=$1
game=$2
replay=$3
source "$(dirname "$0")/../../testsupport/script_checks.sh"

# play DIRECTORY: replays from DIRECTORY with its own temporary directory.
play() {
  mkdir -p "$work/tmp"
  link_assets "$game" "$1"
  (cd "$1" && TMPDIR="$work/tmp" env -u DISPLAY -u WAYLAND_DISPLAY "$ferrow" --replay "$replay" --fast \
    >"$work/out" 2>"$work/err")
  local code=$?
  [ "$code" -eq 0 ] || fail "replay in $1 ended with $code: $(cat "$work/err")"
  [ -z "$(ls -A "$work/tmp")" ] || fail "left behind in the temporary directory: $(ls -A "$work/tmp")"
}

# The player's own files, unlike anything the game writes.
mkdir -p "$work/with"
printf 'ATTACK_UP=2\nATTACK_DOWN=4\nATTACK_LEFT=1\nATTACK_RIGHT=3\nPAUSE=9\nATTACK_X=RX\nATTACK_Y=RY\nUSE_DIRECT_INPUT_FLAG=FALSE\n' >"$work/with/key.ini"
printf 'BGM_VOLUME=7\nSE_VOLUME=93\n' >"$work/with/config.ini"
printf '1st=77777\n2nd=3\n' >"$work/with/score.ini"
before=$(cd "$work/with" && sha256sum key.ini config.ini score.ini)
play "$work/with"
after=$(cd "$work/with" && sha256sum key.ini config.ini score.ini)
[ "$before" = "$after" ] || fail "the settings files changed: $after"

play "$work/without"
for file in key.ini config.ini score.ini; do
  [ ! -e "$work/without/$file" ] || fail "$file was written in the working directory"
done

passed "settings untouched"
