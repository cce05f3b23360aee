#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite. The ci preset is
# the default build with every compiler warning an error.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset ci
cmake --build --preset ci -j "$(nproc)"
# Most end-to-end tests wait on the device's real timing (settle times, command delays) rather
# than compute, so more of them run at once than there are cores.
ctest --preset ci -j "$(( $(nproc) * 4 ))" "$@"
