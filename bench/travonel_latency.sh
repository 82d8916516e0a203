#!/bin/sh
# The converter program's input-to-picture latency under a virtual X
# server, on the sample installation: bench/x_latency sends real input
# through XTest (the pointer onto the Save button and off it, Down and Up
# on the building list, in the landmark name's field a keyboard key, a
# character bound to a spare keycode for its press only, and BackSpace) and
# reads the screen back until the picture
# changes; it prints each input's time and min / median / max per kind and
# overall. A picture that does not come within the timeout is reported as
# missed. The program is ended with SIGTERM afterwards.
#
#   bench/travonel_latency.sh [build folder] [inputs per kind] [timeout ms]
#
# The build folder defaults to build/release, then build/default; it must
# hold app/travonel, bench/x_latency and tools/make_sample_installation.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/build_folder.sh"
find_build travonel_latency "${1:-}" app/travonel bench/x_latency tools/make_sample_installation
inputs=${2:-20}
timeout=${3:-2000}
virtual_x_sample travonel_latency

# Runs inside the virtual X server: $1 the build folder, $2 the inputs per
# kind, $3 the timeout.
measure='
build=$1
"$build/app/travonel" >/dev/null 2>&1 &
pid=$!
status=0
"$build/bench/x_latency" "$2" "$3" || status=$?
if ! kill -0 "$pid" 2>/dev/null; then
    echo "travonel_latency: the program ended before the end of the measurement" >&2
    status=1
fi
kill -TERM "$pid" 2>/dev/null || true
# A program that ignores the signal is ended after 5 s.
( sleep 5; kill -KILL "$pid" 2>/dev/null ) &
watchdog=$!
wait "$pid" || true
kill "$watchdog" 2>/dev/null || true
exit $status
'

TRAVONEL_REGISTRY="$sample/registry.ini" TRAVONEL_WINDOWED=1 env -u TRAVONEL_HEADLESS \
    xvfb-run -a -s '-screen 0 1024x768x24 -noreset' sh -c "$measure" travonel_latency "$build" "$inputs" "$timeout"
