#!/usr/bin/env bash
# The Windows q318cli under wine against q318sim: wall time of `version` and `write` as a ratio
# to the protocol floor, wine's own start-up subtracted. The start-up is the median wall time of
# `q318cli.exe version --port COM9` with no COM9 (the same program start, a port that does not
# open, the same exit) in the same warm prefix. Both ratios are printed: without the start-up
# subtracted (an upper bound) and with it.
#
# The floor: the 1200 ms settle time plus each exchange's command delay (version 150; write:
# the probe's upload 150, the download 350); with paced replies (--pace, 10 bits a byte at 2400
# baud) the 103-byte upload reply takes 429 ms on the wire and sets that exchange's pace.
#
# usage: bench/windows_bench.sh [RUNS]   (after scripts/test-windows.sh has built both sides)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
cli=build-windows/bin/q318cli.exe
[ -x build/bin/q318sim ] && [ -f "$cli" ] || { echo "build both sides first (scripts/test-windows.sh)" >&2; exit 2; }

work=$(mktemp -d /tmp/q318winbench.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
sim_pid=
cleanup() {
  [ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null || true
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX"
"$wineserver" -p >/dev/null 2>&1
"$wine" wineboot -i >/dev/null 2>&1
build/bin/q318cli new "$work/a.velt" >/dev/null

ms_now() { date +%s%N; }
# median of the wall times (ms) of RUNS runs of the command, after one warm-up
median_ms() {
  local times=() t0 i
  "$@" >/dev/null 2>&1 || true
  for i in $(seq "$runs"); do
    t0=$(ms_now)
    "$@" >/dev/null 2>&1 || true
    times+=($(( ($(ms_now) - t0) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; printf "%.1f", m / 1000}'
}

startup=$(median_ms "$wine" "$cli" version --port COM9)
echo "runs: $runs; wine start-up (q318cli.exe version --port COM9, no such port): median $startup ms"
printf '%-8s %-6s %8s %10s %10s %10s %10s\n' command paced floor wall wall/floor wall-start ratio
for paced in no yes; do
  pace=()
  [ "$paced" = yes ] && pace=(--pace)
  build/bin/q318sim "${pace[@]}" >"$work/sim.out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 100); do [ -s "$work/sim.out" ] && break; sleep 0.02; done
  ln -sfn "$(head -n1 "$work/sim.out")" "$WINEPREFIX/dosdevices/com5"
  for command in version write; do
    if [ "$command" = version ]; then
      floor=1350
      wall=$(median_ms "$wine" "$cli" version --port COM5)
    else
      floor=$([ "$paced" = yes ] && echo 1979 || echo 1700)
      wall=$(median_ms "$wine" "$cli" write "Z:${work//\//\\}\\a.velt" --port COM5)
    fi
    awk -v c="$command" -v p="$paced" -v f="$floor" -v w="$wall" -v s="$startup" \
      'BEGIN { printf "%-8s %-6s %8d %10.1f %10.3f %10.1f %10.3f\n", c, p, f, w, w / f, w - s, (w - s) / f }'
  done
  kill "$sim_pid"
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
done
