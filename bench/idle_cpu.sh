#!/bin/sh
# What the display demo costs under a virtual X server: its processor time
# (all threads, user and system) over a stretch in which nothing happens,
# and its resident memory then; then the same while its box moves every
# frame (--animate), with the frames it showed. Each run ends with SIGTERM;
# the exit status is reported (0: the signal ended it cleanly).
#
#   bench/idle_cpu.sh [display_demo] [seconds]
#
# The demo defaults to the release build's, then the default build's.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
demo=${1:-}
if [ -z "$demo" ]; then
    for candidate in "$root/build/release/tools/display_demo" "$root/build/default/tools/display_demo"; do
        if [ -x "$candidate" ]; then
            demo=$candidate
            break
        fi
    done
fi
seconds=${2:-10}
if [ -z "$demo" ] || [ ! -x "$demo" ]; then
    echo "idle_cpu: no display_demo found; build it first or name it" >&2
    exit 2
fi
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "idle_cpu: xvfb-run is not installed" >&2
    exit 2
fi

# Runs inside the virtual X server: $1 the demo, $2 the seconds.
measure='
demo=$1
seconds=$2
ticks=$(getconf CLK_TCK)
out=$(mktemp)
trap "rm -f \"\$out\"" EXIT
# run LABEL [demo options]
run() {
    label=$1
    shift
    "$demo" "$@" >"$out" &
    pid=$!
    # Start-up (fonts, the first frames) is not part of the cost.
    sleep 2
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "idle_cpu: the demo ended during start-up" >&2
        wait "$pid" || true
        exit 1
    fi
    before=$(awk "{ print \$14 + \$15 }" "/proc/$pid/stat")
    sleep "$seconds"
    after=$(awk "{ print \$14 + \$15 }" "/proc/$pid/stat")
    rss=$(awk "/^VmRSS:/ { print \$2 }" "/proc/$pid/status")
    peak=$(awk "/^VmHWM:/ { print \$2 }" "/proc/$pid/status")
    threads=$(awk "/^Threads:/ { print \$2 }" "/proc/$pid/status")
    kill -TERM "$pid"
    # A demo that ignores the signal is ended after 5 s (and reported as 137).
    ( sleep 5; kill -KILL "$pid" 2>/dev/null ) &
    watchdog=$!
    status=0
    wait "$pid" || status=$?
    kill "$watchdog" 2>/dev/null || true
    awk -v l="$label" -v c=$((after - before)) -v t="$ticks" -v s="$seconds" -v r="$rss" -v p="$peak" \
        -v n="$threads" -v x="$status" "BEGIN {
        printf \"%s: cpu %.2f s over %d s (%.2f%% of a core)\n\", l, c / t, s, 100 * c / t / s
        printf \"%s: resident %.1f MiB (peak %.1f MiB), %d threads\n\", l, r / 1024, p / 1024, n
        printf \"%s: exit status after SIGTERM %d\n\", l, x
    }"
    cat "$out"
}
run idle
run moving --animate
'

TRAVONEL_WINDOWED=1 exec env -u TRAVONEL_HEADLESS xvfb-run -a -s '-screen 0 1024x768x24' \
    sh -c "$measure" idle_cpu "$demo" "$seconds"
