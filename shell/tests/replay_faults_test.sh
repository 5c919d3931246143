#!/usr/bin/env bash
# Replay files that are missing, cut short or damaged end with a message on
# stderr and exit code 1: no crash, no summary line. Unknown arguments end
# with the usage line and exit code 2; --help and --version print and end with 0.
#   replay_faults_test.sh FERROW REPLAY
set -u
ferrow=$1
good=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
size=$(stat -c %s "$good")
failures=0

# expect_failure NAME FILE PATTERN: the replay of FILE must fail with PATTERN on stderr.
expect_failure() {
  local name=$1 file=$2 pattern=$3
  env -u DISPLAY -u WAYLAND_DISPLAY "$ferrow" --replay "$file" --fast >"$work/out" 2>"$work/err"
  local code=$?
  if [ "$code" -ne 1 ] || [ -s "$work/out" ] || ! grep -Eq "^ferrow: .*($pattern)" "$work/err"; then
    echo "FAIL $name: exit $code, stdout '$(cat "$work/out")', stderr '$(cat "$work/err")'"
    failures=$((failures + 1))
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
    echo "FAIL record to $target: exit $code, stdout '$(cat "$work/out")', stderr '$(cat "$work/err")'"
    failures=$((failures + 1))
  else
    echo "ok   record to $target: refused, exit 1"
  fi
done
[ -z "$(ls -A "$work/folder")" ] || { echo "FAIL files made in $work/folder"; failures=$((failures + 1)); }

# Arguments the game does not know: the usage line and exit code 2, nothing played.
for arguments in "--bogus" "--fast" "--replay" "--record $work/x --fast" "--replay $good extra"; do
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY "$ferrow" $arguments >"$work/out" 2>"$work/err"
  code=$?
  if [ "$code" -ne 2 ] || [ -s "$work/out" ] || ! grep -q "^usage: ferrow" "$work/err"; then
    echo "FAIL ferrow $arguments: exit $code, stderr '$(cat "$work/err")'"
    failures=$((failures + 1))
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
    echo "FAIL ferrow $argument:$problem"
    failures=$((failures + 1))
  else
    echo "ok   ferrow $argument: printed, exit 0"
  fi
done

[ "$failures" -eq 0 ]
