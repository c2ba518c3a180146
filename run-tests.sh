#!/usr/bin/env bash
# Builds everything and runs every test: unit tests, end-to-end tests and the
# desktop smoke test under Xvfb, all of it again under the sanitizers, then the
# web player's tests in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure --timeout 300 -j"$(nproc)"

# The same suite once more with AddressSanitizer and UBSan (build-asan): the
# end-to-end tests then run the sanitized engine too. A sanitizer report gets
# its own exit code, so it can never pass for the engine's exit code 1.
# VOMARIN_SKIP_SANITIZE=1 leaves it out.
if [ "${VOMARIN_SKIP_SANITIZE:-0}" != 1 ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOMARIN_SANITIZE=ON -DVOMARIN_BENCH=OFF >/dev/null
  cmake --build build-asan -j"$(nproc)"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=87
  # Some tests run the tools as an unprivileged user, who may not see into this
  # clone (a folder made by mktemp -d is 0700): the suppressions are read from a
  # copy every user can read.
  lsan_supp=$(mktemp /tmp/vomarin-lsan-XXXXXX)
  trap 'rm -f "$lsan_supp"' EXIT
  cp scripts/lsan.supp "$lsan_supp"
  chmod 644 "$lsan_supp"
  export LSAN_OPTIONS=suppressions=$lsan_supp:print_suppressions=0
  ASAN_OPTIONS=detect_leaks=1:exitcode=86 ctest --test-dir build-asan --output-on-failure --timeout 600 -j"$(nproc)" -E '^Desktop'
  # The display drivers SDL loads (and unloads) under Xvfb keep memory LeakSanitizer
  # cannot even name; everything else is checked as above.
  ASAN_OPTIONS=detect_leaks=0:exitcode=86 ctest --test-dir build-asan --output-on-failure -R '^Desktop'
fi

# The web player: built to WebAssembly, its runs in headless Chromium compared
# byte for byte with the native engine's (skipped, saying so, without a toolchain).
# VOMARIN_SKIP_WEB=1 leaves it out.
if [ "${VOMARIN_SKIP_WEB:-0}" != 1 ]; then
  tests/web/run.sh
fi

# The Windows build: cross-compiled with MinGW-w64 (its libraries from Debian's
# sources, built once into a cache), its runs under Wine compared byte for byte
# with the native engine's (skipped, saying so, without a toolchain).
# VOMARIN_SKIP_WINDOWS=1 leaves it out.
if [ "${VOMARIN_SKIP_WINDOWS:-0}" != 1 ]; then
  tests/windows/run.sh build
fi
