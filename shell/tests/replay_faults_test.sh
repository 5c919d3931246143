#!/usr/bin/env bash
# Replay files that are missing, cut short, damaged, huge or not regular files
# end with a message on stderr and exit code 1: no crash, no summary line, no
# wait on a named pipe, and a wrong or huge file is not read into memory (in
# 200 MB of address space, unless MEMORY_CASES is 0: the sanitizers rule out
# `ulimit -v`). A recording whose settings a replay could not hold is
# refused before it is played. Unknown arguments end with the usage line and
# exit code 2; --help and --version print and end with 0.
#   replay_faults_test.sh FERROW REPLAY GAME_DIRECTORY MEMORY_CASES
set -u
ferrow=$1
good=$2
game=$3
memory_cases=$4
source "$(dirname "$0")/../../testsupport/script_checks.sh"
size=$(stat -c %s "$good")

# expect_failure NAME FILE PATTERN [KILOBYTES]: the replay of FILE must fail
# with PATTERN on stderr, within a bounded time and, when given, in that much
# address space.
expect_failure() {
  local name=$1 file=$2 pattern=$3 memory=${4:-unlimited}
  (
    ulimit -v "$memory"
    exec env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$ferrow" --replay "$file" --fast
  ) >"$work/out" 2>"$work/err"
  local code=$?
  if [ "$code" -ne 1 ] || [ -s "$work/out" ] || ! grep -Eq "^ferrow: .*($pattern)" "$work/err"; then
    fail "$name: exit $code, stdout '$(cat "$work/out")', stderr '$(cat "$work/err")'"
  else
    echo "ok   $name: $(cat "$work/err")"
  fi
}

expect_failure "missing file" "$work/none.ferrow-replay" "cannot open"
: >"$work/empty"
expect_failure "empty file" "$work/empty" "not a Ferrow replay"
printf 'FERROWRX\001' >"$work/magic"
expect_failure "other magic" "$work/magic" "not a Ferrow replay"
printf 'FERROWRP\011' >"$work/version"
expect_failure "future version" "$work/version" "version 9 is not supported"

for keep in 9 12 40 $((size / 2)) $((size - 5)) $((size - 1)); do
  head -c "$keep" "$good" >"$work/cut"
  expect_failure "cut to $keep of $size bytes" "$work/cut" "truncated|damaged"
done

for position in 10 20 $((size / 3)) $((size / 2)) $((size - 2)); do
  cp "$good" "$work/bad"
  original=$(od -An -tu1 -j "$position" -N1 "$good" | tr -d ' ')
  printf "$(printf '\\%03o' $(((original + 77) % 256)))" |
    dd of="$work/bad" bs=1 seek="$position" conv=notrunc status=none
  expect_failure "byte $position changed" "$work/bad" "damaged|truncated"
done

mkfifo "$work/pipe"
expect_failure "named pipe" "$work/pipe" "regular file"
mkdir "$work/a folder"
expect_failure "folder" "$work/a folder" "regular file"
ln -s "$good" "$work/link"
env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$ferrow" --replay "$work/link" --fast >"$work/out" 2>&1 ||
  fail "a link to a replay: $(cat "$work/out")"

# Huge files: the mark is checked, and then the size, before anything more is read.
memory=unlimited
[ "$memory_cases" = 1 ] && memory=$((200 * 1024))
truncate -s 1G "$work/huge"
expect_failure "1 GB of something else" "$work/huge" "not a Ferrow replay" "$memory"
printf 'FERROWRP\002' >"$work/huge-replay"
truncate -s $(((1 << 30) + 1)) "$work/huge-replay"
expect_failure "a replay over 1 GiB" "$work/huge-replay" "too large" "$memory"

cp "$good" "$work/long"
printf 'x' >>"$work/long"
expect_failure "a byte too many" "$work/long" "damaged|truncated"

# A recording that could not be saved is refused before anything is played.
mkdir "$work/folder"
for target in "$work/no folder/run.ferrow-replay" "$work/folder"; do
  env -u DISPLAY -u WAYLAND_DISPLAY FERROW_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 60 "$ferrow" --record "$target" >"$work/out" 2>"$work/err"
  code=$?
  if [ "$code" -ne 1 ] || [ -s "$work/out" ] ||
    ! grep -q "^ferrow: cannot write the replay file $target" "$work/err"; then
    fail "record to $target: exit $code, stdout '$(cat "$work/out")', stderr '$(cat "$work/err")'"
  else
    echo "ok   record to $target: refused, exit 1"
  fi
done
[ -z "$(ls -A "$work/folder")" ] || fail "files made in $work/folder"

# A settings file larger than a replay holds: refused before the run, in a
# game folder of its own, with nothing recorded.
link_assets "$game" "$work/game"
head -c $(((1 << 20) + 1)) /dev/zero | tr '\0' '0' >"$work/game/score.ini"
(
  cd "$work/game" &&
    exec env -u DISPLAY -u WAYLAND_DISPLAY FERROW_HEADLESS=1 SDL_VIDEODRIVER=dummy \
      SDL_AUDIODRIVER=dummy timeout 60 "$ferrow" --record "$work/big.ferrow-replay"
) >"$work/out" 2>"$work/err"
code=$?
if [ "$code" -ne 1 ] || [ -s "$work/out" ] || [ -e "$work/big.ferrow-replay" ] ||
  ! grep -q "^ferrow: score.ini is larger than a replay can hold" "$work/err"; then
  fail "record with a score.ini over 1 MiB: exit $code, stderr '$(cat "$work/err")'"
else
  echo "ok   record with a score.ini over 1 MiB: $(cat "$work/err")"
fi

# Arguments the game does not know: the usage line and exit code 2, nothing played.
for arguments in "--bogus" "--fast" "--replay" "--record $work/x --fast" "--replay $good extra"; do
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY "$ferrow" $arguments >"$work/out" 2>"$work/err"
  code=$?
  if [ "$code" -ne 2 ] || [ -s "$work/out" ] || ! grep -q "^usage: ferrow" "$work/err"; then
    fail "ferrow $arguments: exit $code, stderr '$(cat "$work/err")'"
  else
    echo "ok   ferrow $arguments: usage, exit 2"
  fi
done

# --help and --version: their text on stdout, nothing on stderr, exit code 0,
# nothing played. The help names every option the game takes.
for argument in --help -h --version; do
  env -u DISPLAY -u WAYLAND_DISPLAY "$ferrow" "$argument" >"$work/out" 2>"$work/err"
  code=$?
  problem=""
  [ "$code" -eq 0 ] || problem="exit $code"
  [ -s "$work/err" ] && problem="$problem, stderr '$(cat "$work/err")'"
  if [ "$argument" = --version ]; then
    head -n 1 "$work/out" | grep -Eqx "ferrow [0-9]+\.[0-9]+\.[0-9]+" ||
      problem="$problem, first line '$(head -n 1 "$work/out")'"
  else
    grep -q "^usage: ferrow" "$work/out" || problem="$problem, no usage line"
    for option in --record --replay --fast --help --version; do
      grep -q -- "$option" "$work/out" || problem="$problem, $option not named"
    done
  fi
  if [ -n "$problem" ]; then
    fail "ferrow $argument:$problem"
  else
    echo "ok   ferrow $argument: printed, exit 0"
  fi
done

passed "every bad replay and argument refused"
