#!/usr/bin/env bash
# The page downloads a face of a collection as a file of that face alone
# (scripts/web/copy-faces.py): each such file must draw every glyph as the
# collection's face does natively (face_extract_probe), and a face of another
# index must not pass for it.
# Usage: tests/web/faceextracts.sh [NATIVE_BUILD] [PAGE]
set -uo pipefail
cd "$(dirname "$0")/../.."
probe=${1:-build}/face_extract_probe
page=${2:-build-web/page}
passed=0
failed=0
faces=$(python3 -c '
import json, sys
for key, url in json.load(open(sys.argv[1] + "/tables/fonts.json")):
    if "#" in key:
        path, index = key.rsplit("#", 1)
        print(path + "\t" + index + "\t" + sys.argv[1] + "/" + url)
' "$page")
while IFS=$'\t' read -r path index file; do
  [ -n "$path" ] || continue
  if out=$("$probe" "$path" "$index" "$file"); then
    passed=$((passed + 1))
    echo "  $out"
  else
    failed=$((failed + 1))
    echo "FAILED: $out"
  fi
done <<<"$faces"
# The probe tells faces apart: the first face alone against the collection's
# other faces (their widths or glyphs differ).
first=$(head -n 1 <<<"$faces")
if [ -n "$first" ]; then
  IFS=$'\t' read -r path index file <<<"$first"
  for other in 0 1 2; do
    [ "$other" = "$index" ] && continue
    "$probe" "$path" "$other" "$file" >/dev/null 2>&1 || continue
    failed=$((failed + 1))
    echo "FAILED: face $other of $path passes for the file of face $index alone"
  done
fi
echo "web face files: $passed passed, $failed failed"
[ $failed = 0 ]
