#!/usr/bin/env bash
# The page downloads a face of a collection as a file of that face alone, and
# a large face's glyphs of one code page as a file of their own
# (scripts/web/copy-faces.py): each such file must draw as the catalog's face
# does natively (face_extract_probe: every glyph of a face alone, every code
# the code page decodes of a code page's glyphs), and the probe must tell
# another face or another code page apart.
# Usage: tests/web/faceextracts.sh [NATIVE_BUILD] [PAGE]
set -uo pipefail
cd "$(dirname "$0")/../.."
probe=${1:-build}/face_extract_probe
page=${2:-build-web/page}
passed=0
failed=0
# path, index, the page's file, and the code page (none for a face alone).
faces=$(python3 -c '
import json, sys
for key, url in json.load(open(sys.argv[1] + "/tables/fonts.json")):
    if "#" in key:
        path, rest = key.rsplit("#", 1)
        index, _, codepage = rest.partition("@")
        print("\t".join([path, index, sys.argv[1] + "/" + url, codepage]))
' "$page")
while IFS=$'\t' read -r path index file codepage; do
  [ -n "$path" ] || continue
  if out=$("$probe" "$path" "$index" "$file" ${codepage:+"$codepage"}); then
    passed=$((passed + 1))
    echo "  $out"
  else
    failed=$((failed + 1))
    echo "FAILED: $out"
  fi
done <<<"$faces"
# The probe tells faces apart: a face alone against the collection's other
# faces, and a code page's glyphs against another code page.
alone=$(awk -F'\t' '$4 == ""' <<<"$faces" | head -n 1)
if [ -n "$alone" ]; then
  IFS=$'\t' read -r path index file codepage <<<"$alone"
  for other in 0 1 2; do
    [ "$other" = "$index" ] && continue
    "$probe" "$path" "$other" "$file" >/dev/null 2>&1 || continue
    failed=$((failed + 1))
    echo "FAILED: face $other of $path passes for the file of face $index alone"
  done
fi
sub=$(awk -F'\t' '$4 != ""' <<<"$faces" | head -n 1)
if [ -n "$sub" ]; then
  IFS=$'\t' read -r path index file codepage <<<"$sub"
  other=$([ "$codepage" = 932 ] && echo 936 || echo 932)
  if "$probe" "$path" "$index" "$file" "$other" >/dev/null 2>&1; then
    failed=$((failed + 1))
    echo "FAILED: the glyphs of code page $codepage of $path pass for code page $other"
  fi
fi
[ -n "$faces" ] || echo "web face files: no face alone or code page's glyphs in $page"
echo "web face files: $passed passed, $failed failed"
[ $failed = 0 ]
