#!/usr/bin/env bash
# Builds the engine and the demo game, then plays it: in a window when a
# display exists, otherwise headless with a scripted playthrough that writes
# screenshots.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target vomarin demo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/vomarin build/demo
fi
# Headless: the playthrough runs on a copy of the game with its own settings
# folder, so it starts from a fresh title screen and leaves the player's
# settings and saves alone.
out=build/demo-shots
rm -rf "$out"
mkdir -p "$out"
cp -r build/demo "$out/game"
rm -f "$out/game/save1.dat"
shots=()
while read -r _ _ ms file; do
  shots+=(--screenshot-at "$ms:$out/$file")
done < <(grep '^# shot ' demo/playthrough.txt)
build/vomarin --headless --config-dir "$out/config" --input demo/playthrough.txt \
  --events "$out/events.jsonl" --audio-out "$out/audio.wav" "${shots[@]}" \
  --screenshot "$out/final.png" "$out/game"
echo "No display found: the demo ran headless with demo/playthrough.txt."
echo "Screenshots of the key scenes: $out/*.png"
echo "Event log:  $out/events.jsonl"
echo "Sound:      $out/audio.wav"
echo "To play it yourself, run build/vomarin build/demo on a desktop."
