#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz and runs each of them for
# a bounded time from the seed corpus in fuzz/corpus/<target>.
#
#   fuzz/run.sh SECONDS [TARGET...]        build, then run the targets
#   fuzz/run.sh --no-build SECONDS [TARGET...]
#   fuzz/run.sh --build-only
#
# A fuzzer keeps to one core, so as many run at once as there are cores.
#
# New inputs that reach further go to build-fuzz/corpus/<target>, never into
# the repository; crashes, leaks and time-outs go to build-fuzz/artifacts/<target>
# and make the script fail. Every input gets a time limit of its own, since a
# decoder can spin on crafted data.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

build=1
run=1
if [[ "${1:-}" == "--no-build" ]]; then
  build=0
  shift
elif [[ "${1:-}" == "--build-only" ]]; then
  run=0
  shift
fi
if [[ $run -eq 1 ]]; then
  seconds="${1:?usage: fuzz/run.sh [--no-build] SECONDS [TARGET...]}"
  shift
fi
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  targets=(key_config audio_config score_table mqo x_model replay_file)
fi

if [[ $build -eq 1 ]]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFERROW_FUZZ=ON -DFERROW_BENCHMARKS=OFF >/dev/null
  cmake --build build-fuzz --target ferrow_fuzzers -j "$(nproc)"
fi
[[ $run -eq 1 ]] || exit 0

per_input_timeout="${FERROW_FUZZ_TIMEOUT:-10}"
# The targets write every input to a file: a memory-backed folder keeps that
# from dominating the run.
if [[ -d /dev/shm && -w /dev/shm ]]; then
  export TMPDIR=/dev/shm
fi
# assimp leaks the half-built scene when it gives up on a broken X file; that
# is the system library's, not ours, and our own leaks are still reported.
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan_suppressions.txt"
# fuzz TARGET: runs one target for the given time; its report is printed
# whole when it ends, so that the reports of targets running at once do not mix.
fuzz() {
  local target="$1"
  local corpus="$root/build-fuzz/corpus/$target"
  local artifacts="$root/build-fuzz/artifacts/$target"
  local log="build-fuzz/fuzz_$target.log"
  mkdir -p "$corpus" "$artifacts"
  local max_len=4096
  case "$target" in mqo | x_model | replay_file) max_len=16384 ;; esac
  local asan_options=detect_leaks=1
  # assimp crashes on many broken X files inside the loader's child process,
  # where the game survives it; symbolising each of those reports would cost
  # seconds per input. Its huge allocations there end in the child too.
  local extra=()
  if [[ "$target" == x_model ]]; then
    asan_options+=":symbolize=0"
    extra=(-malloc_limit_mb=1000000)
  fi
  local status=0
  ASAN_OPTIONS="$asan_options" UBSAN_OPTIONS=print_stacktrace=1 \
    "$root/build-fuzz/fuzz/fuzz_$target" "$corpus" "$root/fuzz/corpus/$target" \
    -max_total_time="$seconds" -timeout="$per_input_timeout" -max_len="$max_len" \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "${extra[@]}" \
    2>"$log" || status=$?
  echo "== fuzz_$target for ${seconds}s"
  if [[ $status -ne 0 ]]; then
    echo "fuzz_$target FAILED: see $log and $artifacts/" >&2
    tail -n 40 "$log" >&2
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb|new_units_added)|cov:' "$log" | tail -n 4 || true
  return $status
}

status=0
running=0
for target in "${targets[@]}"; do
  if [[ $running -ge $(nproc) ]]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  fuzz "$target" &
  running=$((running + 1))
done
while [[ $running -gt 0 ]]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
