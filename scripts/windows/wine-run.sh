#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, in the build's own private
# prefix (never the user's ~/.wine), without Wine's debug output.
set -euo pipefail
export WINEDEBUG=-all
export WINEPREFIX=${VOMARIN_WINEPREFIX:-${TMPDIR:-/tmp}/vomarin-wine-$(id -u)}
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
if [ ! -d "$WINEPREFIX" ]; then
  "$wine" wineboot -i >/dev/null 2>&1 || true
fi
exec "$wine" "$@"
