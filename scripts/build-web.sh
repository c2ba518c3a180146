#!/usr/bin/env bash
# Builds the web player into build-web/:
#   build-web/vomarin-web   runs a game headless in Chromium, as vomarin --headless
#   build-web/page/         the page (index.html), the engine (engine.js, engine.wasm),
#                           the tables and the built demo, served by ./run-web.sh
# It installs what it needs (Debian's emscripten and chromium; the native build's
# packages), fetches Debian's sources of FreeType, zlib, libpng and libsndfile at
# pinned versions and compiles them to WebAssembly (once), builds the native
# table writer and demo, then the engine. Exit code 4: the toolchain could not
# be installed (the caller may skip the web tests with that).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}

scripts/install-deps.sh
if ! scripts/install-deps.sh --web; then
  echo "build-web: the web toolchain (emscripten, chromium) could not be installed" >&2
  exit 4
fi

# The native side: the tables the web build reads, and the demo game.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target make_web_tables demo
mkdir -p "$out/page/tables"
build/make_web_tables "$out/page/tables"

# Debian's sources of the C libraries, compiled to WebAssembly.
scripts/web/fetch-sources.sh "$out/sources"
scripts/web/build-deps.sh "$out/sources" "$out/deps"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
emcmake cmake -S . -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release -DVOMARIN_WEB_DEPS="$out/deps" \
  -DVOMARIN_WEB_TABLES="$out/page/tables" "${launcher[@]}" >/dev/null
cmake --build "$out/cmake" -j"$(nproc)"

# The page, the runner, and the demo beside them.
cp "$out/cmake/page/engine.js" "$out/cmake/page/engine.wasm" "$out/page/"
cp platform/web/page/* "$out/page/"
rm -rf "$out/runner"
mkdir -p "$out/runner"
cp platform/web/runner/*.mjs "$out/runner/"
rm -rf "$out/page/demo"
mkdir -p "$out/page/demo"
cp build/demo/demo.ini build/demo/*.arc "$out/page/demo/"
cp -r build/demo/cd "$out/page/demo/cd"
build/sciarc manifest "$out/page/demo" > "$out/page/demo/manifest.json.tmp" 2>/dev/null &&
  mv "$out/page/demo/manifest.json.tmp" "$out/page/demo/manifest.json" ||
  rm -f "$out/page/demo/manifest.json.tmp"
cat > "$out/vomarin-web.tmp" <<'SH'
#!/bin/sh
# The web player's runner: see runner/vomarin-web.mjs.
exec node "$(dirname "$0")/runner/vomarin-web.mjs" "$@"
SH
chmod +x "$out/vomarin-web.tmp"
mv "$out/vomarin-web.tmp" "$out/vomarin-web"
echo "build-web: built $out/vomarin-web and $out/page/"
