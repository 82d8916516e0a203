#!/bin/sh
# What the converter program costs on the sample installation under a
# virtual X server: the time from its start to the first frame that shows
# the converter dialog (travonel_selftest, a few runs), then the processor
# time of the program itself (all threads, user and system) over a stretch
# in which nothing happens, after the start-up notice has gone, with its
# resident memory then. The idle run ends with SIGTERM, which the program
# takes as its quit; the exit status is reported (0: a clean end).
#
#   bench/travonel_idle.sh [build folder] [seconds]
#
# The build folder defaults to build/release, then build/default; it must
# hold app/travonel, tools/travonel_selftest and
# tools/make_sample_installation.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/build_folder.sh"
find_build travonel_idle "${1:-}" app/travonel tools/travonel_selftest tools/make_sample_installation
seconds=${2:-10}
virtual_x_sample travonel_idle

# Runs inside the virtual X server: $1 the build folder, $2 the seconds.
measure='
build=$1
seconds=$2
ticks=$(getconf CLK_TCK)
out=$(mktemp)
trap "rm -f \"\$out\" \"\$out.bmp\"" EXIT
for run in 1 2 3; do
    "$build/tools/travonel_selftest" "$out.bmp" >"$out" 2>/dev/null || {
        echo "travonel_idle: the self-test run failed" >&2
        exit 1
    }
    awk -v r=$run "/^first dialog frame:/ { printf \"start-up %d: first frame with the dialog after %s ms\n\", r, \$4 }" "$out"
done

"$build/app/travonel" >/dev/null 2>&1 &
pid=$!
# Start-up and the notice (it closes after 5 to 6.25 s) are not idle.
sleep 8
if ! kill -0 "$pid" 2>/dev/null; then
    echo "travonel_idle: the program ended during start-up" >&2
    wait "$pid" || true
    exit 1
fi
before=$(awk "{ print \$14 + \$15 }" "/proc/$pid/stat")
sleep "$seconds"
after=$(awk "{ print \$14 + \$15 }" "/proc/$pid/stat")
rss=$(awk "/^VmRSS:/ { print \$2 }" "/proc/$pid/status")
threads=$(awk "/^Threads:/ { print \$2 }" "/proc/$pid/status")
kill -TERM "$pid"
# A program that ignores the signal is ended after 5 s (and reported as 137).
( sleep 5; kill -KILL "$pid" 2>/dev/null ) &
watchdog=$!
status=0
wait "$pid" || status=$?
kill "$watchdog" 2>/dev/null || true
awk -v c=$((after - before)) -v t="$ticks" -v s="$seconds" -v r="$rss" -v n="$threads" -v x="$status" "BEGIN {
    printf \"idle: cpu %.2f s over %d s (%.2f%% of a core)\n\", c / t, s, 100 * c / t / s
    printf \"idle: resident %.1f MiB, %d threads\n\", r / 1024, n
    printf \"idle: exit status after SIGTERM %d\n\", x
}"
'

TRAVONEL_REGISTRY="$sample/registry.ini" TRAVONEL_WINDOWED=1 env -u TRAVONEL_HEADLESS \
    xvfb-run -a -s '-screen 0 1024x768x24' sh -c "$measure" travonel_idle "$build" "$seconds"
