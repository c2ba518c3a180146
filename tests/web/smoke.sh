#!/usr/bin/env bash
# The player page's real-time smoke test in headless Chromium (smoke.mjs).
set -uo pipefail
cd "$(dirname "$0")/../.."
exec node tests/web/smoke.mjs "${1:-build-web}" "${2:-}"
