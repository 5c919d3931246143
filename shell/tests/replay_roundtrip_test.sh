#!/usr/bin/env bash
# ferrow --record through the real devices, headless: the run ends when the
# program is asked to quit, the file is written (through the player's link,
# leaving a file of theirs named like a scratch file alone), and playing it
# back prints the line the recording printed.
#   replay_roundtrip_test.sh FERROW GAME_DIRECTORY
set -u
ferrow=$1
game=$2
source "$(dirname "$0")/../../testsupport/script_checks.sh"

link_assets "$game" "$work/game"
cd "$work/game" || exit 1
mkdir "$work/kept"
ln -s "$work/kept/run.ferrow-replay" "$work/run.ferrow-replay"
echo "the player's own notes" >"$work/run.ferrow-replay.tmp"
env -u DISPLAY -u WAYLAND_DISPLAY FERROW_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  "$ferrow" --record "$work/run.ferrow-replay" >"$work/recorded" 2>"$work/record.log" &
background_pid=$!
sleep 3
kill -TERM "$background_pid"  # SDL turns it into a quit, as a closed window
wait "$background_pid"
code=$?
background_pid=""
if [ "$code" -ne 0 ] || [ ! -s "$work/kept/run.ferrow-replay" ]; then
  echo "FAIL: recording ended with $code: $(cat "$work/record.log")"
  exit 1
fi
[ -L "$work/run.ferrow-replay" ] || { echo "FAIL: the player's link was replaced"; exit 1; }
[ "$(cat "$work/run.ferrow-replay.tmp")" = "the player's own notes" ] ||
  { echo "FAIL: the player's run.ferrow-replay.tmp was written over"; exit 1; }
grep -Eq '^frames=[0-9]+ level=1 score=0 lives=3 checksum=[0-9a-f]{16}$' "$work/recorded" ||
  { echo "FAIL: recording printed '$(cat "$work/recorded")'"; exit 1; }

played=$(env -u DISPLAY -u WAYLAND_DISPLAY "$ferrow" --replay "$work/run.ferrow-replay" --fast)
code=$?
if [ "$code" -ne 0 ] || [ "$played" != "$(cat "$work/recorded")" ]; then
  echo "FAIL: recorded '$(cat "$work/recorded")', played back '$played' (exit $code)"
  exit 1
fi
echo "recorded and played back: $played"
