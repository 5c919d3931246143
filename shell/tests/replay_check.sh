#!/usr/bin/env bash
# Plays a recorded run back headless and unpaced and compares its summary
# line with the stored one.
#   replay_check.sh FERROW REPLAY SUMMARY
set -u
ferrow=$1
replay=$2
stored=$(cat "$3")

played=$(env -u DISPLAY -u WAYLAND_DISPLAY "$ferrow" --replay "$replay" --fast)
code=$?
if [ "$code" -ne 0 ]; then
  echo "the replay of $replay ended with exit code $code"
  exit 1
fi
if [ "$played" != "$stored" ]; then
  echo "the replay of $replay gives another summary"
  echo "  stored: $stored"
  echo "  played: $played"
  exit 1
fi
echo "$played"
