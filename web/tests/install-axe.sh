#!/usr/bin/env bash
# Installs axe-core, the page test's one npm dependency, from the npm
# registry into DEST (a folder of the build, never the package's), at the
# version web/tests/axe/package-lock.json pins.
#
#   install-axe.sh DEST      (then DEST/node_modules/axe-core/axe.min.js)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$1"
# Absolute: the cache is named after the cd below.
dest=$(cd "$1" && pwd)
cp "$here/axe/package.json" "$here/axe/package-lock.json" "$dest/"
cd "$dest"
npm_config_cache="$dest/npm-cache" npm ci --no-audit --no-fund --loglevel=warn
