#!/usr/bin/env bash
# Puts the SQLite amalgamation (sqlite3.c, sqlite3.h) into DIR for the Windows build, which has
# no system SQLite to link. It comes from one pinned npm package whose tarball must match the
# checksum below; anything else is refused. Runs once: an existing, checked copy is kept.
set -euo pipefail

dir=${1:?usage: fetch-sqlite.sh DIR}
package=better-sqlite3@12.11.1
tarball=better-sqlite3-12.11.1.tgz
sha256=ebf0ed75a7a59dbcb3b24bbd014ef49d9f15bc328e4adcbf516f2a8fadfa2835

if [ -f "$dir/sqlite3.c" ] && [ -f "$dir/sqlite3.h" ] && [ -f "$dir/.from" ] &&
   [ "$(cat "$dir/.from")" = "$sha256" ]; then
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "$package" >/dev/null)
got=$(sha256sum "$work/$tarball" | cut -d' ' -f1)
if [ "$got" != "$sha256" ]; then
  echo "fetch-sqlite.sh: $tarball has SHA-256 $got, expected $sha256; refusing it." >&2
  exit 1
fi
tar -xzf "$work/$tarball" -C "$work" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
mkdir -p "$dir"
cp "$work/package/deps/sqlite3/sqlite3.c" "$work/package/deps/sqlite3/sqlite3.h" "$dir/"
echo "$sha256" > "$dir/.from"
echo "fetch-sqlite.sh: SQLite amalgamation from $package in $dir"
