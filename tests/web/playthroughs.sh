#!/usr/bin/env bash
# The demo's scripted playthroughs through the web player (build-web/vomarin-web,
# the engine in headless Chromium) and through the native engine, with the same
# arguments: the exit codes, the event logs, the text hook, the settings and
# save files must be the same bytes, and the screenshots and audio captures
# must also match the demo's goldens (demo/goldens.txt).
# Usage: tests/web/playthroughs.sh [NATIVE_BUILD] [WEB_BUILD]
set -uo pipefail
cd "$(dirname "$0")/../.."
native=${1:-build}/vomarin
web=${2:-build-web}/vomarin-web
game=${1:-build}/demo
work=$(mktemp -d "${TMPDIR:-/tmp}/vomarin-web-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() {  # NAME CONDITION-EXIT-CODE
  if [ "$2" = 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $1"
  fi
}

fnv1a() {
  python3 -c 'import sys
h = 0xcbf29ce484222325
for b in open(sys.argv[1], "rb").read():
    h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
print("%016x" % h)' "$1"
}

for run in street:playthrough.txt lake:playthrough_lake.txt; do
  name=${run%%:*}
  input=demo/${run#*:}
  for side in native web; do
    out=$work/$name/$side
    mkdir -p "$out/shots"
    cp -r "$game" "$out/game"
    rm -f "$out/game/save1.dat"
    args=(--headless --config-dir "$out/config" --input "$input" --events "$out/events.jsonl"
          --audio-out "$out/shots/audio.wav" --texthook "$out/texts.jsonl" --screenshot "$out/final.png")
    while read -r _ _ ms file; do
      args+=(--screenshot-at "$ms:$out/shots/$file")
    done < <(grep '^# shot ' "$input")
    program=$native
    [ $side = web ] && program=$web
    "$program" "${args[@]}" "$out/game" >"$out/stdout" 2>"$out/stderr"
    echo $? >"$out/exit-code"
  done
  n=$work/$name/native
  w=$work/$name/web
  if [ "$(cat "$w/exit-code")" = 3 ]; then
    echo "the web player could not run $name:"
    cat "$w/stderr"
  fi
  # Every file the native run wrote, the web run wrote the same.
  while read -r f; do
    case $f in game/CMakeFiles/* | game/Makefile | game/cmake_install.cmake | game/demo_assets | game/main.bin) continue ;; esac
    cmp -s "$n/$f" "$w/$f"
    check "$name: $f differs from the native run's" $?
  done < <(cd "$n" && find . -type f | sed 's|^\./||' | sort)
  # And the pictures and sound are the goldens'.
  while read -r gname gfile ghash; do
    [ "$gname" = "$name" ] || continue
    [ "$(fnv1a "$w/shots/$gfile" 2>/dev/null)" = "$ghash" ]
    check "$name: $gfile is not the golden $ghash" $?
  done < <(grep -v '^#' demo/goldens.txt)
done
# An input file named at the root that does not exist: the same refusal and
# exit code as the native engine's, not a run that could not start.
missing=/vomarin-missing-input-$$
for side in native web; do
  program=$native
  [ $side = web ] && program=$web
  "$program" --headless --input "$missing" "$game" >/dev/null 2>"$work/missing-$side.err"
  echo $? >"$work/missing-$side.code"
done
cmp -s "$work/missing-native.code" "$work/missing-web.code" && cmp -s "$work/missing-native.err" "$work/missing-web.err"
same=$?
check "a missing input file at the root: the web player answered $(cat "$work/missing-web.code"): $(head -c 300 "$work/missing-web.err")" $same

echo "web playthroughs: $passed passed, $failed failed"
[ $failed = 0 ]
