#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing; packages
# named as arguments are installed with them (the Windows tests name theirs).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev libssl-dev libsqlite3-dev
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libgl-dev
  xvfb xauth poppler-utils socat zip bsdextrautils locales
  desktop-file-utils appstream shared-mime-info dpkg-dev man-db
  fonts-dejavu-core fonts-liberation
)

packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
