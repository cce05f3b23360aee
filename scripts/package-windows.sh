#!/usr/bin/env bash
# The Windows zip: q318cli.exe, its manual page as text and a README for Windows users, with
# Windows line ends. Builds the windows preset first. Output: build-windows/q318cli-VERSION-windows-x64.zip
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(q318con VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target q318cli
name=q318cli-$version-windows-x64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
cp build-windows/bin/q318cli.exe "$stage/$name/"
# The manual page as plain text (no overstrikes), 80 columns.
MANWIDTH=80 MAN_KEEP_FORMATTING=0 man -l packaging/man/q318cli.1 2>/dev/null | col -bx |
  sed 's/$/\r/' >"$stage/$name/q318cli.txt"
sed 's/$/\r/' packaging/windows/README.txt >"$stage/$name/README.txt"
out=$PWD/build-windows/$name.zip
rm -f "$out"
(cd "$stage" && zip -q -X -r "$out" "$name")
echo "$out"
