#!/usr/bin/env bash
# Measures the game on this machine and prints one table (case, figure,
# the figure of the older path where a path changed, target, met?): the benchmarks, start-up, loading and peak memory of whole
# processes, and the CPU the game takes in a real window under Xvfb beside
# the peer games that are installed (rrootage, chromium-bsu, gunroar).
#
#   bench/run.sh              build what is missing in build/, then measure
#   BUILD=build-x bench/run.sh
#   PLAY_SECONDS=20 PEERS="rrootage" bench/run.sh
#   PLAY_ROUNDS=5 bench/run.sh              more turns of play for the medians
#   BASE_BUILD=../main/build bench/run.sh   the game of another build (main's)
#                                           beside this one in play, as the old figure
#
# CPU times are preferred to wall times: the machine may be shared.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD:-$ROOT/build}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
case "${BASE_BUILD:-/}" in /*) ;; *) BASE_BUILD="$ROOT/$BASE_BUILD" ;; esac
PLAY_SECONDS="${PLAY_SECONDS:-20}"
PLAY_ROUNDS="${PLAY_ROUNDS:-3}"
PEERS="${PEERS:-rrootage chromium-bsu gunroar}"
REPEAT="${REPEAT:-3}"
GAME="$BUILD/game"
OUT="$(mktemp -d /tmp/ferrow-measure.XXXXXX)"
XVFB_PID=""
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  rm -rf "$OUT"
}
trap cleanup EXIT

[ -f "$BUILD/CMakeCache.txt" ] || cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target ferrow ferrow_play_bench ferrow_run_probe >/dev/null || {
  echo "build failed" >&2
  exit 1
}

ROWS="$OUT/rows"
: >"$ROWS"
# row CASE FIGURE TARGET MET; row_old CASE FIGURE OLD-FIGURE TARGET MET
row() { printf '%s\t%s\t-\t%s\t%s\n' "$1" "$2" "$3" "$4" >>"$ROWS"; }
row_old() { printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$5" >>"$ROWS"; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b) ? "yes" : "NO" }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "nan" }'; }

# ---- Benchmarks ---------------------------------------------------------
echo "benchmarks..." >&2
(cd "$GAME" && SDL_AUDIODRIVER=dummy "$BUILD/bench/ferrow_play_bench" \
  --benchmark_repetitions="$REPEAT" --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 \
  --benchmark_format=json >"$OUT/bench.json" 2>/dev/null)
bench_ms() {  # median CPU time in ms of one benchmark
  python3 - "$OUT/bench.json" "$1" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
for b in data["benchmarks"]:
    if b.get("run_name") == sys.argv[2] and b.get("aggregate_name") == "median":
        print("%.4f" % (b["cpu_time"] * scale[b["time_unit"]]))
        break
else:
    print("nan")
PY
}
for name in calm_level_1 heaviest_level_559; do
  ms=$(bench_ms "BM_PlayStep/$name")
  row "play step, no drawing, $name" "$ms ms" "< 0.5 ms" "$(below "$ms" 0.5)"
done
# The old path: every image through SDL's software renderer.
ms=$(bench_ms "BM_WholeFrame/calm_level_1")
old=$(bench_ms "BM_WholeFrame/calm_level_1_sdl_blitter")
row_old "whole frame, calm_level_1" "$ms ms" "$old ms" "< 8 ms" "$(below "$ms" 8)"
ms=$(bench_ms "BM_WholeFrame/heaviest_level_559")
old=$(bench_ms "BM_WholeFrame/heaviest_level_559_sdl_blitter")
third=$(awk -v o="$old" 'BEGIN { printf "%.4f", o / 3 }')
row_old "whole frame, heaviest_level_559" "$ms ms" "$old ms" "< old / 3 = $third ms" "$(below "$ms" "$third")"
ms=$(bench_ms "BM_StartScreenFrame/own_blitter")
old=$(bench_ms "BM_StartScreenFrame/sdl_blitter")
row_old "whole frame, start screen" "$ms ms" "$old ms" "< 8 ms" "$(below "$ms" 8)"
# The old arithmetic: play's sines, cosines, arc tangents and powers from the
# C library. The portable functions may cost the heaviest frame 10% at most.
ms=$(bench_ms "BM_WholeFrame/calm_level_1")
old=$(bench_ms "BM_WholeFrame/calm_level_1_c_library")
row_old "whole frame, calm_level_1, portable arithmetic" "$ms ms" "$old ms" "-" "-"
ms=$(bench_ms "BM_WholeFrame/heaviest_level_559")
old=$(bench_ms "BM_WholeFrame/heaviest_level_559_c_library")
tenth=$(awk -v o="$old" 'BEGIN { printf "%.4f", o * 1.1 }')
row_old "whole frame, heaviest_level_559, portable arithmetic" "$ms ms" "$old ms" "< old x 1.1 = $tenth ms" "$(below "$ms" "$tenth")"
ms=$(bench_ms "BM_StartScreenFrame/own_blitter")
old=$(bench_ms "BM_StartScreenFrame/own_blitter_c_library")
row_old "whole frame, start screen, portable arithmetic" "$ms ms" "$old ms" "-" "-"
for pair in "4/8" "64/128" "256/512"; do
  ms=$(bench_ms "BM_CheckShotHits/ships:${pair%/*}/shots:${pair#*/}")
  row "CheckShotHits ${pair%/*} ships x ${pair#*/} shots" "$ms ms" "(growth)" "-"
done

# ---- A display for the windowed measurements ------------------------------
if command -v Xvfb >/dev/null; then
  for n in $(seq 91 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    # -noreset: by default the server resets when its last client leaves, and
    # a game starting just then (its OpenGL probe has just closed) is refused.
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    XVFB_PID=$!
    sleep 1
    if kill -0 "$XVFB_PID" 2>/dev/null; then
      DISPLAY_FOR_PLAY=":$n"
      break
    fi
    XVFB_PID=""
  done
fi

# ---- Start-up, loading, peak memory ----------------------------------------
echo "whole processes..." >&2
# From the start of the process to the first presented logo frame: wall time
# (noisy on a shared machine) and the CPU time the process used (steady).
first_frame() {
  local start line
  start=$(date +%s%N)
  line=$(cd "$GAME" && env "$@" "$BUILD/bench/ferrow_run_probe" first-frame 2>/dev/null)
  awk -v s="$start" -v line="$line" 'BEGIN {
    split(line, parts, /[ =]/)
    if (parts[2] != "") printf "%.1f %.1f\n", (parts[2] - s) / 1e6, parts[4]
  }'
}
startup_rows() {  # label env...
  local label="$1" wall cpu
  shift
  for i in $(seq "$REPEAT"); do first_frame "$@"; done >"$OUT/first"
  wall=$(awk '{ print $1 }' "$OUT/first" | median)
  cpu=$(awk '{ print $2 }' "$OUT/first" | median)
  row "start-up to first logo frame, $label, CPU" "$cpu ms" "< 300 ms" "$(below "$cpu" 300)"
  row "start-up to first logo frame, $label, wall" "$wall ms" "< 300 ms" "$(below "$wall" 300)"
}
startup_rows headless FERROW_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
if [ -n "${DISPLAY_FOR_PLAY:-}" ]; then
  startup_rows "window (Xvfb)" DISPLAY="$DISPLAY_FOR_PLAY" SDL_AUDIODRIVER=dummy
fi

# The old path ("whole"): the music decoded whole into memory at loading.
probe() { (cd "$GAME" && FERROW_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$BUILD/bench/ferrow_run_probe" "$@" 2>/dev/null); }
for i in $(seq 3); do probe loading; done >"$OUT/loading"
for i in $(seq 3); do probe loading whole; done >"$OUT/loading-whole"
for i in $(seq 3); do probe logo-gap; done >"$OUT/gap"
for i in $(seq 3); do probe logo-gap whole; done >"$OUT/gap-whole"
field() { sed -n "s/.*$1=\([0-9.-]*\).*/\1/p" "$OUT/${2:-loading}" | median; }
row "loading: LoadResources CPU" "$(field load_resources_cpu_ms) ms" "-" "-"
row_old "loading: SetupAudio CPU" "$(field setup_audio_cpu_ms) ms" "$(field setup_audio_cpu_ms loading-whole) ms" "-" "-"
row_old "loading: SetupAudio memory" "$(field setup_audio_rss_mb) MB" "$(field setup_audio_rss_mb loading-whole) MB" "-" "-"
gap=$(field logo_to_title_cpu_ms gap)
row_old "last logo frame to first title frame, CPU" "$gap ms" "$(field logo_to_title_cpu_ms gap-whole) ms" "< 30 ms" "$(below "$gap" 30)"

run=$(probe run 7200)
old=$(probe run 7200 whole)
mb=$(sed -n 's/.*peak_rss_mb=\([0-9.]*\).*/\1/p' <<<"$run")
row_old "peak memory, whole run of 7200 frames ($(sed -n 's/.*\(level=[0-9]*\).*/\1/p' <<<"$run"))" "$mb MB" "$(sed -n 's/.*peak_rss_mb=\([0-9.]*\).*/\1/p' <<<"$old") MB" "< 35 MB" "$(below "$mb" 35)"

# ---- In a window under Xvfb, beside the peers --------------------------------
# CPU seconds per wall second from /proc/PID/stat (utime + stime), and the
# peak resident memory, over PLAY_SECONDS of play with keys held by xdotool.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }
hold_keys() {  # window-name-pattern keys...
  local pattern="$1" window
  shift
  window=$(DISPLAY="$DISPLAY_FOR_PLAY" xdotool search --name "$pattern" 2>/dev/null | head -1)
  [ -n "$window" ] && DISPLAY="$DISPLAY_FOR_PLAY" xdotool windowfocus "$window" 2>/dev/null
  for key in "$@"; do DISPLAY="$DISPLAY_FOR_PLAY" xdotool keydown "$key" 2>/dev/null; done
}
release_keys() {
  for key in "$@"; do DISPLAY="$DISPLAY_FOR_PLAY" xdotool keyup "$key" 2>/dev/null; done
}
# measure NAME WINDOW-PATTERN "START-KEYS" "PLAY-KEYS" COMMAND...
measure_play() {
  local name="$1" pattern="$2" start_keys="$3" play_keys="$4"
  shift 4
  (cd "$PLAY_DIR" && exec env DISPLAY="$DISPLAY_FOR_PLAY" "$@" >/dev/null 2>&1) &
  local pid=$!
  sleep 3
  # Through the opening screens: tap the start keys a few times.
  for i in 1 2 3 4 5 6; do
    for key in $start_keys; do
      DISPLAY="$DISPLAY_FOR_PLAY" xdotool search --name "$pattern" windowfocus 2>/dev/null
      DISPLAY="$DISPLAY_FOR_PLAY" xdotool key "$key" 2>/dev/null
    done
    sleep 1
  done
  local child
  child=$(pgrep -P "$pid" | head -1)
  [ -n "$child" ] && pid="$child"
  hold_keys "$pattern" $play_keys
  local t0 c0 t1 c1
  t0=$(date +%s%N)
  c0=$(cpu_ticks "$pid")
  sleep "$PLAY_SECONDS"
  c1=$(cpu_ticks "$pid")
  t1=$(date +%s%N)
  local hwm
  hwm=$(awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status" 2>/dev/null)
  release_keys $play_keys
  kill "$pid" 2>/dev/null
  wait 2>/dev/null
  if [ -z "$c0" ] || [ -z "$c1" ]; then
    echo "did-not-run -"
    return
  fi
  local share
  share=$(awk -v c="$((c1 - c0))" -v hz="$(getconf CLK_TCK)" -v t="$((t1 - t0))" \
    'BEGIN { printf "%.3f", c / hz / (t / 1e9) }')
  echo "$share $hwm"
}

if [ -n "${DISPLAY_FOR_PLAY:-}" ] && command -v xdotool >/dev/null; then
  echo "play under Xvfb..." >&2
  PLAY_DIR="$OUT/game"
  mkdir -p "$PLAY_DIR"
  for folder in img model snd bgm font; do
    [ -e "$GAME/$folder" ] && ln -s "$GAME/$folder" "$PLAY_DIR/$folder"
  done
  FERROW_KEYS="space Return"
  FERROW_PLAY="Right d"
  # The other way to the screen, which the game takes where OpenGL runs on a
  # GPU; here it is Mesa's software OpenGL.
  read -r share hwm < <(measure_play "ferrow" "Ferrow" "$FERROW_KEYS" "$FERROW_PLAY" \
    env SDL_AUDIODRIVER=dummy FERROW_PRESENT=gl "$BUILD/game/ferrow")
  row "ferrow CPU in play, Xvfb, OpenGL forced (not chosen here)" "$share core" "-" "-"
  # The figure moves with the machine's state by more than a change may
  # gain, so this build and the old one take turns, PLAY_ROUNDS times, and
  # each gives its median.
  have_base=""
  [ -n "${BASE_BUILD:-}" ] && [ -x "$BASE_BUILD/game/ferrow" ] && have_base=1
  : >"$OUT/play-new"
  : >"$OUT/play-old"
  for _ in $(seq "$PLAY_ROUNDS"); do
    # In a subshell, as below: measure_play waits for its children, and the
    # script's own are Xvfb.
    (measure_play "ferrow" "Ferrow" "$FERROW_KEYS" "$FERROW_PLAY" \
      env SDL_AUDIODRIVER=dummy "$BUILD/game/ferrow") >>"$OUT/play-new"
    if [ -n "$have_base" ]; then
      (measure_play "ferrow" "Ferrow" "$FERROW_KEYS" "$FERROW_PLAY" \
        env SDL_AUDIODRIVER=dummy "$BASE_BUILD/game/ferrow") >>"$OUT/play-old"
    fi
  done
  share=$(awk '$1 ~ /^[0-9.]+$/ { print $1 }' "$OUT/play-new" | median)
  hwm=$(awk '$2 ~ /^[0-9.]+$/ { print $2 }' "$OUT/play-new" | median)
  old_share="-"
  old_hwm="-"
  if [ -n "$have_base" ]; then
    old_share="$(awk '$1 ~ /^[0-9.]+$/ { print $1 }' "$OUT/play-old" | median) core"
    old_hwm="$(awk '$2 ~ /^[0-9.]+$/ { print $2 }' "$OUT/play-old" | median) MB"
  fi
  row_old "ferrow CPU in play, Xvfb, as the game chooses" "$share core" "$old_share" "< 0.03 core" "$(below "$share" 0.03)"
  row_old "ferrow peak memory in play, Xvfb" "$hwm MB" "$old_hwm" "< 60 MB" "$(below "$hwm" 60)"
  for peer in $PEERS; do
    command -v "$peer" >/dev/null || [ -x "/usr/games/$peer" ] || continue
    # The peers run without sound: no sound device here, and their old SDL
    # does not start with SDL's dummy sound driver.
    options=()
    case "$peer" in
      rrootage) pattern="rRootage"; keys="z Return space"; play="z Left Up"; options=(-nosound) ;;
      chromium-bsu) pattern="Chromium"; keys="Return space"; play="space Left Up" ;;
      gunroar) pattern="Gunroar"; keys="z Return space"; play="z Left Up"; options=(-nosound) ;;
      *) pattern="$peer"; keys="Return"; play="space" ;;
    esac
    read -r share hwm < <(measure_play "$peer" "$pattern" "$keys" "$play" \
      "/usr/games/$peer" "${options[@]}")
    row "peer $peer CPU in play, Xvfb" "$share core" "(peer)" "-"
    row "peer $peer peak memory, Xvfb" "$hwm MB" "(peer)" "-"
  done
fi

# ---- The table -------------------------------------------------------------
{
  printf 'case\tfigure\told path\ttarget\tmet?\n'
  cat "$ROWS"
} | column -t -s $'\t'
