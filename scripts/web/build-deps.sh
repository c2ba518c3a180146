#!/usr/bin/env bash
# Compiles the C libraries of the web build to WebAssembly from the Debian
# sources fetch-sources.sh unpacked in SRC, into PREFIX (include/ and lib/):
# zlib and libpng (screenshots, byte for byte as the native build writes them),
# FreeType (the glyphs) and libsndfile without its codec libraries (WAV tracks).
# Each library is rebuilt only when its source changed.
set -euo pipefail
src=$(cd "${1:?usage: build-deps.sh SRC PREFIX}" && pwd)
mkdir -p "${2:?usage: build-deps.sh SRC PREFIX}"/{include,lib}
prefix=$(cd "$2" && pwd)
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=$(nproc)
cflags="-O2"

# Compiles C sources in parallel; fails when any does.
compile_all() {  # OUTDIR FLAGS... -- SOURCES...
  local out=$1 flags=() pids=()
  shift
  while [ "$1" != -- ]; do flags+=("$1"); shift; done
  shift
  for f in "$@"; do
    emcc $cflags "${flags[@]}" -c "$f" -o "$out/$(basename "${f%.c}").o" & pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p"; done
}

# A library is built once per source version and version of this script.
recipe=$(sha256sum "$0" | cut -c1-16)
key() { echo "$(cat "$src/$1.stamp") $recipe"; }
built() { [ -f "$prefix/$1.stamp" ] && [ "$(cat "$prefix/$1.stamp")" = "$(key "$1")" ]; }
mark() { key "$1" > "$prefix/$1.stamp"; }

# zlib and libpng: their plain C sources, compiled as upstream lists them.
if ! built zlib; then
  w=$prefix/build/zlib
  rm -rf "$w" && mkdir -p "$w"
  # The gz* file functions are left out: nothing here reads or writes .gz files.
  compile_all "$w" -DZ_HAVE_UNISTD_H -- "$src"/zlib/{adler32,compress,crc32,deflate,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
  rm -f "$prefix/lib/libz.a"
  emar rcs "$prefix/lib/libz.a" "$w"/*.o
  cp "$src/zlib/zlib.h" "$src/zlib/zconf.h" "$prefix/include/"
  mark zlib
fi
# lz4: the block format the snapshot files use; its library is one C file.
# Its compressor picks its hash and table by the machine's word size; a 32-bit
# build (WebAssembly) packs the same input into other, equally valid bytes. The
# web build's copy takes the 64-bit machine's choices (8-byte words, 32-bit
# positions), so a snapshot written in the page is the native build's, byte
# for byte.
if ! built lz4; then
  w=$prefix/build/lz4
  rm -rf "$w" && mkdir -p "$w/src"
  sed -e 's/^#if defined(__x86_64__)$/#if defined(__x86_64__) || defined(__wasm__)/' \
      -e 's/(sizeof(void\*)==4) && /0 \&\& /' "$src"/lz4/lib/lz4.c > "$w/src/lz4.c"
  for pattern in 'defined(__x86_64__) || defined(__wasm__)' '0 && ((uptrval)'; do
    grep -qF "$pattern" "$w/src/lz4.c" || { echo "build-deps: lz4.c is not the source this script knows" >&2; exit 1; }
  done
  cp "$src"/lz4/lib/lz4.h "$w/src/"
  compile_all "$w" -- "$w/src/lz4.c"
  rm -f "$prefix/lib/liblz4.a"
  emar rcs "$prefix/lib/liblz4.a" "$w"/*.o
  cp "$src/lz4/lib/lz4.h" "$prefix/include/"
  mark lz4
fi
if ! built libpng1.6; then
  w=$prefix/build/libpng
  rm -rf "$w" && mkdir -p "$w"
  cp "$src/libpng1.6/scripts/pnglibconf.h.prebuilt" "$w/pnglibconf.h"
  compile_all "$w" -I"$w" -I"$prefix/include" -- \
    "$src"/libpng1.6/{png,pngerror,pngget,pngmem,pngpread,pngread,pngrio,pngrtran,pngrutil,pngset,pngtrans,pngwio,pngwrite,pngwtran,pngwutil}.c
  rm -f "$prefix/lib/libpng.a"
  emar rcs "$prefix/lib/libpng.a" "$w"/*.o
  cp "$src/libpng1.6/png.h" "$src/libpng1.6/pngconf.h" "$w/pnglibconf.h" "$prefix/include/"
  mark libpng1.6
fi

# FreeType with the zlib above (as Debian builds it; left alone it would compile
# its own copy of zlib) and no other optional library: the engine draws outlines
# of TrueType and OpenType faces, which need none of them.
if ! built freetype; then
  w=$prefix/build/freetype
  rm -rf "$w"
  # On x86-64 FreeType flattens curves by its SSE2 difference method, elsewhere
  # by binary splits, which round differently: the WebAssembly build takes the
  # SSE2 path too (as SIMD128), so its glyphs are the desktop's to the pixel.
  emcmake cmake -S "$src/freetype" -B "$w" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="-msimd128 -msse2" \
    -DFT_REQUIRE_ZLIB=TRUE -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
    -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
    -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE -DBUILD_SHARED_LIBS=OFF >/dev/null
  cmake --build "$w" -j"$jobs" >/dev/null
  cmake --install "$w" >/dev/null
  mark freetype
fi

# libsndfile without external codecs: WAV, AIFF and the other PCM formats.
if ! built libsndfile; then
  w=$prefix/build/libsndfile
  rm -rf "$w"
  emcmake cmake -S "$src/libsndfile" -B "$w" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF -DENABLE_PACKAGE_CONFIG=OFF -DINSTALL_PKGCONFIG_MODULE=OFF \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_REGTEST=OFF >/dev/null
  cmake --build "$w" -j"$jobs" >/dev/null
  cmake --install "$w" >/dev/null
  mark libsndfile
fi

# Google Benchmark, for the browser's runs of the benchmarks under bench/ (the
# same library and version as the native ones link). Its exceptions are
# WebAssembly's, as the engine's in the build that links it.
if [ -f "$src/benchmark.stamp" ] && ! built benchmark; then
  w=$prefix/build/benchmark
  rm -rf "$w"
  # Debian's build names the version (its sources read no Git tags).
  version=$(cat "$src/benchmark.stamp")
  version=${version%-*}
  emcmake cmake -S "$src/benchmark" -B "$w" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DGIT_VERSION="$version" -DCMAKE_CXX_FLAGS="-fwasm-exceptions" -DBENCHMARK_ENABLE_TESTING=OFF \
    -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LIBPFM=OFF \
    -DBENCHMARK_INSTALL_DOCS=OFF -DBUILD_SHARED_LIBS=OFF >/dev/null
  cmake --build "$w" -j"$jobs" >/dev/null
  cmake --install "$w" >/dev/null
  mark benchmark
fi
