# Shared by the install and package tests, sourced after `set -u`: a scratch
# folder removed at exit, a failure that shows the game's output, and the game
# started in the background from a caller folder, waited on and ended by
# SIGTERM (which SDL turns into a close request, so a clean run exits with 0).
#   . launcher_checks.sh
#   mkdir "$work/caller"; start_in_background env HOME="$home" "$launcher"
#   wait_for_file "$data/key.ini"; stop_game

work=$(mktemp -d)
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -f "$work/game.log" ] && sed 's/^/  game: /' "$work/game.log"
  exit 1
}

# start_in_background COMMAND...: run from $work/caller, its output in $work/game.log.
start_in_background() {
  (cd "$work/caller" && exec "$@") >"$work/game.log" 2>&1 &
  game_pid=$!
}

wait_for_file() {
  for _ in $(seq 600); do
    [ -f "$1" ] && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before $1 appeared"
    sleep 0.1
  done
  fail "$1 did not appear"
}

stop_game() {
  kill -TERM "$game_pid"
  for _ in $(seq 300); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "the game did not end on SIGTERM"
  wait "$game_pid"
  code=$?
  game_pid=""
  [ "$code" -eq 0 ] || fail "exit code $code"
}
