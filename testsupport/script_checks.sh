# The shared opening of the shell tests, sourced after their arguments are
# read: a temporary folder of their own ($work, removed on exit, with the
# process in $background_pid stopped first), failures counted by fail, and
# game folders made beside the built assets.

work=$(mktemp -d)
background_pid=""
end_test() {
  [ -n "$background_pid" ] && kill "$background_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap end_test EXIT
failures=0

# fail MESSAGE: says what failed and counts it; the test goes on.
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# link_assets GAME_DIRECTORY FOLDER: FOLDER, made if need be, holding links to
# the game's img, model, snd and bgm.
link_assets() {
  mkdir -p "$2"
  for assets in img model snd bgm; do ln -s "$1/$assets" "$2/$assets"; done
}

# passed MESSAGE: ends the test with 1 if anything failed, else says MESSAGE.
passed() {
  [ "$failures" -eq 0 ] || exit 1
  echo "$*"
}
