#!/usr/bin/env bash
# Installs what the editor extension's test needs from npm (the .vsix packer
# and VS Code's debug adapter test client, at the versions
# editors/vscode/test/package.json pins) into a cache folder of its own:
#
#     scripts/install-editor-tools.sh DIR     (then DIR/node_modules/.bin/vsce)
#
# npm's own cache goes there too, so nothing is written in the user's home or
# in the system's folders. Installing again with the same versions does nothing.
set -euo pipefail
dest=${1:?usage: install-editor-tools.sh DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$dest"
pins="$root/editors/vscode/test/package.json"
if [ -x "$dest/node_modules/.bin/vsce" ] && cmp -s "$pins" "$dest/package.json"; then
  exit 0
fi
cp "$pins" "$dest/package.json"
export npm_config_cache="$dest/npm-cache"
# The packer's optional signing tool is not needed to pack; its install
# script stays unrun.
npm install --prefix "$dest" --no-audit --no-fund --ignore-scripts --loglevel=error >/dev/null
