#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb of its own, started with
# any Xvfb options given before "--" (an extension turned off, say):
#   on_xvfb.sh [XVFB-OPTION...] -- COMMAND [ARGUMENT...]
set -u
options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  options+=("$1")
  shift
done
shift
command -v Xvfb >/dev/null || {
  echo "FAIL: Xvfb is not installed (scripts/setup.sh installs it)"
  exit 1
}

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display number itself and writes it once it
# takes connections: tests running side by side never meet on one.
# -noreset: by default the server resets as its last client leaves, and a
# window opening just then (the kit's OpenGL probe has just closed) is refused.
mkfifo "$work/ready"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset "${options[@]}" \
  3>"$work/ready" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 30 number <"$work/ready"
[ -n "${number:-}" ] || {
  echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"
  exit 1
}
DISPLAY=":$number" "$@"
