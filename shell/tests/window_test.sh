#!/usr/bin/env bash
# The built game in a real X window on a private Xvfb, played through xdotool
# as a player would: the window's title and size, the logo's picture back at
# once after the window was hidden and shown again, keys past the logo, the
# title and the start screen, the arrow keys firing, P pausing (the picture
# back at once after hiding, and standing still) and resuming, a
# window-manager close and the settings files written with their defaults.
# PATH (gl or shm) forces the way frames reach the window; the paused picture
# must be back within LIMIT milliseconds (in the best of three tries: the
# machine may be busy). Runs on the display in DISPLAY (a private Xvfb, from
# testsupport/on_xvfb.sh). Skipped (77) when xdotool, ImageMagick or the X
# helpers are missing.
# While paused, another window laid over the game and taken away again leaves
# the picture whole within LIMIT as well (best of three).
#   window_test.sh FERROW GAME_DIRECTORY X_CLOSE_WINDOW X_HIDE_WINDOW PATH LIMIT X_COVER_WINDOW
set -u
ferrow=$1
game=$2
close_window=$3
hide_window=$4
present=$5
limit=$6
cover_window=$7

for tool in xdotool import convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
if [ ! -x "$close_window" ] || [ ! -x "$hide_window" ] || [ ! -x "$cover_window" ]; then
  echo "SKIP: the X11 helpers were not built"
  exit 77
fi

work=$(mktemp -d)
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# On a real display SDL loads the desktop's D-Bus library, which keeps
# allocations past the end of the process; under LeakSanitizer those would
# fail the run. The headless tests check the game's own memory.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The game in an empty working directory beside its assets.
mkdir "$work/game"
for assets in img model snd bgm; do ln -s "$game/$assets" "$work/game/$assets"; done
(cd "$work/game" && FERROW_PRESENT=$present SDL_AUDIODRIVER=dummy exec "$ferrow") >"$work/game.log" 2>&1 &
game_pid=$!

# Waits for the window to be made (xdotool's --sync), for 30 s at most.
window=$(timeout 30 xdotool search --sync --name '^Ferrow ver 1.00$' 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "no window titled 'Ferrow ver 1.00' appeared"
[ "$(xdotool getwindowname "$window")" = "Ferrow ver 1.00" ] || fail "window title"
xdotool getwindowgeometry "$window" | grep -q "Geometry: 640x480" ||
  fail "window size: $(xdotool getwindowgeometry "$window")"
echo "window $window: 'Ferrow ver 1.00', 640 x 480"

# The way it presents: only the OpenGL path loads Mesa's driver.
if grep -q '_dri\.so' "/proc/$game_pid/maps"; then loaded=gl; else loaded=shm; fi
[ "$loaded" = "$present" ] || fail "asked for the $present path, the game has the $loaded path"
echo "presenting through the $present path"

# The logo's hold: the window hidden and shown again shows the logo at once.
logo=$("$hide_window" "$window") || fail "logo hold: $logo"
echo "logo hold, $logo"
xdotool windowfocus "$window" 2>/dev/null

# A key held for a moment: one event pump must see it down.
press() {
  xdotool keydown "$1"
  sleep 0.2
  xdotool keyup "$1"
}

# lit NAME WIDTHxHEIGHT+X+Y: takes a screenshot and counts its bright pixels
# in the given part of the window.
lit() {
  import -window "$window" "$work/$1.png" || fail "screenshot $1"
  convert "$work/$1.png" -crop "$2" +repage -colorspace Gray -threshold 40% \
    -format "%[fx:round(mean*w*h)]" info:
}

# Keys past the logo, the title and the start screen, until the score lines
# show at the top left: the run has started.
started=0
for attempt in $(seq 40); do
  press space
  sleep 0.5
  if [ "$(lit "screen$attempt" 100x40+0+0)" -gt 200 ]; then
    started=1
    break
  fi
done
[ "$started" -eq 1 ] || fail "key presses did not get past the opening screens to a run"
echo "a run started after $attempt key presses"

# The strip above the ship, where shots fly when it fires up. An enemy
# passing through the strip can spoil one comparison, so up to three are made.
strip=16x180+312+30
fired=0
for try in 1 2 3; do
  idle=$(lit "idle$try" "$strip")
  xdotool keydown Up
  sleep 0.6
  firing=$(lit "firing$try" "$strip")
  xdotool keyup Up
  echo "bright pixels above the ship: $idle idle, $firing firing up"
  if [ "$firing" -ge $((idle + 40)) ]; then
    fired=1
    break
  fi
  sleep 0.5
done
[ "$fired" -eq 1 ] || fail "holding the up arrow fired no shots up the screen"

# picture NAME: a fingerprint of what the window shows.
picture() {
  import -window "$window" "$work/$1.png" || fail "screenshot $1"
  convert "$work/$1.png" rgb:- | md5sum
}

# P pauses: the picture stands still (the helper finds it still), comes back
# at once after the window was hidden, and P again resumes play.
# back_within_limit HELPER WHAT: the helper's picture comes back within the
# limit in one of three tries.
back_within_limit() {
  local result ms
  for try in 1 2 3; do
    result=$("$1" "$window") || fail "$2: $result"
    echo "$2, $result"
    ms=$(sed -n 's/^picture back after \([0-9]*\) ms.*/\1/p' <<<"$result")
    [ "$ms" -le "$limit" ] && return 0
  done
  fail "$2: the picture took more than $limit ms to come back, three times"
}

press p
back_within_limit "$hide_window" "paused"
xdotool windowfocus "$window" 2>/dev/null
back_within_limit "$cover_window" "paused and covered"
sleep 0.3
[ "$(picture paused1)" = "$(picture paused2)" ] || fail "the game moved while paused"
press p
sleep 0.3
[ "$(picture playing1)" != "$(sleep 0.3; picture playing2)" ] || fail "P did not resume play"
echo "P paused and resumed play"

"$close_window" "$window" || fail "the close request could not be sent"
# Waits for the game to end; a game still running after 30 s is stopped.
(
  sleep 30 &
  timer=$!
  trap 'kill $timer 2>/dev/null; exit 0' TERM
  wait $timer && kill "$game_pid" 2>/dev/null && echo "the game did not end after its window was closed"
) &
stopper=$!
code=0
wait "$game_pid" || code=$?
game_pid=""
kill "$stopper" 2>/dev/null
wait "$stopper" 2>/dev/null
[ "$code" -eq 0 ] || fail "exit code $code: $(cat "$work/game.log")"
echo "closed with exit code 0"

expect_file() {
  local name=$1 want=$2
  [ -f "$work/game/$name" ] || fail "$name was not written"
  printf '%s' "$want" | cmp -s - "$work/game/$name" || fail "$name holds: $(cat "$work/game/$name")"
}
expect_file key.ini $'ATTACK_UP=1\nATTACK_DOWN=3\nATTACK_LEFT=4\nATTACK_RIGHT=2\nPAUSE=10\nATTACK_X=RZ\nATTACK_Y=Z\nUSE_DIRECT_INPUT_FLAG=TRUE\n'
expect_file config.ini $'BGM_VOLUME=50\nSE_VOLUME=50\n'
expect_file score.ini $'1st=0\n2nd=0\n3rd=0\n4th=0\n5th=0\n6th=0\n7th=0\n8th=0\n9th=0\n10th=0\n'
echo "key.ini, config.ini and score.ini hold their defaults"
