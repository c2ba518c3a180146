#!/bin/sh
# Desktop idle cost: a game whose every task waits, on a virtual X server.
# Prints the engine's CPU time over 10 s as a percentage of one core
# (the target is at most 2 %).
#   bench/desktop_idle.sh [BUILD_DIR]
set -eu
build=${1:-build}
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
"$build/sciasm" "$work/main.asm" -o "$work/main.bin"
"$build/sciarc" create "$work/scripts.arc" "$work/main.bin" >/dev/null
printf 'scripts.arc\r\n' >"$work/game.ini"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
i=0
while [ ! -s "$work/display" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done
display=":$(cat "$work/display")"

DISPLAY=$display SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$work "$build/vomarin" "$work" &
game=$!
sleep 2  # past start-up and the first picture

ticks() { awk '{ print $14 + $15 }' "/proc/$game/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep 10
after=$(ticks)
awk -v d=$((after - before)) -v hz="$hz" 'BEGIN { printf "desktop idle: %.2f %% of one core over 10 s (%d ticks at %d Hz)\n", 100 * d / hz / 10, d, hz }'
