#!/usr/bin/env bash
# Runs one interop test file with node's test runner: run.sh <test file> <fixture program>.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "SKIPPED: node and npm are needed for the interop tests"
  exit 77
fi
if [ ! -d "$here/node_modules/@bacnet-js/client" ]; then
  bash "$here/install.sh"
fi
KORVANE_FIXTURE="$2" exec node --test "$here/$1"
