#!/bin/sh
# The memory of conversions and the cost of the first one, on the sample
# installation with the dense class-5 building beside the others:
#
# 1. through the program: the converter program under a virtual X server,
#    driven by real X input (xdotool), converts the class-5 textured sample
#    20 times in one run, then in a second run the dense class-5 building 20
#    times (a name typed, Save, Enter on the confirmation, Enter on the
#    success question to go on); its peak resident memory (VmHWM) is read
#    from /proc before the first conversion and after conversions 1, 5 and
#    20, with the processor time and the page faults of each conversion
#    (the whole process, from the confirmation to half a second after the
#    plug-in's .PIN shows: the success question's drawing is in it), and
#    its resident memory (VmRSS) at rest before the first conversion (the
#    heap warmed for conversions in it) and after the last.
# 2. a process that only converts (bench/conversion_memory: the converter
#    core on a memory display, the same allocator set-up and warmed heap as
#    the program):
#    the same figures and the processor time of its first conversion
#    against the median of the later ones.
#
#   bench/travonel_memory.sh [build folder] [conversions]
#
# The build folder defaults to build/release, then build/default; it must
# hold app/travonel, bench/conversion_memory and
# tools/make_sample_installation. The first (1.) is left out without xvfb-run and
# xdotool.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/build_folder.sh"
find_build travonel_memory "${1:-}" app/travonel bench/conversion_memory tools/make_sample_installation
rounds=${2:-20}

sample=$(mktemp -d)
trap 'rm -rf "$sample"' EXIT
"$build/tools/make_sample_installation" "$sample" --dense >/dev/null
game="$sample/Civoran"

# Runs inside the virtual X server: $1 the program, $2 the game folder,
# $3 the building's row in the list (1 the first), $4 the conversions, $5
# its label.
drive='
program=$1
game=$2
row=$3
rounds=$4
label=$5
ticks=$(getconf CLK_TCK)
"$program" >/dev/null 2>&1 &
pid=$!
hwm() { awk "/^VmHWM:/ { print \$2 }" "/proc/$pid/status"; }
rss() { awk "/^VmRSS:/ { print \$2 }" "/proc/$pid/status"; }
cpu() { awk "{ print \$14 + \$15 }" "/proc/$pid/stat"; }
faults() { awk "{ print \$10 + \$12 }" "/proc/$pid/stat"; }
# Waits up to $2 tenths of a second for the file $1.
wait_for() {
    waited=0
    while [ ! -e "$1" ] && [ $waited -lt "$2" ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    [ -e "$1" ]
}
sleep 3
xdotool mousemove 400 300 click 1
sleep 0.5
# The first row, then Down to the row of the building.
xdotool mousemove 520 180 click 1
sleep 0.3
i=1
while [ $i -lt "$row" ]; do
    xdotool key Down
    i=$((i + 1))
done
sleep 0.5
printf "%s: before any conversion VmHWM %.1f MiB, at rest VmRSS %.1f MiB\n" "$label" "$(echo "$(hwm) / 1024" | bc -l)" "$(echo "$(rss) / 1024" | bc -l)"
n=1
cpus=""
faulted=""
while [ $n -le "$rounds" ]; do
    xdotool mousemove 455 422 click 1
    xdotool key --repeat 40 BackSpace
    xdotool type "M$n"
    xdotool mousemove 575 427 click 1
    sleep 0.7
    before=$(cpu)
    faultsBefore=$(faults)
    xdotool key Return
    if ! wait_for "$game/Plugin/M$n/M$n.PIN" 300; then
        echo "travonel_memory: conversion $n of $label gave no plug-in" >&2
        kill -KILL "$pid"
        exit 1
    fi
    # The success question comes once the .PIN is written.
    sleep 0.5
    after=$(cpu)
    cpus="$cpus $(( (after - before) * 1000 / ticks ))"
    faulted="$faulted $(( $(faults) - faultsBefore ))"
    case $n in
    1 | 5 | 20 | "$rounds")
        printf "%s: after %d conversions VmHWM %.1f MiB\n" "$label" "$n" "$(echo "$(hwm) / 1024" | bc -l)";;
    esac
    xdotool key Return
    sleep 0.5
    n=$((n + 1))
done
echo "$label: processor time of each conversion (ms, 10 ms ticks):$cpus"
echo "$label: page faults of each conversion:$faulted"
printf "%s: at rest after the conversions VmRSS %.1f MiB\n" "$label" "$(echo "$(rss) / 1024" | bc -l)"
kill -TERM "$pid"
wait "$pid" || true
'

if command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1; then
    # The list holds the folder's own row first, then the buildings by
    # name: dense_class5 second, the textured class 5 last.
    for building in "12 textured_class5" "2 dense_class5"; do
        set -- $building
        rm -rf "$game/Plugin"
        TRAVONEL_REGISTRY="$sample/registry.ini" TRAVONEL_WINDOWED=1 env -u TRAVONEL_HEADLESS \
            xvfb-run -a -s '-screen 0 1024x768x24' sh -c "$drive" travonel_memory "$build/app/travonel" "$game" \
            "$1" "$rounds" "program, $2"
    done
else
    echo "travonel_memory: xvfb-run or xdotool missing: the program's own figures are left out"
fi

for building in textured_class5 dense_class5; do
    "$build/bench/conversion_memory" "$game" "$sample/Buildings/$building.bld" "$rounds" | awk -v b="$building" -v r="$rounds" '
        /^set-up/ { printf "converting only, %s: set up VmHWM %.1f MiB\n", b, $2 / 1024 }
        /^round/ {
            if ($2 == 1 || $2 == 5 || $2 == 20 || $2 == r)
                printf "converting only, %s: after %d conversions VmHWM %.1f MiB\n", b, $2, $5 / 1024
            if ($2 == 1) first = $3; else later[++n] = $3
        }
        END {
            # The median of the later conversions (a simple sort).
            for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (later[j] < later[i]) { t = later[i]; later[i] = later[j]; later[j] = t }
            m = n % 2 ? later[(n + 1) / 2] : (later[n / 2] + later[n / 2 + 1]) / 2
            printf "converting only, %s: first conversion %.0f ms cpu, later ones %.0f ms (median), %.2fx\n", b, first, m, first / m
        }'
done
