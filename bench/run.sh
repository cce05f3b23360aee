#!/bin/sh
# Builds the benchmark with the tool and the simulator, then runs it.
# usage: bench/run.sh [BUILD_DIR] [--runs N]
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$src/build-bench"}
[ $# -gt 0 ] && shift
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQ318_BUILD_GUI=OFF -DQ318_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target protocol_bench q318cli q318sim
exec "$build/bin/protocol_bench" "$@"
