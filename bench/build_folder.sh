# Sourced by the benchmark scripts: find_build NAME FOLDER PROGRAM... sets
# build to FOLDER, or when it is empty to build/release, then build/default
# (the first holding the first program), and stops the script with status 2
# when any program is missing there.
find_build() {
    name=$1
    build=$2
    shift 2
    if [ -z "$build" ]; then
        for candidate in "$root/build/release" "$root/build/default"; do
            if [ -x "$candidate/$1" ]; then
                build=$candidate
                break
            fi
        done
    fi
    for program in "$@"; do
        if [ -z "$build" ] || [ ! -x "$build/$program" ]; then
            echo "$name: no $program found; build it first or name the build folder" >&2
            exit 2
        fi
    done
}

# virtual_x_sample NAME: stops the script with status 2 when xvfb-run is
# missing, then writes the sample installation from $build into a new
# folder, $sample, removed when the script ends.
virtual_x_sample() {
    if ! command -v xvfb-run >/dev/null 2>&1; then
        echo "$1: xvfb-run is not installed" >&2
        exit 2
    fi
    sample=$(mktemp -d)
    trap 'rm -rf "$sample"' EXIT
    "$build/tools/make_sample_installation" "$sample" >/dev/null
}
