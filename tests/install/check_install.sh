#!/usr/bin/env bash
# Installs the build into a staging prefix, checks every installed file where a desktop expects
# it, runs the validators on them and runs the installed programs from there.
# usage: check_install.sh BUILD_DIR STAGE_DIR APP_ID MIME_TYPE SOURCE_DIR
set -uo pipefail
build=$1 stage=$2 app_id=$3 mime_type=$4 source=$5

failures=0
ok() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# A check's own output is shown only when it fails.
check() {
  local what=$1 out; shift
  if out=$("$@" 2>&1); then ok "$what"; else fail "$what"; [ -z "$out" ] || printf '%s\n' "$out"; fi
}
need_file() { if [ -s "$stage/$1" ]; then ok "$1"; else fail "$1 is not installed"; fi; }

rm -rf "$stage"
if ! cmake --install "$build" --prefix "$stage" >"$stage.log" 2>&1; then
  cat "$stage.log"
  echo "FAIL: cmake --install"
  exit 1
fi
share=share

# Programs, and nothing of the build tree left in them.
for p in q318con q318cli q318sim; do
  if [ -x "$stage/bin/$p" ]; then ok "bin/$p"; else fail "bin/$p is not installed"; continue; fi
  if readelf -d "$stage/bin/$p" | grep -Eq 'R(UN)?PATH'; then
    fail "bin/$p keeps an rpath: $(readelf -d "$stage/bin/$p" | grep -E 'R(UN)?PATH')"
  fi
done

desktop=$share/applications/$app_id.desktop
metainfo=$share/metainfo/$app_id.metainfo.xml
mimexml=$share/mime/packages/$app_id.xml
for f in "$desktop" "$metainfo" "$mimexml" \
         "$share/icons/hicolor/scalable/apps/$app_id.svg" \
         "$share/doc/q318con/q318con.html" \
         "$share/man/man1/q318cli.1.gz" "$share/man/man1/q318sim.1.gz" "$share/man/man1/q318con.1.gz"; do
  need_file "$f"
done

# Every PNG size, at the size its folder names (width and height from the PNG header).
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'; }
for size in 16 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/$app_id.png
  if [ ! -s "$stage/$png" ]; then fail "$png is not installed"; continue; fi
  got=$(png_size "$stage/$png")
  check "$png is ${size}x${size}" [ "$got" = "${size}x${size}" ]
done

check "help page is the one the application shows" cmp -s "$source/qt/help/q318con.html" "$stage/$share/doc/q318con/q318con.html"

# The desktop entry: valid, opens a file in q318con, names the installed icon and the *.velt type.
check "desktop-file-validate $desktop" desktop-file-validate "$stage/$desktop"
entry() { sed -n "s/^$1=//p" "$stage/$desktop"; }
check "Exec opens the file in q318con" [ "$(entry Exec)" = "q318con %f" ]
check "Icon is the installed icon" [ "$(entry Icon)" = "$app_id" ]
check "MimeType is $mime_type" [ "$(entry MimeType)" = "$mime_type;" ]

# AppStream: valid without the network, and points at the installed desktop entry.
check "appstreamcli validate $metainfo" appstreamcli validate --no-net "$stage/$metainfo"
check "metainfo launches $app_id.desktop" grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$stage/$metainfo"

# shared-mime-info compiles the type and maps *.velt to it.
mimedir=$(mktemp -d)
cp -r "$stage/$share/mime" "$mimedir/"
if update-mime-database "$mimedir/mime" >"$mimedir/log" 2>&1 && ! grep -qi 'warn\|error' "$mimedir/log"; then
  ok "update-mime-database"
else
  fail "update-mime-database: $(cat "$mimedir/log")"
fi
check "*.velt is $mime_type" grep -q "^[0-9]*:$mime_type:\*\.velt$" "$mimedir/mime/globs2"
# The desktop database that file managers read lists q318con for the type: a double click opens it.
cp -r "$stage/$share/applications" "$mimedir/"
check "update-desktop-database" update-desktop-database "$mimedir/applications"
check "$mime_type opens in $app_id.desktop" grep -qx "$mime_type=$app_id.desktop;" "$mimedir/applications/mimeinfo.cache"
rm -rf "$mimedir"

# Man pages: render without a groff warning.
for page in q318cli q318sim q318con; do
  err=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$stage/$share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  check "man -l $page.1.gz renders cleanly${err:+: $err}" [ -z "$err" ]
done

# The installed programs run from the staging prefix.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each man page covers what its program's --help offers: every option, every q318cli command,
# every simulator fault.
man_text() { LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$stage/$share/man/man1/$1.1.gz" 2>/dev/null; }
man_covers() {
  local page=$1 missing=() word; shift
  local text; text=$(man_text "$page")
  for word in "$@"; do grep -qwF -- "$word" <<<"$text" || missing+=("$word"); done
  [ ${#missing[@]} -eq 0 ] || { echo "not in $page.1: ${missing[*]}"; return 1; }
}
for p in q318cli q318sim q318con; do
  env QT_QPA_PLATFORM=offscreen "$stage/bin/$p" --help >"$work/$p.help" 2>&1 || fail "$p --help"
  mapfile -t options < <(grep -oE -- '--[a-z][a-z-]*' "$work/$p.help" | sort -u)
  check "$p.1 names every option of $p --help" man_covers "$p" "${options[@]}"
done
mapfile -t commands < <(sed -nE 's/^  ([a-z][a-z-]*) .*/\1/p' "$work/q318cli.help" | sort -u)
check "q318cli --help lists commands" [ ${#commands[@]} -gt 0 ]
check "q318cli.1 describes every command" man_covers q318cli "${commands[@]}"
mapfile -t faults < <(grep -oE -- '--fault NAME +[a-z|]+' "$work/q318sim.help" | awk '{ print $3 }' | tr '|' '\n')
check "q318sim --help lists faults" [ ${#faults[@]} -gt 1 ]
check "q318sim.1 describes every fault" man_covers q318sim "${faults[@]}"
check "q318cli --help" sh -c "'$stage/bin/q318cli' --help >'$work/cli-help' && grep -q 'q318cli' '$work/cli-help'"
check "q318cli --version" sh -c "'$stage/bin/q318cli' --version | grep -q '^q318cli '"
check "q318sim --version" sh -c "'$stage/bin/q318sim' --version | grep -q '^q318sim '"
check "q318con --version" sh -c "QT_QPA_PLATFORM=offscreen '$stage/bin/q318con' --version | grep -q '^q318con '"
check "q318cli new" "$stage/bin/q318cli" new "$work/a.velt"
check "q318cli new writes a 199-byte file" [ "$(stat -c %s "$work/a.velt" 2>/dev/null)" = 199 ]
check "q318con --export-pdf" env QT_QPA_PLATFORM=offscreen "$stage/bin/q318con" --export-pdf "$work/a.pdf" "$work/a.velt"
check "the export is a PDF" sh -c "head -c 5 '$work/a.pdf' | grep -q '%PDF-'"

# As the desktop entry starts it on a double click: q318con FILE. A good file stays open in the
# window (still running when the time is up); a broken one ends the program after its message.
gui() {
  env QT_QPA_PLATFORM=offscreen Q318_AUTO_ANSWER=1 HOME="$work" XDG_CONFIG_HOME="$work/config" \
    timeout "$1" "$stage/bin/q318con" "$2" 2>"$work/gui.err"
}
gui 3 "$work/a.velt"; rc=$?
check "q318con opens a.velt given as its argument" \
  sh -c "[ $rc -eq 124 ] && ! grep -q 'q318con box' '$work/gui.err' || { echo exit $rc; cat '$work/gui.err'; false; }"
head -c 20 "$work/a.velt" >"$work/broken.velt"
gui 120 "$work/broken.velt"; rc=$?
check "q318con refuses a broken file given as its argument" \
  sh -c "[ $rc -ne 124 ] && grep -q 'q318con box' '$work/gui.err' || { echo exit $rc; cat '$work/gui.err'; false; }"

# The simulator serves the installed q318cli.
"$stage/bin/q318sim" --link "$work/tty" >"$work/sim.out" 2>&1 &
sim=$!
for _ in $(seq 100); do [ -e "$work/tty" ] && break; sleep 0.05; done
check "q318cli version against the installed q318sim" "$stage/bin/q318cli" version --port "$work/tty"
kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "every installed file checked"
