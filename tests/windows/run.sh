#!/usr/bin/env bash
# The Windows build's tests, under Wine: the end-to-end games of the test
# suite run a second time through build-win/vomarin-win, and every run's exit
# code, standard output and error and every file it left (event log,
# screenshots, audio captures, settings, saves, snapshots) must be the native
# run's, byte for byte (tests/support/web_twin.h, which the web player uses
# too). Skipped, saying so, when the toolchain cannot be installed.
# Usage: tests/windows/run.sh [NATIVE_BUILD]
set -uo pipefail
cd "$(dirname "$0")/../.."
native=$(cd "${1:-build}" && pwd)
mkdir -p build-win
scripts/build-windows.sh >build-win/build.log 2>&1
status=$?
if [ $status = 4 ]; then
  echo "windows tests: skipped (the Windows toolchain could not be installed)"
  exit 0
fi
if [ $status != 0 ]; then
  tail -n 40 build-win/build.log
  echo "windows tests: the Windows build FAILED"
  exit 1
fi
runner=$PWD/build-win/vomarin-win

# The floors' unit tests (vm, gfx, text, audio), built for Windows and run under
# Wine by ctest (CMake's cross-compiling emulator).
# As for the twins below, what fails runs once more alone: Wine now and then
# fails to start a program on a loaded machine.
if ! ctest --test-dir build-win -j"${VOMARIN_WINDOWS_JOBS:-6}" --timeout 300 --output-on-failure &&
   ! ctest --test-dir build-win --rerun-failed -j1 --timeout 300 --output-on-failure; then
  echo "windows unit tests: FAILED"
  exit 1
fi

# The confinement table on the Windows host. Wine makes no Windows links, so
# the host's own links (which Wine follows) stand in for a game's: a folder of
# the test's own holds one into the game folder and one out of it.
links=$(mktemp -d)
trap 'rm -rf "$links"' EXIT
mkdir -p "$links/game/sub"
printf secret > "$links/outside.txt"
printf inside > "$links/game/sub/file.txt"
ln -s ../outside.txt "$links/game/outlink"
ln -s sub/file.txt "$links/game/inlink"
ln -s ../missing.txt "$links/game/dangling"
if ! VOMARIN_WINDOWS_LINKS=$links scripts/windows/wine-run.sh build-win/windows_confinement_tests.exe; then
  echo "windows confinement: FAILED"
  exit 1
fi
echo "windows confinement: passed"

# The desktop program in a real window: vomarin.exe under Wine with Xvfb (SDL2
# through Wine's X11 driver) replays no input for three seconds and its first
# picture, read back from the window, must be the headless engine's.
if command -v Xvfb >/dev/null; then
  shots=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$shots/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -s "$shots/display" ] && break; sleep 0.1; done
  : >"$shots/none.in"
  DISPLAY=:$(cat "$shots/display") timeout 120 "$runner" --input "$shots/none.in" --max-time 3000 \
    --screenshot "$shots/window.png" build-win/demo/demo.ini 2>"$shots/window.err"
  "$native/vomarin" --headless --max-time 3000 --screenshot "$shots/headless.png" build-win/demo/demo.ini 2>/dev/null
  kill $xvfb 2>/dev/null
  if ! cmp -s "$shots/window.png" "$shots/headless.png"; then
    echo "windows desktop: FAILED (the window's first picture is not the headless one)"
    cat "$shots/window.err"
    rm -rf "$shots"
    exit 1
  fi
  rm -rf "$shots"
  echo "windows desktop: passed"
fi

# Paths in Japanese and Chinese: every output and input the user names, the
# game's own folder, the settings, data and save folders.
if ! tests/windows/unicode_paths.sh "$native" build-win; then
  echo "windows unicode paths: FAILED"
  exit 1
fi

# --import-reg HKCU: values the original program left in the registry (put
# there with Wine's regedit) arrive in the game's settings file.
reg=$(mktemp -d)
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Ovra\\Demo]\r\n"Volume"=dword:00000007\r\n"Name"="Lake"\r\n' >"$reg/old.reg"
WINEPREFIX=$PWD/build-win/wine-prefix WINEDEBUG=-all "$(command -v wine64 || echo /usr/lib/wine/wine64)" regedit /S "$reg/old.reg" 2>/dev/null
"$runner" --headless --max-frames 2 --config-dir "$reg/config" --import-reg HKCU build-win/demo/demo.ini 2>/dev/null
if ! grep -qx '"Volume"=dword:00000007' "$reg/config/demo.reg" || ! grep -qx '"Name"=sz:"Lake"' "$reg/config/demo.reg"; then
  echo "windows registry import: FAILED"
  cat "$reg/config/demo.reg" 2>/dev/null
  rm -rf "$reg"
  exit 1
fi
rm -rf "$reg"
echo "windows registry import: passed"
# regedit leaves the prefix's desktop running without a display: end it, so a
# later window gets one of its own.
WINEPREFIX=$PWD/build-win/wine-prefix "$(command -v wineserver || echo /usr/lib/wine/wineserver64)" -k 2>/dev/null || true

# Every headless game of the suite but: the desktop and the debugger (not
# headless runs), runs killed or signalled on purpose, and those that name
# the system's own devices (/dev/zero, /dev/full: Windows has none).
tests=(
  'Graphics\.' 'TextScripts\.' 'InputCommands\.' 'AudioRun\.' 'Audio\.'
  'Settings\.(ValuesWritten|DateAndTime|TheStopwatch|AWineRegistry|ABrokenWine)' 'SaveFolder\.' 'DemoSettings\.'
  'Scripts\.' 'SystemCommands\.' 'Startup\.' 'Branches/Demo\.' 'Demo/MenuKeys\.' 'Demo/FastForward\.'
  'ReadSkip\.' 'AutoMode\.' 'FastForward\.'
  'Demo/SnapshotRoundTrip\..*/(street_name|street_mid_wipe|lake_settings|lake_loaded)$' 'Files/SnapshotRefused\.'
  'Outputs\.' 'ScriptProject\.'
)
regex=$(IFS='|'; echo "^(${tests[*]})")
VOMARIN_E2E_WEB=$runner ctest --test-dir "$native" -L e2e -R "$regex" -E 'Outputs\.EveryFailingOutput' \
  -j"${VOMARIN_WINDOWS_JOBS:-6}" --timeout 600 --output-on-failure
status=$?
# Wine itself now and then fails to start a program on a loaded machine (exit
# code 1 before the program has said a word): what failed runs once more, alone,
# and a game that differs from the native run fails again there.
if [ $status != 0 ]; then
  echo "windows e2e twins: running the failed ones again, one at a time"
  VOMARIN_E2E_WEB=$runner ctest --test-dir "$native" --rerun-failed -j1 --timeout 600 --output-on-failure
  status=$?
fi
echo "windows e2e twins: $([ $status = 0 ] && echo passed || echo FAILED)"
exit $status
