#!/usr/bin/env bash
# Starts the till from the last build: the built interface served on the local machine.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "Tarvo: the till page is served at http://127.0.0.1:1420/ (Ctrl+C stops it)"
exec npx vite preview --host 127.0.0.1 --port 1420 --strictPort
