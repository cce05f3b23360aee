#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application. Without a device named
# (COMn or a device path as the first argument) it runs on the built-in simulated transducer;
# a named device becomes the application's COM1 for this run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

app=build/app/q318con
case "${1:-}" in
  "") exec "$app" --simulate ;;
  COM[1-9]*) n=${1#COM}; shift; Q318_COM1=/dev/ttyS$((n - 1)) exec "$app" "$@" ;;
  /dev/*) dev=$1; shift; Q318_COM1=$dev exec "$app" "$@" ;;
  *) exec "$app" "$@" ;;
esac
