#!/usr/bin/env bash
# Starts the till from the last build: the tarvo window on a desktop session; without a display,
# the built interface served on the local machine for a plain browser.
set -euo pipefail
cd "$(dirname "$0")/.."

# The stand-in of the shop's remote service, with the demo shop, for as long as the till runs; it
# serves the development release folder (tools/dev-release.sh publish puts releases there).
mkdir -p build/dev-release/releases
TARVO_STANDIN_PORT=3333 TARVO_STANDIN_RELEASES="$PWD/build/dev-release/releases" node --import tsx standin/src/main.ts &
standin_pid=$!
trap 'kill "$standin_pid" 2>/dev/null' EXIT
until curl -sf http://127.0.0.1:3333/health >/dev/null; do
  kill -0 "$standin_pid" 2>/dev/null || { echo "Tarvo: the stand-in service did not start" >&2; exit 1; }
  sleep 0.2
done

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  # An installed copy of the build, as a shop has it: the updater replaces it with a newer release.
  tools/dev-release.sh install
  build/dev-release/install/tarvo/tarvo
  exit
fi
echo "Tarvo: no display; the till page is served at http://127.0.0.1:1420/ (Ctrl+C stops it)"
npx vite preview --host 127.0.0.1 --port 1420 --strictPort
