#!/usr/bin/env bash
# Every start that fails says why in one line on stderr and ends with 255:
# with no display at all (none of DISPLAY, WAYLAND_DISPLAY and
# SDL_VIDEODRIVER set), nothing is written to the game folder; short of
# memory at any point of the start, the kit or the game says so rather than
# ending silently or aborting. The memory cases need `ulimit -v`, which the
# sanitizers' reserved address space rules out: MEMORY_CASES is 0 there.
#   start_failures_test.sh FERROW GAME_DIRECTORY MEMORY_CASES
set -u
ferrow=$1
game=$2
memory_cases=$3
source "$(dirname "$0")/../../testsupport/script_checks.sh"

# A fresh game folder beside the assets, entered.
new_game_folder() {
  rm -rf "$work/game"
  link_assets "$game" "$work/game"
  cd "$work/game" || exit 1
}

# one_line_and_255 NAME CODE: the run ended with 255 and one line on stderr.
one_line_and_255() {
  local name=$1 code=$2
  if [ "$code" -ne 255 ] || [ "$(wc -l <"$work/err")" -ne 1 ] || [ ! -s "$work/err" ]; then
    fail "$name: exit $code, stderr '$(cat "$work/err")'"
    return 1
  fi
  echo "ok   $name: $(cat "$work/err")"
}

new_game_folder
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u FERROW_HEADLESS \
  timeout 60 "$ferrow" >"$work/out" 2>"$work/err"
if one_line_and_255 "no display" $?; then
  grep -q "^no display: " "$work/err" || fail "no display: the line does not say so"
  for file in key.ini config.ini score.ini; do
    [ -e "$file" ] && fail "no display: $file was written"
  done
fi

if [ "$memory_cases" = 1 ]; then
  # Below about 40 MB the system cannot even load the program's libraries.
  # Each limit either stops the start with its line, or lets the game start
  # and play on until it is ended here.
  for megabytes in 50 60 70 80 90 100 120 140; do
    new_game_folder
    (
      ulimit -v $((megabytes * 1024))
      exec env FERROW_HEADLESS=1 SDL_AUDIODRIVER=dummy timeout 5 "$ferrow"
    ) >"$work/out" 2>"$work/err"
    code=$?
    if [ "$code" -eq 124 ] && [ ! -s "$work/err" ]; then
      echo "ok   $megabytes MB: the game started"
    elif [ "$code" -eq 124 ] && [ "$(wc -l <"$work/err")" -eq 1 ]; then
      # Ended here just as it was ending by itself, having said why.
      echo "ok   $megabytes MB: $(cat "$work/err")"
    else
      one_line_and_255 "$megabytes MB" "$code"
    fi
  done

  # A replay the format allows but memory does not.
  { printf 'FERROWRP'; } >"$work/large.ferrow-replay"
  truncate -s 900M "$work/large.ferrow-replay"
  (
    ulimit -v $((200 * 1024))
    exec timeout 60 "$ferrow" --replay "$work/large.ferrow-replay"
  ) >"$work/out" 2>"$work/err"
  one_line_and_255 "a 900 MB replay in 200 MB" $? &&
    { grep -qx "ferrow: out of memory" "$work/err" || fail "900 MB replay: not 'out of memory'"; }
fi

passed "every failed start said why"
