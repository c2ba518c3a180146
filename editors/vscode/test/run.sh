#!/usr/bin/env bash
# The editor extension's test: packs editors/vscode as a .vsix with the npm
# packer, checks the package for what VS Code needs, then drives one real
# debugging session through the extension's adapter descriptor with VS
# Code's debug adapter test client.
#
#     editors/vscode/test/run.sh BUILD_DIR
#
# Exit 77 (skipped, saying why) when node or npm is not installed.
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
for tool in node npm python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done
tools="$build/editor-tools"
"$root/scripts/install-editor-tools.sh" "$tools"

work=$(mktemp -d "$build/vscode-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The extension as it is in the tree, packed from a copy so nothing is
# written beside the sources.
cp -r "$root/editors/vscode" "$work/extension"
rm -rf "$work/extension/node_modules"
(cd "$work/extension" &&
  "$tools/node_modules/.bin/vsce" package --no-dependencies --skip-license \
    --allow-missing-repository -o "$work/vomarin-debug.vsix" >/dev/null)
python3 "$here/check_vsix.py" "$work/vomarin-debug.vsix"

VOMARIN_BUILD="$build" VOMARIN_TEST_TMP="$work" NODE_PATH="$tools/node_modules" \
  node --test "$here/session.test.js"
