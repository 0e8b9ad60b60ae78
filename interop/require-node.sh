# Sourced by the interop scripts: exits 77 (skipped) without a Node.js that the test peers support.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "SKIPPED: node and npm are needed for the interop tests"
  exit 77
fi
node_major=$(node -p 'process.versions.node.split(".")[0]')
if [ "$node_major" -lt 20 ]; then
  echo "SKIPPED: the interop test peers need Node.js 20 or later (found $(node --version))"
  exit 77
fi
