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
cmake --build "$out/cmake" -j"$(nproc)" --target vomarin-web codepage_probe kernel_probe face_list_probe
# The benchmarks of bench/ for the browser's benchmark page (build-web/bench-web).
if [ -f "$cache/deps/lib/libbenchmark.a" ]; then
  cmake --build "$out/cmake" -j"$(nproc)" --target web_benches
fi
# The player page's engine: the same sources with Asyncify (and so without
# WebAssembly exceptions), in a build of its own.
emcmake cmake -S . -B "$out/cmake-player" -DCMAKE_BUILD_TYPE=Release -DVOMARIN_WEB_DEPS="$cache/deps" \
  -DVOMARIN_WEB_TABLES="$out/page/tables" -DVOMARIN_WEB_WASM_EH=OFF "${launcher[@]}" >/dev/null
cmake --build "$out/cmake-player" -j"$(nproc)" --target vomarin-player

# The faces the font catalog names, for the player page, copied into fonts/
# under the hash of their bytes (a face of a collection alone, and a large
# face's glyphs of each East Asian code page) and fetched by the page when the
# engine first opens one. The code pages' copies need Debian's fontTools,
# which Debian's own python3 has (another python3 first on PATH may not).
face_python=python3
/usr/bin/python3 -c 'import fontTools' 2>/dev/null && face_python=/usr/bin/python3
"$face_python" scripts/web/copy-faces.py "$out/page"

# The page, the runner, and the demo beside them.
cp "$out/cmake/page/engine.js" "$out/cmake/page/engine.wasm" "$out/cmake-player/page/player-engine.js" \
   "$out/cmake-player/page/player-engine.wasm" "$out/page/"
cp platform/web/page/* "$out/page/"
python3 scripts/web/make-icons.py "$out/page"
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
# The runner's demo beside it, as build/demo is beside build/vomarin.
rm -rf "$out/demo"
mkdir -p "$out/demo"
cp build/demo/demo.ini build/demo/*.arc "$out/demo/"
cp -r build/demo/cd "$out/demo/cd"
# The service worker's version: a hash of every file it keeps, so a new build
# replaces the cache of the old.
version=$(cd "$out/page" && find . -type f ! -name '*.br' ! -name '*.gz' ! -name sw.js -print0 | sort -z |
          xargs -0 sha256sum | sha256sum | cut -c1-16)
sed -i "s/^const kVersion = 'unbuilt';/const kVersion = '$version';/" "$out/page/sw.js"
# Every file also brotli- and gzip-compressed beside itself.
node scripts/web/compress-page.mjs "$out/page"
# What the demo's first visit downloads (the engine's module and the demo's
# files, as brotli where it is smaller), for the page's progress bar.
python3 - "$out/page" <<'PY'
import json, os, sys
page = sys.argv[1]
files = json.load(open(os.path.join(page, "demo", "manifest.json"))).get("files", [])
names = ["player-engine.wasm"] + ["demo/" + (f if isinstance(f, str) else f.get("name") or f.get("path") or "")
                                  for f in files]
sizes = {}
for name in names:
    path = os.path.join(page, name)
    if os.path.isfile(path):
        sizes[name] = min(os.path.getsize(p) for p in (path, path + ".br") if os.path.isfile(p))
with open(os.path.join(page, "sizes.json.tmp"), "w") as out:
    json.dump(sizes, out)
os.replace(os.path.join(page, "sizes.json.tmp"), os.path.join(page, "sizes.json"))
PY
# The runner's program is this file where it is (the engine looks beside it
# for a game when none is given, and for fonts/face_substitutes.txt, as
# build/vomarin does): a copy beside a game plays that game. The runner's
# scripts are beside it, or else those of the build that wrote it.
cat > "$out/vomarin-web.tmp" <<'SH'
#!/bin/sh
# The web player's runner: see runner/vomarin-web.mjs.
self=$(readlink -f "$0")
runner=$(dirname "$self")/runner/vomarin-web.mjs
[ -f "$runner" ] || runner=@RUNNER@
VOMARIN_WEB_SELF=$self exec node "$runner" "$@"
SH
sed -i "s|@RUNNER@|'$out/runner/vomarin-web.mjs'|" "$out/vomarin-web.tmp"
mkdir -p "$out/fonts"
cp platform/shared/fonts/face_substitutes.txt "$out/fonts/face_substitutes.txt"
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
