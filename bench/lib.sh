# Shared by the benchmark scripts bombs.sh and summary.sh; sourced after
# "set -euo pipefail" with $script set to the script's name for its messages.

die() {
    echo "$script: $*" >&2
    exit 2
}

# need_numbers VAR...: each variable must hold a whole number.
need_numbers() {
    local v
    for v in "$@"; do
        [[ ${!v} =~ ^[0-9]+$ ]] || die "$v must be a whole number, not '${!v}'"
    done
}

# build_targets BUILD_DIR TARGET...: builds them in a configured build folder.
build_targets() {
    local build=$1
    shift
    [[ -f $build/CMakeCache.txt ]] || die "no configured CMake build in '$build'"
    cmake --build "$build" --target "$@" >/dev/null || die "the build failed"
}

# make_work: a working folder in $work, removed at exit unless KEEP=1.
make_work() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/dedevuru-$script.XXXXXX") || die "cannot make a working folder"
    trap cleanup EXIT
}
cleanup() {
    if [[ ${KEEP:-0} == 1 ]]; then echo "Files kept in $work"; else rm -rf "$work"; fi
}

# repeat N LINE: LINE (with its LF) N times, fast.
repeat() {
    yes "$2" | head -n "$1" || true  # yes ends by SIGPIPE
}
