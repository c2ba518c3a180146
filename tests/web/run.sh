#!/usr/bin/env bash
# The web player's tests (CI runs them after run-tests.sh): build it, then the
# code-page and vector-kernel probes against the native build, the demo's playthroughs through
# vomarin-web against the native runs and goldens, a broad set of the
# end-to-end tests through vomarin-web against their native runs, and the
# page's smoke test, its touch, keyboard and reload test and its
# keyboard-only, accessibility-tree and scale-mode tests in Chromium. When the toolchain
# cannot be installed they are skipped, saying so.
set -uo pipefail
cd "$(dirname "$0")/../.."
scripts/build-web.sh
status=$?
if [ $status = 4 ]; then
  echo "web tests: SKIPPED: the web toolchain (Debian's emscripten and chromium) could not be installed"
  exit 0
fi
if [ $status != 0 ]; then
  echo "web tests: the web player did not build (exit $status)" >&2
  exit 1
fi
failed=0
tests/web/codepages.sh || failed=1
tests/web/kernels.sh || failed=1
cmake --build build -j8 --target face_list_probe face_extract_probe >/dev/null || failed=1
tests/web/facelists.sh || failed=1
tests/web/faceextracts.sh || failed=1
tests/web/playthroughs.sh || failed=1
# The end-to-end tests' runs need the native build's test programs.
cmake --build build -j8 --target e2e_tests vomarin sciasm sciarc scitext sciimg scisnd >/dev/null || failed=1
tests/web/e2e.sh || failed=1
if [ -x tests/web/smoke.sh ]; then
  tests/web/smoke.sh || failed=1
fi
node tests/web/play.mjs build-web || failed=1
node tests/web/budget.mjs build-web || failed=1
node tests/web/keys.mjs build-web || failed=1
node tests/web/conventions.mjs build-web || failed=1
node tests/web/access.mjs build-web || failed=1
node tests/web/scaling.mjs build-web || failed=1
node tests/web/games.mjs build-web build || failed=1
exit $failed
