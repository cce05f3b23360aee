#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application. Without a device named
# (COMn or a device path as the first argument) it runs on the built-in simulated transducer;
# a named device becomes the application's COM1 for this run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

app=build/bin/q318con
case "${1:-}" in
  "") exec "$app" --simulate ;;
  [Cc][Oo][Mm][0-9]*|/dev/*) port=$1; shift; exec "$app" --port "$port" "$@" ;;
  *) exec "$app" "$@" ;;
esac
