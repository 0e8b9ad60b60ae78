#!/usr/bin/env bash
# Runs one interop test file with node's test runner: run.sh <test file> <fixture program>.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/require-node.sh"
if [ ! -d "$here/node_modules/@bacnet-js/client" ]; then
  bash "$here/install.sh"
fi
KORVANE_FIXTURE="$2" exec node --test "$here/$1"
