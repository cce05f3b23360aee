#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application. Without a device named
# (COMn or a device path as the first argument) it runs on the built-in simulated transducer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

if [ -x build/qt/q318con ] || [ -x build/app/q318con ] || [ -x build/q318con ]; then
  app=$(ls build/qt/q318con build/app/q318con build/q318con 2>/dev/null | head -n 1)
  case "${1:-}" in
    "") exec "$app" --simulate ;;
    # A device: the application's COM1 stands for it for this run.
    COM[1-9]*) n=${1#COM}; shift; Q318_COM1=/dev/ttyS$((n - 1)) exec "$app" "$@" ;;
    /dev/*) dev=$1; shift; Q318_COM1=$dev exec "$app" "$@" ;;
    *) exec "$app" "$@" ;;
  esac
fi

# Until the window exists: write a fresh configuration to a simulated transducer and read it back.
work=$(mktemp -d)
trap 'kill "$sim_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
./build/q318sim --version 3.2 > "$work/sim.out" &
sim_pid=$!
for _ in $(seq 50); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
port=${1:-$(head -n 1 "$work/sim.out")}
./build/q318cli new "$work/fresh.velt"
./build/q318cli write "$work/fresh.velt" --port "$port"
./build/q318cli read "$work/back.velt" --port "$port"
./build/q318cli version --port "$port"
./build/q318cli dump "$work/back.velt"
