#!/usr/bin/env bash
# The web build blends glyphs, copies rows and composes layers with WebAssembly
# vectors of its own (text/glyph_renderer.cpp, gfx/blit_rows.h,
# gfx/compose_rows_wasm.cpp): every case of the kernel probe must come out as
# in the native build, line for line.
# Usage: tests/web/kernels.sh [NATIVE_BUILD] [WEB_CMAKE_BUILD]
set -uo pipefail
cd "$(dirname "$0")/../.."
native=$("${1:-build}/kernel_probe")
web=$(node "${2:-build-web/cmake}/kernel_probe.js" 2>&1 | cut -c1-300)
total=$(grep -c . <<<"$native")
differing=$(diff <(echo "$native") <(echo "$web") | grep -c '^<')
if [ "$total" = 0 ]; then
  echo "FAILED: the native kernel probe printed nothing"
  differing=1
fi
diff <(echo "$native") <(echo "$web") | grep '^[<>]' | head -n 10 | sed 's/^/FAILED: the web kernels differ: /'
echo "web kernels: $((total - differing)) passed, $differing failed"
[ "$differing" = 0 ]
