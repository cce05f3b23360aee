#!/usr/bin/env bash
# Builds the Debian package (build/q318con_VERSION_ARCH.deb). Its dependencies come from the
# libraries the programs really link (dpkg-shlibdeps).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target q318con q318cli q318sim
(cd build && cpack -G DEB)
ls -1 build/*.deb
