#!/usr/bin/env bash
# The page's game and the desktop's are one game: every stored replay played
# in the page's own game under node (replay_node.js) gives its stored line, or
# for a run recorded before the portable arithmetic, is refused with a
# message; and the version 3 runs show the same pictures in both builds, pixel
# for pixel, at frames across the logo, the title crawl, the start screen,
# play and a game over.
#   same_run.sh GAME_DIR PAGE_DIR REPLAY_DIR
# GAME_DIR holds the desktop's ferrow beside its img, model, snd and bgm.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
game_dir="$(cd "$1" && pwd)"
page_dir="$(cd "$2" && pwd)"
replay_dir="$(cd "$3" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
command -v compare >/dev/null || { echo "same run: ImageMagick's compare is missing (run scripts/setup.sh)"; exit 1; }

passed=0
failed=0
check() {  # name, ok (0/1), detail
  if [ "$2" -eq 0 ]; then
    passed=$((passed + 1))
    echo "ok   $1"
  else
    failed=$((failed + 1))
    echo "FAIL $1: $3"
  fi
}

page_replay() { node "$here/../replay_node.js" "$page_dir" "$@"; }
desktop_replay() { (cd "$game_dir" && env -u DISPLAY -u WAYLAND_DISPLAY ./ferrow --replay "$@" --fast); }
# The version: the varint after the 8-byte mark (every version so far is one byte).
replay_version() { od -An -tu1 -j8 -N1 "$1" | tr -d ' '; }

for replay in "$replay_dir"/*.ferrow-replay; do
  name="$(basename "$replay" .ferrow-replay)"
  stored="$(cat "$replay_dir/$name.summary")"
  played="$(page_replay "$replay" 2>"$work/err")"
  code=$?
  if [ "$(replay_version "$replay")" -ge 3 ]; then
    [ "$code" -eq 0 ] && [ "$played" = "$stored" ]
    check "$name plays in the page's game with its stored line" $? \
      "exit $code, played '$played', stored '$stored', $(head -c 300 "$work/err")"
  else
    [ "$code" -eq 1 ] && [ -z "$played" ] && grep -q "ferrow --replay" "$work/err"
    check "$name, recorded with the desktop's arithmetic, is refused by the page's game" $? \
      "exit $code, printed '$played', $(head -c 300 "$work/err")"
  fi
done

# Frames by replay: the logo fading in and held, the crawl from its first
# lines to its last, the start screen, play with shots and explosions, the
# game-over picture and the start screen after it.
declare -A frames=(
  [opening-v3]="20,120,220,320,900,1500,2400,2700,2850,3000,3200,3400"
  [levels-v3]="250,1000,1800"
  [lost-v3]="900,1050,1170"
)
for name in "${!frames[@]}"; do
  replay="$replay_dir/$name.ferrow-replay"
  desktop_replay "$replay" --snapshots "${frames[$name]}" "$work/desktop-$name" >/dev/null 2>"$work/err"
  check "$name: the desktop saves its frames" $? "$(head -c 300 "$work/err")"
  page_replay "$replay" --snapshots "${frames[$name]}" "$work/page-$name" >/dev/null 2>"$work/err"
  check "$name: the page's game saves its frames" $? "$(head -c 300 "$work/err")"
  for frame in ${frames[$name]//,/ }; do
    file="$(printf 'frame-%06d.png' "$frame")"
    differing="$(compare -metric AE "$work/desktop-$name/$file" "$work/page-$name/$file" null: 2>&1)"
    [ "$differing" = "0" ]
    check "$name frame $frame: the same picture in both builds" $? "$differing pixels differ"
  done
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
