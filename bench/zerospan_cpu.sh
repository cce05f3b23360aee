#!/bin/sh
# CPU time of the window while the zero/span trim dialog is open: q318con --simulate on a
# virtual display, Ctrl+Z, then the process's user + system time over SECONDS (goal: under
# 1 %; the figure includes the built-in simulator, the dialog's timer and the worker).
# usage: bench/zerospan_cpu.sh [Q318CON] [SECONDS] [DISPLAY_NUMBER]
# Needs Xvfb and xdotool.
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
con=${1:-"$src/build/bin/q318con"}
seconds=${2:-20}
display=:${3:-95}
home=$(mktemp -d)
Xvfb "$display" -screen 0 1280x900x24 >/dev/null 2>&1 &
xvfb=$!
cleanup() { kill "$con_pid" "$xvfb" 2>/dev/null || true; rm -rf "$home"; }
con_pid=
trap cleanup EXIT
sleep 1
DISPLAY=$display HOME=$home "$con" --simulate >/dev/null 2>&1 &
con_pid=$!
sleep 2
export DISPLAY=$display
window=$(xdotool search --onlyvisible --name 'Configuration Software' | head -1)
xdotool windowfocus "$window"
xdotool key --window "$window" ctrl+z
# The connection check, the read-back and the dialog's own read-back take about 4 s.
sleep 5
xdotool search --onlyvisible --name 'Adjustment Span/Zero' >/dev/null || { echo "the dialog did not open" >&2; exit 1; }
ticks() { awk '{print $14 + $15}' "/proc/$con_pid/stat"; }
hz=$(getconf CLK_TCK)
a=$(ticks)
sleep "$seconds"
b=$(ticks)
awk -v a="$a" -v b="$b" -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "q318con with the trim dialog open: %.2f %% CPU over %d s (%.0f ms)\n", (b - a) / hz / s * 100, s, (b - a) * 1000 / hz }'
# Leave through Exit (Esc), so the simulated device ends its adjustment before the program goes.
xdotool key Escape 2>/dev/null || true
sleep 1
