#!/usr/bin/env bash
# Installs the packed package into a throwaway folder, as a user would, and
# runs the Node tests there.
#
#   run-package-tests.sh TARBALL WORK_DIR TEST_FILE...
#
# ZELKORA_TEST_PATTERN, when set, runs only the tests whose names match it.
#
# A consumer.ts among the files is compiled against the package's
# declarations with tsc (Debian's node-typescript), where tsc is installed;
# the other .ts files are for the tests themselves (modules.test.mjs).
set -euo pipefail
tarball=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$2
shift 2
rm -rf "$work"
mkdir -p "$work/projects"
cp "$@" "$work/"
cd "$work"
printf '{ "name": "zelkora-package-test", "private": true, "type": "module" }\n' >package.json
npm_config_cache="$work/npm-cache" npm install --offline --no-audit --no-fund --loglevel=warn "$tarball"
if [ -f consumer.ts ] && command -v tsc >/dev/null; then
  tsc --noEmit --strict --target es2022 --module nodenext --moduleResolution nodenext consumer.ts
  echo "consumer.ts type-checks against the package's declarations"
fi
export ZELKORA_PACKAGE_TARBALL="$tarball" ZELKORA_TEST_WORK="$work/projects"
exec node --test ${ZELKORA_TEST_PATTERN:+"--test-name-pattern=$ZELKORA_TEST_PATTERN"}
