#!/usr/bin/env bash
# Files named by paths with Japanese and Chinese folder names, on the Windows
# build under Wine: each output (--events, --audio-out, --texthook, --log,
# --screenshot) is written there and the input (--input) read from there, and
# what was written equals the native program's run with the same names (the
# log, which names the game's folder as each system spells it, must hold the
# run's trace). The settings, the player's data and the saves go to such
# folders too, never to the user's own.
# Usage: tests/windows/unicode_paths.sh NATIVE_BUILD WINDOWS_BUILD
set -uo pipefail
native=$(cd "$1" && pwd)
win=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
failed=0
# The face the demo draws its text with, from the native run's log: a link to
# it in a folder named in Chinese is the run's --font-dir, which both programs
# must then draw from.
"$native/vomarin" --headless --max-frames 30 --trace --config-dir "$work/probe" --log "$work/fonts.log" \
  "$win/demo/demo.ini" 2>/dev/null
font=$(sed -n 's/^vomarin: font: .* drawn with .* (\(.*\))$/\1/p' "$work/fonts.log" | head -n 1)
if [ ! -f "$font" ]; then
  echo "windows unicode paths: FAILED: the native run names no font file"
  exit 1
fi
# folder name | where the game itself lies (below the test's folder)
rows=(
  '田中のフォルダ|ascii'
  '测试文件夹|ascii'
  '日本語/ゲーム|here'
  '中文目录 空格|here'
)
for row in "${rows[@]}"; do
  name=${row%%|*}
  game_at=${row##*|}
  for side in native windows; do
    dir="$work/$side/$name"
    mkdir -p "$dir/存档" "$dir/字体"
    ln -s "$font" "$dir/字体/${font##*/}"
    cp "$root/demo/playthrough.txt" "$dir/入力.txt"
    if [ "$game_at" = here ]; then
      mkdir -p "$dir/游戏"
      cp "$win/demo/demo.ini" "$win"/demo/*.arc "$dir/游戏/"
      cp -r "$win/demo/cd" "$dir/游戏/cd"
      ini="$dir/游戏/demo.ini"
    else
      mkdir -p "$work/$side/game"
      cp "$win/demo/demo.ini" "$win"/demo/*.arc "$work/$side/game/"
      cp -r "$win/demo/cd" "$work/$side/game/cd"
      ini="$work/$side/game/demo.ini"
    fi
    args=(--headless --input "$dir/入力.txt" --events "$dir/事件.json" --audio-out "$dir/音声.wav"
          --texthook "$dir/文本.jsonl" --log "$dir/記録.log" --trace --screenshot "$dir/画面.png"
          --config-dir "$dir/設定" --data-dir "$dir/数据" --save-dir "$dir/存档"
          --font-dir "$dir/字体" "$ini")
    if [ $side = native ]; then
      "$native/vomarin" "${args[@]}" >"$dir/stdout" 2>"$dir/stderr"
    else
      LC_ALL=C.UTF-8 "$win/vomarin-win" "${args[@]}" >"$dir/stdout" 2>"$dir/stderr"
    fi
    echo $? >"$dir/status"
  done
  n="$work/native/$name" w="$work/windows/$name"
  problem=""
  [ "$(cat "$w/status")" = 0 ] || problem="exit $(cat "$w/status"): $(head -c 400 "$w/stderr")"
  for f in 事件.json 音声.wav 文本.jsonl 画面.png 存档/save1.dat 数据/seen.txt; do
    [ -n "$problem" ] && break
    if [ ! -s "$w/$f" ]; then
      problem="$f was not written"
    elif ! cmp -s "$n/$f" "$w/$f"; then
      problem="$f differs from the native run's"
    fi
  done
  # The playthrough's choices reached the game only if --input was read: the
  # log then traces the box the last choice asks.
  if [ -z "$problem" ] && ! grep -q 'trace: .*EndAllTasks' "$w/記録.log"; then
    problem="記録.log lacks the run's trace"
  fi
  if [ -z "$problem" ] && ! grep -q '"要退出游戏吗？"' "$w/記録.log"; then
    problem="記録.log lacks the box --input answered"
  fi
  for side in n w; do
    [ -n "$problem" ] && break
    log="$work/$([ $side = n ] && echo native || echo windows)/$name/記録.log"
    grep -q "drawn with .*/字体/${font##*/})\$" "$log" || problem="$side: the face was not read from --font-dir 字体"
  done
  if [ -n "$problem" ]; then
    echo "windows unicode paths: $name (game $game_at): FAILED: $problem"
    failed=1
  else
    echo "windows unicode paths: $name (game $game_at): passed"
  fi
done
exit $failed
