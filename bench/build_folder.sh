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
