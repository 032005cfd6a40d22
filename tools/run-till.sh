#!/usr/bin/env bash
# Starts the till from the last build: the tarvo window on a desktop session; without a display,
# the built interface served on the local machine for a plain browser.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec build/native/src/tarvo
fi
echo "Tarvo: no display; the till page is served at http://127.0.0.1:1420/ (Ctrl+C stops it)"
exec npx vite preview --host 127.0.0.1 --port 1420 --strictPort
