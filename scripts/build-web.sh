#!/usr/bin/env bash
# Builds the web player into build-web/:
#   build-web/vomarin-web   runs a game headless in Chromium, as vomarin --headless
#   build-web/bench-web     runs a benchmark of bench/ in Chromium (bench/web_ratio.sh)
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
cmake --build build -j"$(nproc)" --target make_web_tables demo sciarc
mkdir -p "$out/page/tables"
build/make_web_tables "$out/page/tables"

# Debian's sources of the C libraries, compiled to WebAssembly, kept between
# builds (and clones) in VOMARIN_WEB_CACHE, by default the user's cache folder.
cache_home=${XDG_CACHE_HOME:-${HOME:+$HOME/.cache}}
cache=${VOMARIN_WEB_CACHE:-${cache_home:-$out/cache}/vomarin-web}
scripts/web/fetch-sources.sh "$cache/sources"
scripts/web/build-deps.sh "$cache/sources" "$cache/deps"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
emcmake cmake -S . -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release -DVOMARIN_WEB_DEPS="$cache/deps" \
  -DVOMARIN_WEB_TABLES="$out/page/tables" "${launcher[@]}" >/dev/null
cmake --build "$out/cmake" -j"$(nproc)" --target vomarin-web codepage_probe kernel_probe
# The benchmarks of bench/ for the browser's benchmark page (build-web/bench-web).
if [ -f "$cache/deps/lib/libbenchmark.a" ]; then
  cmake --build "$out/cmake" -j"$(nproc)" --target web_benches
fi
# The player page's engine: the same sources with Asyncify (and so without
# WebAssembly exceptions), in a build of its own.
emcmake cmake -S . -B "$out/cmake-player" -DCMAKE_BUILD_TYPE=Release -DVOMARIN_WEB_DEPS="$cache/deps" \
  -DVOMARIN_WEB_TABLES="$out/page/tables" -DVOMARIN_WEB_WASM_EH=OFF "${launcher[@]}" >/dev/null
cmake --build "$out/cmake-player" -j"$(nproc)" --target vomarin-player

# The faces the font catalog names, for the player page: served from fonts/
# (links to this machine's files) and put back at their own paths in the page.
rm -rf "$out/page/fonts"
mkdir -p "$out/page/fonts"
python3 - "$out/page" <<'PY'
import json, os, sys
page = sys.argv[1]
faces = []
for line in open(os.path.join(page, "tables", "fonts.catalog"), encoding="utf-8"):
    f = line.rstrip("\n").split("\t")
    if f[0] == "font" and os.path.isfile(f[1]) and f[1] not in [p for p, _ in faces]:
        url = "fonts/%d-%s" % (len(faces), os.path.basename(f[1]))
        os.symlink(f[1], os.path.join(page, url))
        faces.append((f[1], url))
with open(os.path.join(page, "tables", "fonts.json.tmp"), "w") as out:
    json.dump(faces, out)
os.replace(os.path.join(page, "tables", "fonts.json.tmp"), os.path.join(page, "tables", "fonts.json"))
PY

# The page, the runner, and the demo beside them.
cp "$out/cmake/page/engine.js" "$out/cmake/page/engine.wasm" "$out/cmake-player/page/player-engine.js" \
   "$out/cmake-player/page/player-engine.wasm" "$out/page/"
cp platform/web/page/* "$out/page/"
rm -rf "$out/page/bench"
if [ -d "$out/cmake/page/bench" ]; then
  mkdir -p "$out/page/bench"
  cp "$out/cmake/page/bench/"*.js "$out/cmake/page/bench/"*.wasm "$out/page/bench/"
fi
rm -rf "$out/runner"
mkdir -p "$out/runner"
cp platform/web/runner/*.mjs "$out/runner/"
rm -rf "$out/page/demo"
mkdir -p "$out/page/demo"
cp build/demo/demo.ini build/demo/*.arc "$out/page/demo/"
cp -r build/demo/cd "$out/page/demo/cd"
# The page opens a served game by its manifest.
build/sciarc manifest "$out/page/demo"
cat > "$out/vomarin-web.tmp" <<'SH'
#!/bin/sh
# The web player's runner: see runner/vomarin-web.mjs.
exec node "$(dirname "$0")/runner/vomarin-web.mjs" "$@"
SH
chmod +x "$out/vomarin-web.tmp"
mv "$out/vomarin-web.tmp" "$out/vomarin-web"
cat > "$out/bench-web.tmp" <<'SH'
#!/bin/sh
# The benchmarks in the browser: see runner/bench-web.mjs.
exec node "$(dirname "$0")/runner/bench-web.mjs" "$@"
SH
chmod +x "$out/bench-web.tmp"
mv "$out/bench-web.tmp" "$out/bench-web"
echo "build-web: built $out/vomarin-web and $out/page/"
