#!/usr/bin/env bash
# Builds everything and runs every test: unit tests, end-to-end tests and the
# desktop smoke test under Xvfb.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
