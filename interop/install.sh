#!/usr/bin/env bash
# Installs the npm test peers of the interop tests into interop/node_modules.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "SKIPPED: node and npm are needed for the interop tests"
  exit 77
fi
npm install --prefix "$here" --no-audit --no-fund --loglevel=error
