#!/usr/bin/env bash
# Builds the engine and the demo game, then plays it: in a window when a
# display exists, otherwise headless with a scripted playthrough that writes
# screenshots.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/vomarin build/demo
fi
out=build/demo-shots
mkdir -p "$out"
build/vomarin --headless --input demo/playthrough.txt --events "$out/events.jsonl" \
  --screenshot "$out/final.png" build/demo
echo "No display found: the demo ran headless."
echo "Event log:  $out/events.jsonl"
echo "Screenshot: $out/final.png"
