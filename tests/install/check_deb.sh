#!/usr/bin/env bash
# Builds the .deb with CPack and checks what it holds and what it depends on.
# usage: check_deb.sh BUILD_DIR OUT_DIR APP_ID
set -uo pipefail
build=$1 out=$2 app_id=$3

failures=0
check() {
  local what=$1 out; shift
  if out=$("$@" 2>&1); then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); [ -z "$out" ] || printf '%s\n' "$out"; fi
}

rm -rf "$out"
mkdir -p "$out"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  echo "FAIL: cpack -G DEB"
  exit 1
fi
debs=("$out"/*.deb)
deb=${debs[0]}
check "one package: ${debs[*]}" [ ${#debs[@]} -eq 1 ] && [ -s "$deb" ]

field() { dpkg-deb -f "$deb" "$1"; }
echo "Depends: $(field Depends)"
check "Package is q318con" [ "$(field Package)" = q318con ]
# dpkg-shlibdeps writes versioned dependencies on the libraries really linked.
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6; do
  check "Depends on $lib" sh -c "dpkg-deb -f '$deb' Depends | tr ',' '\n' | sed 's/^ *//' | grep -q '^$lib (>= '"
done

dpkg-deb -c "$deb" | awk '{ print $NF }' >"$out/contents"
for f in usr/bin/q318con usr/bin/q318cli usr/bin/q318sim \
         "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml" \
         "usr/share/mime/packages/$app_id.xml" "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
         "usr/share/icons/hicolor/48x48/apps/$app_id.png" usr/share/doc/q318con/q318con.html \
         usr/share/man/man1/q318cli.1.gz usr/share/man/man1/q318sim.1.gz; do
  check "/$f in the package" grep -qx "\./$f" "$out/contents"
done

# Unpacked, the packaged program runs.
dpkg-deb -x "$deb" "$out/root"
check "packaged q318cli runs" sh -c "'$out/root/usr/bin/q318cli' --version | grep -q '^q318cli '"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "package checked: $deb"
