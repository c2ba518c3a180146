#!/usr/bin/env bash
# Builds the web player (scripts/build-web.sh) and serves it with the demo for
# a browser on this machine, printing the address. Usage: ./run-web.sh [--port N]
set -euo pipefail
cd "$(dirname "$0")"
scripts/build-web.sh
exec node build-web/runner/serve.mjs "$@"
