#!/usr/bin/env bash
# Builds the Windows programs into build-win/ with Debian's MinGW-w64:
# vomarin.exe, the tools (sciasm.exe, sciarc.exe, scitext.exe, sciimg.exe,
# scisnd.exe) and the code-page probes run under Wine by tests/windows/. It installs what it needs (scripts/install-deps.sh
# --windows), fetches Debian's sources of the libraries at the native build's
# versions and cross-compiles them once into VOMARIN_WINDOWS_CACHE (by default
# ~/.cache/vomarin-windows). Exit code 4: the toolchain could not be installed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
if ! scripts/install-deps.sh --windows; then
  echo "build-windows: the Windows toolchain (MinGW-w64, Wine) could not be installed" >&2
  exit 4
fi
cache_home=${XDG_CACHE_HOME:-${HOME:+$HOME/.cache}}
cache=${VOMARIN_WINDOWS_CACHE:-${cache_home:-$root/build-win/cache}/vomarin-windows}
scripts/web/fetch-sources.sh "$cache/sources" \
  zlib=1:1.2.13.dfsg-1 libpng1.6=1.6.39-2+deb12u4 freetype=2.12.1+dfsg-5+deb12u4 lz4=1.9.4-1 \
  libogg=1.3.5-3 libvorbis=1.3.7-1 flac=1.4.2+ds-2 opus=1.3.1-3 libsndfile=1.2.0-1+deb12u1 \
  libsdl2=2.26.5+dfsg-1 googletest=1.12.1-0.2
scripts/windows/build-deps.sh "$cache/sources" "$cache/deps"
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DVOMARIN_WINDOWS_DEPS="$cache/deps" -DCMAKE_PREFIX_PATH="$cache/deps" -DCMAKE_BUILD_TYPE=Release \
  -DVOMARIN_TESTS="${VOMARIN_WINDOWS_TESTS:-ON}" >/dev/null
cmake --build build-win -j"$(nproc)"

# Beside the programs: the face table (fonts/), the font catalog and code-page
# tables the native build's fontconfig and iconv wrote (tables/), the demo
# built by the native tools, and the runner that plays a game headless under
# Wine as build/vomarin --headless does.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target make_web_tables demo
rm -rf build-win/tables build-win/demo
mkdir -p build-win/tables
build/make_web_tables build-win/tables
# The floors' tests draw with the same faces.
[ -d build-win/tests ] && rm -rf build-win/tests/tables && cp -r build-win/tables build-win/tests/tables
mkdir -p build-win/demo
cp build/demo/demo.ini build/demo/*.arc build-win/demo/
cp -r build/demo/cd build-win/demo/cd
cp scripts/windows/vomarin-win.sh build-win/vomarin-win.tmp
mv build-win/vomarin-win.tmp build-win/vomarin-win

# The players' archive: the programs, the demo, a short README and the
# licences of what the programs bundle.
zipdir=build-win/zip/vomarin
rm -rf build-win/zip
mkdir -p "$zipdir/licenses"
cp build-win/*.exe "$zipdir/"
rm -f "$zipdir"/codepage_*.exe
# The native catalog names this machine's fonts: on Windows the program reads
# the system's own fonts instead.
cp -r build-win/fonts build-win/tables build-win/demo "$zipdir/"
rm -f "$zipdir/tables/fonts.catalog"
cp scripts/windows/README-windows.txt "$zipdir/README.txt"
for dep in zlib libpng1.6 freetype lz4 libogg libvorbis flac opus libsndfile libsdl2; do
  [ -f "$cache/sources/$dep/debian/copyright" ] && cp "$cache/sources/$dep/debian/copyright" "$zipdir/licenses/$dep.txt"
done
(cd build-win/zip && rm -f ../vomarin-windows-x86_64.zip && zip -qr ../vomarin-windows-x86_64.zip vomarin)
echo "build-windows: built $root/build-win/ and $root/build-win/vomarin-windows-x86_64.zip"
