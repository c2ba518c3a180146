#!/usr/bin/env bash
# Cross-compiles the C libraries of the Windows build with MinGW-w64 from the
# Debian sources fetch-sources.sh unpacked in SRC, into PREFIX (include/, lib/,
# lib/pkgconfig/), all static: zlib, libpng, FreeType, lz4, libogg, libvorbis,
# FLAC, Opus, libsndfile (WAV, FLAC and Ogg Vorbis CD tracks), SDL2 and GoogleTest.
# Each library is rebuilt only when its source or this script changed.
set -euo pipefail
src=$(cd "${1:?usage: build-deps.sh SRC PREFIX}" && pwd)
mkdir -p "${2:?usage: build-deps.sh SRC PREFIX}"/{include,lib/pkgconfig}
prefix=$(cd "$2" && pwd)
jobs=$(nproc)
toolchain=$(cd "$(dirname "$0")/../../cmake" && pwd)/mingw-w64-x86_64.cmake

recipe=$(sha256sum "$0" | cut -c1-16)
key() { echo "$(cat "$src/$1.stamp") $recipe"; }
built() { [ -f "$prefix/$1.stamp" ] && [ "$(cat "$prefix/$1.stamp")" = "$(key "$1")" ]; }
mark() { key "$1" > "$prefix/$1.stamp"; }

# A CMake project of the sources, configured for MinGW and installed into PREFIX.
cmake_dep() {  # NAME SOURCE-DIR CMAKE-OPTIONS...
  local name=$1 dir=$2 w=$prefix/build/$1
  shift 2
  rm -rf "$w" && mkdir -p "$prefix/build"
  echo "build-deps (windows): $name" >&2
  cmake -S "$dir" -B "$w" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVOMARIN_WINDOWS_DEPS="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >"$w.log" 2>&1 \
    || { tail -n 30 "$w.log" >&2; exit 1; }
  cmake --build "$w" -j"$jobs" >>"$w.log" 2>&1 || { tail -n 30 "$w.log" >&2; exit 1; }
  cmake --install "$w" >>"$w.log" 2>&1 || { tail -n 30 "$w.log" >&2; exit 1; }
}

# zlib: its plain C sources (Debian's copy lacks the Windows resource files its
# CMake project wants).
if ! built zlib; then
  w=$prefix/build/zlib
  rm -rf "$w" && mkdir -p "$w"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    x86_64-w64-mingw32-gcc-posix -O2 -c "$src/zlib/$f.c" -o "$w/$f.o" &
  done
  wait
  rm -f "$prefix/lib/libz.a"
  x86_64-w64-mingw32-ar rcs "$prefix/lib/libz.a" "$w"/*.o
  cp "$src/zlib/zlib.h" "$src/zlib/zconf.h" "$prefix/include/"
  cat > "$prefix/lib/pkgconfig/zlib.pc" <<PC
prefix=$prefix
Name: zlib
Description: zlib
Version: 1.2.13
Libs: -L\${prefix}/lib -lz
Cflags: -I\${prefix}/include
PC
  mark zlib
fi
if ! built libpng1.6; then
  cmake_dep libpng "$src/libpng1.6" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
  mark libpng1.6
fi
if ! built lz4; then
  cmake_dep lz4 "$src/lz4/build/cmake" -DLZ4_BUILD_CLI=OFF -DLZ4_BUILD_LEGACY_LZ4C=OFF -DBUILD_STATIC_LIBS=ON
  mark lz4
fi
if ! built freetype; then
  cmake_dep freetype "$src/freetype" -DFT_REQUIRE_ZLIB=TRUE -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
    -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE
  mark freetype
fi
if ! built libogg; then
  cmake_dep libogg "$src/libogg" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
  mark libogg
fi
if ! built libvorbis; then
  cmake_dep libvorbis "$src/libvorbis" -DOGG_ROOT="$prefix"
  mark libvorbis
fi
if ! built flac; then
  cmake_dep flac "$src/flac" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF \
    -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DBUILD_CXXLIBS=OFF -DWITH_STACK_PROTECTOR=OFF
  mark flac
fi
# libsndfile's external codecs want Opus as well (Ogg Opus), though tracks are
# WAV, FLAC or Ogg Vorbis.
if ! built opus; then
  # Its CMake project is incomplete in this release: configure, out of the tree.
  w=$prefix/build/opus
  rm -rf "$w" && mkdir -p "$w"
  (cd "$w" && "$src/opus/configure" --host=x86_64-w64-mingw32 --prefix="$prefix" --disable-shared \
     --enable-static --disable-doc --disable-extra-programs --disable-stack-protector \
     CC=x86_64-w64-mingw32-gcc-posix && make -j"$jobs" && make install) >"$w.log" 2>&1 \
    || { tail -n 30 "$w.log" >&2; exit 1; }
  mark opus
fi
if ! built libsndfile; then
  # FLAC__NO_DLL: FLAC is linked in, not imported from a DLL.
  cmake_dep libsndfile "$src/libsndfile" -DCMAKE_C_FLAGS=-DFLAC__NO_DLL -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF -DENABLE_PACKAGE_CONFIG=ON \
    -DINSTALL_PKGCONFIG_MODULE=ON -DBUILD_REGTEST=OFF  -DCMAKE_DISABLE_FIND_PACKAGE_Speex=ON -DCMAKE_DISABLE_FIND_PACKAGE_SQLite3=ON
  mark libsndfile
fi
if ! built libsdl2; then
  cmake_dep libsdl2 "$src/libsdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF
  mark libsdl2
fi
if ! built googletest; then
  cmake_dep googletest "$src/googletest" -Dgtest_disable_pthreads=OFF -DINSTALL_GTEST=ON
  mark googletest
fi
