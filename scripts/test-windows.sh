#!/usr/bin/env bash
# The Windows build, proven under wine: installs what is missing, cross-builds the windows
# preset, runs the core test suite under wine, then runs the same command-line sessions twice
# against q318sim, once with the Linux q318cli on the simulator's terminal and once with
# q318cli.exe on a wine COM port linked to it, and requires the same output, messages, exit
# status, files and request bytes on the line.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$SECONDS

# --- what the Windows build and its tests need -----------------------------------------------
packages=(g++-mingw-w64-x86-64-posix wine64 zip unzip bsdextrautils man-db)
# npm fetches the pinned SQLite source; Node.js may have brought its own npm.
command -v npm >/dev/null || packages+=(npm)
./scripts/setup.sh "${packages[@]}"

# The Linux simulator and command-line tool the sessions compare against.
if [ ! -x build/bin/q318sim ] || [ ! -x build/bin/q318cli ]; then
  cmake --preset ci
  cmake --build --preset ci -j "$(nproc)" --target q318sim q318cli
fi

cmake --preset windows
cmake --build --preset windows -j "$(nproc)"
built=$SECONDS

# --- wine, in a prefix of its own ------------------------------------------------------------
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
work=$(mktemp -d /tmp/q318win.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine hands the command line to Windows programs decoded from this locale.
export LC_ALL=C.UTF-8
# The Linux side's device log stays out of the person's own.
export XDG_STATE_HOME=$work/state
sims=()
cleanup() {
  for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done
  WINEPREFIX=$work/prefix "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

boot_start=$SECONDS
mkdir -p "$WINEPREFIX"
# One server for the whole run, instead of one per program started.
"$wineserver" -p >/dev/null 2>&1
"$wine" wineboot -i >/dev/null 2>&1
boot=$(( SECONDS - boot_start ))

# --- the core test suite ---------------------------------------------------------------------
tests_start=$SECONDS
"$wine" build-windows/bin/q318core_tests.exe --gtest_brief=1
tests=$(( SECONDS - tests_start ))

# --- the window's code for the Windows target --------------------------------------------------
# No Qt for mingw here: every qt/ source is compiled syntax-only by the Windows compiler against
# Debian's Qt 6 headers, which shows that nothing in it needs POSIX (app/ and the rest of the
# core are compiled for Windows above). -Wno-attributes: Qt's Linux headers declare their
# exports without dllimport.
qt=$(pkg-config --variable=includedir Qt6Core 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)
qt_start=$SECONDS
qt_failed=0
for f in $(find qt -name '*.cpp' | sort); do
  x86_64-w64-mingw32-g++-posix -std=c++20 -fsyntax-only -Wall -Wextra -Wno-unused-parameter -Werror \
    -Wno-attributes -DNOMINMAX -DWIN32_LEAN_AND_MEAN -DQ318_APP_ID='"org.q318con.q318con"' \
    -I. -isystem build-windows/_deps/headers -isystem "$qt" -isystem "$qt/QtCore" -isystem "$qt/QtGui" \
    -isystem "$qt/QtWidgets" -isystem "$qt/QtPrintSupport" "$f" || { echo "  $f does not compile for Windows"; qt_failed=1; }
done
[ "$qt_failed" -eq 0 ] || exit 1
echo "qt/: every source compiles for the Windows target (syntax only) in $(( SECONDS - qt_start )) s"

# --- end-to-end sessions ---------------------------------------------------------------------
sim_pid=
sim_pty=
start_sim() {
  local out=$work/sim.out
  : >"$out"
  build/bin/q318sim "$@" >"$out" 2>&1 &
  sim_pid=$!
  sims+=("$sim_pid")
  for _ in $(seq 200); do
    [ -s "$out" ] && break
    sleep 0.02
  done
  sim_pty=$(head -n1 "$out")
  [ -e "$sim_pty" ] || { echo "q318sim did not start: $(cat "$out")" >&2; exit 1; }
}
stop_sim() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
}

failures=0
side=       # lin or win
port=       # what this side passes as --port
step=0
# Runs one command of a session on the current side; PORT in the arguments becomes the port.
cli() {
  local args=() a
  for a in "$@"; do args+=("${a//PORT/$port}"); done
  step=$((step + 1))
  local out=$work/$side/$step
  set +e
  if [ "$side" = lin ]; then
    (cd "$work/$side/files" && "$root/build/bin/q318cli" "${args[@]}") >"$out.out" 2>"$out.err" </dev/null
  else
    (cd "$work/$side/files" && "$wine" "$root/build-windows/bin/q318cli.exe" "${args[@]}") >"$out.out" 2>"$out.err" </dev/null
  fi
  echo $? >"$out.rc"
  set -e
  # Windows ends lines with CR LF on the console; the port is named as each side names it.
  local f
  for f in "$out.out" "$out.err"; do
    sed -i -e 's/\r$//' -e "s#\\\\\\\\.\\\\COM[0-9]*#PORT#g" -e "s#COM[59]#PORT#g" -e "s#$sim_pty#PORT#g" \
      -e "s#$work/$side/files/##g" "$f"
  done
}

# session NAME STATUSES FIXTURES SIM-ARGS... -- STEPS: runs the function STEPS on both sides,
# each with a fresh simulator started with SIM-ARGS (none when SIM-ARGS is "none"), and compares
# them. STATUSES are the exit statuses the steps must end with (so that two equal failures of
# something meant to work do not pass).
session() {
  local name=$1 statuses=$2 fixtures=$3
  shift 3
  local sim_args=()
  missing=()
  while [ "$1" != -- ]; do sim_args+=("$1"); shift; done
  local steps=$2
  for side in lin win; do
    rm -rf "${work:?}/$side"
    mkdir -p "$work/$side/files"
    [ -z "$fixtures" ] || cp -r "$fixtures"/. "$work/$side/files/"
    step=0
    if [ "${sim_args[0]}" = none ]; then
      sim_pty=/nonexistent-q318
      port=$([ "$side" = lin ] && echo "$work/lin/no-such-port" || echo COM9)
      rm -f "$WINEPREFIX/dosdevices/com9"
      "$steps"
      sed -i "s#$work/lin/no-such-port#PORT#g" "$work/$side"/*.out "$work/$side"/*.err
    else
      start_sim "${sim_args[@]}" --log "$work/$side/sim.log"
      ln -sfn "$sim_pty" "$WINEPREFIX/dosdevices/com5"
      port=$([ "$side" = lin ] && echo "$sim_pty" || echo COM5)
      "$steps"
      stop_sim
      # The request bytes the device heard, without times.
      cut -d' ' -f2- "$work/$side/sim.log" >"$work/$side/requests"
    fi
  done
  local problems=("${missing[@]}")
  local n
  for n in $(seq "$step"); do
    for part in out err rc; do
      cmp -s "$work/lin/$n.$part" "$work/win/$n.$part" || problems+=("step $n $part")
    done
  done
  if [ -f "$work/lin/requests" ] && ! cmp -s "$work/lin/requests" "$work/win/requests"; then
    problems+=("request bytes")
  fi
  local got
  got=$(for n in $(seq "$step"); do cat "$work/lin/$n.rc"; done | tr '\n' ' ')
  [ "$got" = "$statuses " ] || problems+=("exit statuses $got, expected $statuses")
  # Files the sessions made or changed.
  if ! diff -r "$work/lin/files" "$work/win/files" >/dev/null; then problems+=("files"); fi
  if [ ${#problems[@]} -eq 0 ]; then
    printf '  %-44s same on Windows; exit statuses %s\n' "$name" "$got"
  else
    failures=$((failures + 1))
    printf '  %-44s DIFFERS: %s\n' "$name" "${problems[*]}"
    for n in $(seq "$step"); do
      for part in rc out err; do
        if ! cmp -s "$work/lin/$n.$part" "$work/win/$n.$part"; then
          echo "    step $n $part (Linux, then Windows):"
          diff "$work/lin/$n.$part" "$work/win/$n.$part" | sed 's/^/      /' || true
        fi
      done
    done
  fi
  rm -f "$work/lin/requests" "$work/win/requests"
}

fixtures=$work/fixtures
mkdir -p "$fixtures"
build/bin/q318cli new "$fixtures/q318.velt" >/dev/null
build/bin/q318cli set "$fixtures/q318.velt" Out2Min=4 Out2Max=20 >/dev/null 2>&1 || true
build/bin/q318cli new "$fixtures/kvt.velt" --device kvt >/dev/null
printf 'not a configuration\n' >"$fixtures/bad.velt"

steps_version() { cli version --port PORT; }
steps_write_read() {
  cli write q318.velt --port PORT
  cli read back.velt --port PORT
  [ -s "$work/$side/files/back.velt" ] || missing+=("$side: read made no file")
  cli write back.velt --port PORT --verify
  cli diff q318.velt --port PORT
  cli diff kvt.velt --port PORT
}
steps_kvt_write_read() {
  cli write kvt.velt --port PORT --verify
  cli read kvt-back.velt --port PORT
}
steps_service() {
  cli output 2 12 mA --port PORT
  cli output 1 -5 V --port PORT
  cli relay on --port PORT
  cli relay off --port PORT
  cli end-simulation --port PORT
  cli simulate --port PORT out2=12mA out1=-5V relay=on --hold 0.2
}
steps_zero_span_kvt() {
  cli zero-span 2 --port PORT span=17 --store
  cli zero-span 1 --port PORT span=16.5 zero=3.8 --store --json
}
steps_zero_span_q318() { cli zero-span 1 --port PORT span=19.5 zero=0.2 --store; }
steps_utf8_names() {
  cli new "Prüfung Ω.velt" --device kvt
  cli write "Prüfung Ω.velt" --port PORT
  cli read "Größe Ω.velt" --port PORT
  cli dump "Größe Ω.velt"
}
steps_faulty() {
  cli version --port PORT
  cli write q318.velt --port PORT
  cli read faulty.velt --port PORT
  cli relay on --port PORT
}
steps_refusals() {
  cli write bad.velt --port PORT
  cli read "" --port PORT
  cli output 2 35.5 mA --port PORT
  cli relay maybe --port PORT
}
steps_missing() {
  cli version --port PORT
  cli write q318.velt --port PORT
  cli read none.velt --port PORT
}

echo "q318cli.exe under wine against q318sim, compared with the Linux q318cli:"
sessions_start=$SECONDS
session "version" "0" "" --device q318 -- steps_version
session "write, read, write --verify, diff" "0 0 0 0 1" "$fixtures" --device q318 -- steps_write_read
session "KVT write --verify and read" "0 0" "$fixtures" --device kvt -- steps_kvt_write_read
session "output, relay, end-simulation, simulate" "0 0 0 0 0 0" "" --device q318 -- steps_service
session "zero-span --store (KVT)" "1 0" "" --device kvt -- steps_zero_span_kvt
session "zero-span --store (Q318)" "0" "" --device q318 -- steps_zero_span_q318
session "file names outside ASCII" "0 0 0 0" "" --device kvt -- steps_utf8_names
session "a silent simulator" "1 1 1 1" "$fixtures" --fault silent -- steps_faulty
session "a refusing simulator" "1 1 1 1" "$fixtures" --fault fail -- steps_faulty
session "refused input" "2 2 2 2" "$fixtures" --device q318 -- steps_refusals
session "a missing port" "1 1 1" "$fixtures" none -- steps_missing

# Ctrl+C while a session holds the device: the end of simulation or adjustment still goes out
# (wine turns SIGINT into the console's Ctrl+C event); the same exit status as the Linux tool.
# interrupted NAME COMPARE WAIT-FOR -- CLI-ARGS: interrupts once the simulator's log shows
# WAIT-FOR; COMPARE "all" requires the same requests on both sides, "end" the same last one
# (a trim's live sends every 3 s make their number depend on the moment).
interrupted() {
  local name=$1 compare=$2 wait_for=$3
  shift 4
  local side args a
  for side in lin win; do
    rm -rf "${work:?}/$side"
    mkdir -p "$work/$side"
    start_sim --device q318 --log "$work/$side/sim.log"
    ln -sfn "$sim_pty" "$WINEPREFIX/dosdevices/com5"
    args=()
    for a in "$@"; do args+=("${a//PORT/$([ "$side" = lin ] && echo "$sim_pty" || echo COM5)}"); done
    if [ "$side" = lin ]; then
      build/bin/q318cli "${args[@]}" >/dev/null 2>&1 &
    else
      "$wine" build-windows/bin/q318cli.exe "${args[@]}" >/dev/null 2>&1 &
    fi
    local cli_pid=$!
    for _ in $(seq 300); do
      grep -q "$wait_for" "$work/$side/sim.log" 2>/dev/null && break
      sleep 0.05
    done
    kill -INT "$cli_pid"
    set +e
    for _ in $(seq 300); do kill -0 "$cli_pid" 2>/dev/null || break; sleep 0.05; done
    kill -KILL "$cli_pid" 2>/dev/null
    wait "$cli_pid"
    echo $? >"$work/$side/rc"
    set -e
    stop_sim
    cut -d' ' -f2- "$work/$side/sim.log" >"$work/$side/requests"
    grep '^rx' "$work/$side/requests" | tail -n1 >"$work/$side/last"
  done
  local same=yes
  cmp -s "$work/lin/rc" "$work/win/rc" || same=no
  grep -q '^rx 73' "$work/win/last" || same=no
  if [ "$compare" = all ]; then
    cmp -s "$work/lin/requests" "$work/win/requests" || same=no
  else
    cmp -s "$work/lin/last" "$work/win/last" || same=no
  fi
  if [ "$same" = yes ]; then
    printf '  %-44s same on Windows; exit status %s\n' "$name" "$(cat "$work/lin/rc")"
  else
    failures=$((failures + 1))
    printf '  %-44s DIFFERS\n' "$name"
    diff "$work/lin/requests" "$work/win/requests" | sed 's/^/      /' || true
    echo "      exit status $(cat "$work/lin/rc") on Linux, $(cat "$work/win/rc") on Windows"
  fi
}
printf 'wait 60000\n' >"$work/wait.txt"
interrupted "Ctrl+C during simulate sends its end" all ' tx 53' -- simulate --port PORT out2=12mA --hold 60
interrupted "Ctrl+C during zero-span sends its end" end ' tx 47' -- zero-span 1 --port PORT --script "$work/wait.txt"

# Every device command above left its entry in each side's device log (the Windows one under
# %LOCALAPPDATA%\q318con in the prefix).
# Each side counts through its own program, so the Windows build's SQLite reads what it wrote.
lin_log=$(build/bin/q318cli log --count 2>&1 || echo "failed")
win_log=$("$wine" build-windows/bin/q318cli.exe log --count 2>&1 | tr -d '\r' || echo "failed")
if [ -f "$WINEPREFIX"/drive_c/users/*/AppData/Local/q318con/device-log.sqlite ] &&
   [[ "$lin_log" =~ ^[0-9]+$ ]] && [ "$lin_log" -gt 0 ] && [ "$lin_log" = "$win_log" ]; then
  printf '  %-44s %s entries on each side\n' "device log" "$lin_log"
else
  failures=$((failures + 1))
  printf '  %-44s DIFFERS: %s entries on Linux, %s on Windows\n' "device log" "$lin_log" "$win_log"
fi
sessions=$(( SECONDS - sessions_start ))

# The zip for Windows users holds the program, its manual as text and the README, and the
# program in it runs.
zip=$(./scripts/package-windows.sh | tail -n1)
unzip -q -o "$zip" -d "$work/zip"
if "$wine" "$work"/zip/*/q318cli.exe --version >/dev/null 2>&1 && [ -s "$work"/zip/*/q318cli.txt ] &&
   [ -s "$work"/zip/*/README.txt ]; then
  printf '  %-44s %s\n' "the Windows zip" "$(basename "$zip")"
else
  failures=$((failures + 1))
  printf '  %-44s INCOMPLETE: %s\n' "the Windows zip" "$zip"
fi

echo "Windows tests: build $((built - started)) s, wine prefix $boot s, core suite $tests s," \
  "sessions $sessions s; $(( SECONDS - started )) s in all."
if [ "$failures" -gt 0 ]; then
  echo "$failures session(s) differ on Windows." >&2
  exit 1
fi
