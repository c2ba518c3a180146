#!/bin/sh
# Desktop idle cost on a virtual X server: a game whose every task sits in a
# timed wait ("wait", the target is at most 0.3 %), or the demo at its title
# menu with its CD music playing ("title", at most 0.5 %). Prints the engine's
# CPU time over 10 s as a percentage of one core.
#   bench/desktop_idle.sh [BUILD_DIR] [wait|title]
set -eu
build=${1:-build}
scene=${2:-wait}
work=$(mktemp -d)
xvfb=
game=
cleanup() {
    [ -n "$game" ] && kill "$game" 2>/dev/null && wait "$game" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

cat >"$work/main.asm" <<'ASM'
        OpenSystem 640, 480, 1, 4, s0, g0
        CreateBitmap 0, 640, 480, 0
        FillBitmap 0, 40, 60, 90, 255
        SetLayers 0
        Wait 30000
        EndAllTasks
ASM
if [ "$scene" = title ]; then
  # The demo as built, on a copy with its own settings folder: a fresh title.
  cp -r "$build/demo" "$work/game"
  rm -f "$work/game/save1.dat"
  game_dir=$work/game
  args="--config-dir $work/config"
else
  "$build/sciasm" "$work/main.asm" -o "$work/main.bin"
  "$build/sciarc" create "$work/scripts.arc" "$work/main.bin" >/dev/null
  printf 'scripts.arc\r\n' >"$work/game.ini"
  game_dir=$work
  args=
fi

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
i=0
while [ ! -s "$work/display" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done
display=":$(cat "$work/display")"

# shellcheck disable=SC2086
DISPLAY=$display SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$work "$build/vomarin" $args "$game_dir" &
game=$!
sleep 2  # past start-up and the first picture
if [ -n "${IDLE_STRACE:-}" ]; then timeout 2 strace -c -p "$game" 2>"$work/strace" >/dev/null || true; grep -v "^strace:" "$work/strace" | head -14; fi
if [ -n "${IDLE_PERF:-}" ]; then perf record -o "$work/perf.data" -t "$game" -- sleep 5 >/dev/null 2>&1; perf report -i "$work/perf.data" --no-children --stdio 2>/dev/null | grep -E "^ +[0-9]" | head -25; fi

# Nanoseconds on a CPU of all the engine's threads (the scheduler's own count,
# finer than the clock ticks of /proc/PID/stat), and of each thread by name.
runtime() { cat /proc/"$game"/task/*/schedstat | awk '{ s += $1 } END { printf "%d", s }'; }
threads() {
  for t in /proc/"$game"/task/*; do
    printf '%s/%s %s\n' "$(cat "$t/comm")" "${t##*/}" "$(awk '{ print $1 }' "$t/schedstat")"
  done
}
threads >"$work/before"
before=$(runtime)
sleep 10
after=$(runtime)
threads >"$work/after"
awk -v d=$((after - before)) 'BEGIN { printf "desktop idle ('"$scene"'): %.2f %% of one core over 10 s\n", 100 * d / 1e10 }'
# Per thread, for the profile of what is left.
awk 'NR == FNR { b[$1] += $2; next } { a[$1] += $2 } END { for (n in a) if (a[n] > b[n]) printf "  %-22s %.2f %%\n", n, 100 * (a[n] - b[n]) / 1e10 }' "$work/before" "$work/after"
