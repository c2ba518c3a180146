#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan, UBSan) in build-fuzz and runs each
# on its corpus for a fixed time; any crash, leak, timeout or sanitizer report
# fails the run and leaves the input in build-fuzz/artifacts/.
#
#   scripts/fuzz.sh [SECONDS] [WORKERS] [TARGET...]
#
# SECONDS per target (default 30, the CI run); WORKERS > 1 runs each target in
# libFuzzer's fork mode with that many processes (for long runs). The targets
# run side by side. FUZZ_RUNS=N ends a target after N executions (whichever of
# the time and the count comes first); FUZZ_KEEP_GOING=1 lets a fork-mode run
# go on past a finding, collecting every input in build-fuzz/artifacts/.
# Long campaigns use both, e.g. FUZZ_RUNS=10500000 FUZZ_KEEP_GOING=1
# scripts/fuzz.sh 3600 4 fuzz_tpw. New inputs the fuzzer finds go to build-fuzz/corpus/, never
# into fuzz/corpus/: a finding is copied there by hand as regress-<what>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
workers=${2:-1}
shift $(( $# > 2 ? 2 : $# ))
build=build-fuzz

cmake -S . -B "$build" -DVOMARIN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DVOMARIN_TESTS=OFF -DVOMARIN_BENCH=OFF -DVOMARIN_DESKTOP=OFF >/dev/null
cmake --build "$build" --target fuzzers -j"$(nproc)" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

dict_for() {
  case "$1" in
    fuzz_archive|fuzz_tpw) echo fuzz/dict/tpw.dict ;;
    fuzz_image) echo fuzz/dict/image.dict ;;
    fuzz_interpreter) echo fuzz/dict/interpreter.dict ;;
    fuzz_input_script) echo fuzz/dict/input.dict ;;
    fuzz_settings_file) echo fuzz/dict/settings.dict ;;
    fuzz_dap_condition) echo fuzz/dict/condition.dict ;;
    *) echo "" ;;
  esac
}

# Inputs larger than libFuzzer's default of 4 KB where size itself is the attack.
max_len_for() {
  case "$1" in
    fuzz_settings_file) echo 1048576 ;;
    *) echo "" ;;
  esac
}

mkdir -p "$build/artifacts" "$build/logs"
pids=()
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  mkdir -p "$work"
  touch "$build/logs/$t.started"
  args=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$build/artifacts/$t-")
  dict=$(dict_for "$t")
  [ -n "$dict" ] && args+=(-dict="$dict")
  max_len=$(max_len_for "$t")
  [ -n "$max_len" ] && args+=(-max_len="$max_len")
  [ -n "${FUZZ_RUNS:-}" ] && args+=(-runs="$FUZZ_RUNS")
  if [ "$workers" -gt 1 ]; then
    args+=(-fork="$workers")
    if [ "${FUZZ_KEEP_GOING:-0}" = 1 ]; then
      args+=(-ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
    else
      args+=(-ignore_crashes=0)
    fi
  fi
  # The first folder receives what the run finds; the seeds and regressions are read only.
  "$build/fuzz/$t" "${args[@]}" "$work" "fuzz/corpus/$t" >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  # A run that goes on past a finding still leaves its input here.
  found=$(find "$build/artifacts" -maxdepth 1 -name "$t-*" -newer "$build/logs/$t.started" | head -5)
  if [ "$status" -eq 0 ] && [ -z "$found" ]; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$' | awk '{s+=$1} END {print s}' || true)
    # Fork mode prints no final stats of its own: its last status line has the total.
    [ -z "$runs" ] && runs=$(grep -o '^#[0-9]*:' "$build/logs/$t.log" | tail -1 | tr -d '#:' || true)
    echo "fuzz: $t ok (${runs:-?} runs in ${seconds}s)"
  else
    echo "fuzz: $t FAILED, see $build/logs/$t.log and $build/artifacts/" >&2
    grep -E 'ERROR|runtime error|invariant|Test unit written' "$build/logs/$t.log" | head -5 >&2 || true
    [ -n "$found" ] && echo "$found" >&2
    failed=1
  fi
done
exit $failed
