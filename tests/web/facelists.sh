#!/usr/bin/env bash
# The page lists the Japanese faces (what a game's face list shows, widths
# included) from the font catalog, without downloading any face: the web
# build's list, made with no face file at all, must be the native build's,
# read from the files, line for line.
# Usage: tests/web/facelists.sh [NATIVE_BUILD] [WEB_CMAKE_BUILD]
set -uo pipefail
cd "$(dirname "$0")/../.."
native=$("${1:-build}/face_list_probe")
web=$(node "${2:-build-web/cmake}/face_list_probe.js" 2>&1 | cut -c1-600 | head -n 400)
failed=0
if [ "$native" != "$web" ]; then
  failed=1
  echo "FAILED: the web build's face list differs from the native one:"
  diff <(echo "$native") <(echo "$web") | head -n 20
fi
count=$(sed -n 's/^faces //p' <<<"$native")
if [ -z "$count" ] || [ "$count" = 0 ]; then
  failed=1
  echo "FAILED: the native probe listed no Japanese face"
fi
# A face without its file is listed 8 wide: the native list must hold other
# widths, or the comparison would not tell a catalog width from a missing one.
if ! grep -q '^face.* width \([0-79]\|[0-9][0-9]\)' <<<"$native"; then
  failed=1
  echo "FAILED: every native face is 8 wide; the comparison shows nothing"
fi
echo "web face list: ${count:-0} faces, $([ $failed = 0 ] && echo "the same" || echo "different")"
[ $failed = 0 ]
