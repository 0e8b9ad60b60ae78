#!/usr/bin/env bash
# Installs the npm test peers of the interop tests into interop/node_modules.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/require-node.sh"
npm install --prefix "$here" --no-audit --no-fund --loglevel=error
