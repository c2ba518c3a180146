#!/bin/sh
# build-win/vomarin-win: runs build-win/vomarin.exe under Wine with the same
# arguments (paths of this system work as they are: Wine's drive Z: is its
# root), in the build's own Wine prefix, without Wine's debug output; its exit
# code, output, error and files are vomarin.exe's.
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX="$here/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot -i >/dev/null 2>&1 || true
fi
exec "$wine" "$here/vomarin.exe" "$@"
