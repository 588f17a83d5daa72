#!/usr/bin/env bash
# Times both conversions of the dedevuru command on large generated files,
# against gzip doing the same amount of (de)compression, and reports peak
# memory. Usage: bench/run.sh [BUILD_DIR]   (default: build)
#
# BUILD_DIR must be a configured CMake build folder with the benchmark tools
# enabled; the script builds dedevuru and the generators there if needed. The
# compiler flags are those of that folder: configure it optimised, e.g.
#   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
#
# Environment:
#   POINTS   track points of both generated files         (default 5000000)
#   MARKS    marks of the Olex file, waypoints of the ROVA file (default 200000)
#   ROUTES   routes of the Olex file                      (default 20)
#   RUNS     timed runs per command; the fastest counts   (default 3)
#   PAIRS    alternating pairs of the side-by-side ratios (default 7)
#   JOBS     parallel build jobs                          (default: processors)
#   KEEP=1   keep the generated files (the folder is printed)
#   TMPDIR   where the working folder is made             (default /tmp)
#   DEDEVURU path of the command to time      (default BUILD_DIR/cli/dedevuru)
#
# Goals, printed beside the results (a missed goal does not fail the script):
#   olex-to-rova of the gzip file     <= 1.0 x  gzip -dc of it
#     peak memory                      < ROVA track section + 64 MiB
#   rova-to-olex to a gzip file       <= 1.1 x  gzip -6 -c of the same Olex text
#     peak memory flat: the full size needs < 8 MiB more than a tenth of it
#
# The goals against the inflate limit of the machine (igzip -dc) are those
# of bench/limit.sh.
#
# Every timed run starts after a sync (see peakrss), so that no run pays for
# writing out the data of the run before it.
#
# Side by side, in alternating pairs (PAIRS), as ratios min / median / max of
# wall and CPU time (user + system):
#   olex-to-rova of the gzip file     wall <= 0.6 x, CPU <= 1.0 x gzip -dc, peak <= 256 MiB
#   the same to a new target each run (the target of the run before removed, untimed),
#     and the time a removal of a file of the target's size takes here
#   the same with zlib alone (DEDEVURU_INFLATE=zlib), and ISA-L against zlib
#   olex-to-rova of the plain file    against cat FILE > /dev/null and zlib alone
#   rova-to-olex to a gzip file       wall <= 0.85 x gzip -6 -c
#
# Exit status: 0 when every conversion succeeded, 1 when one failed or
# crashed, 2 when the benchmark could not be set up.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
POINTS=${POINTS:-5000000}
MARKS=${MARKS:-200000}
ROUTES=${ROUTES:-20}
RUNS=${RUNS:-3}
PAIRS=${PAIRS:-7}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
export SOURCE_DATE_EPOCH=1700000000
export LC_ALL=C

die() {
    echo "bench: $*" >&2
    exit 2
}

for v in POINTS MARKS ROUTES RUNS PAIRS JOBS; do
    [[ ${!v} =~ ^[0-9]+$ ]] || die "$v must be a whole number, not '${!v}'"
done
((RUNS >= 1 && PAIRS >= 1 && JOBS >= 1)) || die "RUNS, PAIRS and JOBS must be at least 1"
command -v gzip >/dev/null || die "gzip is not installed"

[[ -f $build/CMakeCache.txt ]] ||
    die "no configured CMake build in '$build'; configure one first, e.g.
  cmake -S '$root' -B '$build' -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo"
if grep -q '^DEDEVURU_BENCH:BOOL=OFF' "$build/CMakeCache.txt"; then
    die "'$build' is configured with DEDEVURU_BENCH=OFF; reconfigure it with -DDEDEVURU_BENCH=ON"
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
sanitized=$(sed -n 's/^DEDEVURU_SANITIZE:BOOL=//p' "$build/CMakeCache.txt")

work=$(mktemp -d "${TMPDIR:-/tmp}/dedevuru-bench.XXXXXX") || die "cannot make a working folder in ${TMPDIR:-/tmp}"
cleanup() {
    if [[ ${KEEP:-0} == 1 ]]; then
        echo "Files kept in $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

if ! cmake --build "$build" --parallel "$JOBS" --target dedevuru gen_olex gen_rova peakrss >"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    die "the build failed"
fi
exe=${DEDEVURU:-$build/cli/dedevuru}
gen_olex=$build/bench/gen_olex
gen_rova=$build/bench/gen_rova
peakrss=$build/bench/peakrss
for f in "$exe" "$gen_olex" "$gen_rova" "$peakrss"; do
    [[ -x $f ]] || die "$f was not built"
done

failed=0

# --- helpers ---------------------------------------------------------------

# Value of KEY in a generator's "key=value ..." summary line.
kv() {
    local pair
    for pair in $2; do
        [[ $pair == "$1="* ]] && { echo "${pair#*=}"; return; }
    done
    echo 0
}

size_of() { stat -c %s "$1"; }
mib_bytes() { awk -v b="$1" 'BEGIN { printf "%.1f MiB", b / 1048576 }'; }
mib_kib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
# ratio A B: A / B with two decimals, "n/a" when B is 0.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "n/a" }'; }
# le A B: true when A <= B (decimal numbers).
le() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }
verdict() { if "$@"; then echo "met"; else echo "MISSED"; fi; }

# measure NAME LABEL RUNS COMMAND...: runs COMMAND RUNS times under peakrss;
# its standard output goes to $work/NAME.out (or nowhere for gzip), its
# standard error to $work/NAME.err. Sets WALL (seconds, fastest run), RSS
# (KiB, largest peak), STATUS, and NAME and LABEL for show and conversion_ok.
measure() {
    NAME=$1 LABEL=$2
    local runs=$3 out=$work/$1.out report=$work/$1.report
    shift 3
    [[ $1 == gzip ]] && out=/dev/null
    rm -f "$report"
    "$peakrss" --repeat "$runs" --report "$report" -- "$@" >"$out" 2>"$work/$NAME.err" || true
    WALL=0 RSS=0 STATUS=127
    if [[ -s $report ]]; then
        local w r s rest
        read -r w r s rest <"$report"
        WALL=${w#wall=} RSS=${r#rss_kib=} STATUS=${s#status=}
    fi
}

# pairs RUNS A_LABEL A_CMD... -- B_LABEL B_CMD...: runs A and B one after the
# other RUNS times (alternating, so both see the same noise of a shared
# machine) and prints the ratios A/B of wall and CPU time (user + system) as
# min / median / max over the pairs, and A's peak memory. Output goes to
# /dev/null. Sets RATIO_WALL_MAX, RATIO_CPU_MAX (the worst pair), RATIO_WALL_MED,
# RATIO_CPU_MED and PAIR_RSS (KiB); PAIR_STATUS is A's last exit status.
# PREP_A, when set, is a command run (untimed) before each run of A.
pairs() {
    local runs=$1 alabel=$2 blabel
    shift 2
    local -a a=() b=()
    while [[ $1 != -- ]]; do a+=("$1"); shift; done
    shift
    blabel=$1
    shift
    b=("$@")
    local walls=() cpus=() i w c s rest aw ac
    PAIR_RSS=0 PAIR_STATUS=0
    for ((i = 0; i < runs; i++)); do
        [[ -n ${PREP_A:-} ]] && eval "$PREP_A"
        "$peakrss" --report "$work/pair.a" -- "${a[@]}" >/dev/null 2>"$work/pair.err" || true
        "$peakrss" --report "$work/pair.b" -- "${b[@]}" >/dev/null 2>>"$work/pair.err" || true
        read -r w r s rest <"$work/pair.a"
        aw=${w#wall=} ac=${rest##*cpu=}
        PAIR_STATUS=${s#status=}
        r=${r#rss_kib=}
        ((r > PAIR_RSS)) && PAIR_RSS=$r
        read -r w _ _ rest <"$work/pair.b"
        walls+=("$(ratio "$aw" "${w#wall=}")")
        cpus+=("$(ratio "$ac" "${rest##*cpu=}")")
    done
    local sw sc n=${#walls[@]}
    sw=($(printf '%s\n' "${walls[@]}" | sort -g))
    sc=($(printf '%s\n' "${cpus[@]}" | sort -g))
    RATIO_WALL_MAX=${sw[n - 1]} RATIO_CPU_MAX=${sc[n - 1]}
    RATIO_WALL_MED=${sw[n / 2]} RATIO_CPU_MED=${sc[n / 2]}
    printf '  %s vs %s (%d alternating pairs, min / median / max):\n' "$alabel" "$blabel" "$n"
    printf '    wall %s / %s / %s x   cpu %s / %s / %s x   peak %s\n' "${sw[0]}" "$RATIO_WALL_MED" "$RATIO_WALL_MAX" \
        "${sc[0]}" "$RATIO_CPU_MED" "$RATIO_CPU_MAX" "$(mib_kib "$PAIR_RSS")"
}

# Prints the timing line of the last measure.
show() { printf '  %-54s %8.3f s   peak %s\n' "$LABEL" "$WALL" "$(mib_kib "$RSS")"; }

# conversion_ok TARGET: returns 0 when the last measured conversion succeeded
# and wrote TARGET; otherwise reports the failure and returns 1.
conversion_ok() {
    local target=$1 why said
    if ((STATUS == 0)) && [[ -f $target ]]; then
        return 0
    fi
    failed=1
    if ((STATUS > 128 && STATUS < 160)); then
        why="crashed (signal $((STATUS - 128)))"
    elif ((STATUS == 0)); then
        why="exit 0 but no target file"
    else
        why="exit $STATUS"
    fi
    said=$(cat "$work/$NAME.out" "$work/$NAME.err" 2>/dev/null | tr -d '\r' | sed -e '/^$/d' -e 3q | paste -sd '|' - || true)
    printf '  %s\n    FAILED: %s%s\n' "$LABEL" "$why" "${said:+: $said}"
    return 1
}

# --- header ----------------------------------------------------------------

echo "dedevuru benchmark: build '$build' (${build_type:-no build type}), $RUNS timed runs, best counts"
case $build_type in
    Release | RelWithDebInfo | MinSizeRel) ;;
    *) echo "  warning: not an optimised build; the timings mean little" ;;
esac
[[ $sanitized == ON ]] && echo "  warning: sanitizer build; the timings and memory mean little"
echo "  $(gzip --version 2>&1 | sed -n 1p), $(nproc) processors, working folder $work"
echo

# --- Olex to ROVA ------------------------------------------------------------

echo "Olex to ROVA"
summary=$("$gen_olex" --track-points "$POINTS" --marks "$MARKS" --routes "$ROUTES" --out "$work/olex.olx") ||
    die "gen_olex failed"
olex_wpts=$(kv waypoints "$summary")
olex_tps=$(kv trackpoints "$summary")
gzip -6 -n -c "$work/olex.olx" >"$work/olex.gz" || die "gzip failed"
gzip -t "$work/olex.gz" || die "gzip does not accept its own output"
echo "  input: $olex_tps track points (tracks: $(kv tracks "$summary")), $olex_wpts waypoints" \
    "(marks: $(kv marks "$summary"), routes: $(kv routes "$summary"))"
echo "  olex.olx $(mib_bytes "$(size_of "$work/olex.olx")") plain, olex.gz $(mib_bytes "$(size_of "$work/olex.gz")") (gzip -6 -n)"

measure gunzip "gzip -dc olex.gz" "$RUNS" gzip -dc "$work/olex.gz"
((STATUS == 0)) || die "gzip -dc failed (exit $STATUS)"
show
gunzip_wall=$WALL

measure olex-to-rova-gz "dedevuru olex-to-rova -y olex.gz olex-gz.gps" "$RUNS" \
    "$exe" olex-to-rova -y "$work/olex.gz" "$work/olex-gz.gps"
if conversion_ok "$work/olex-gz.gps"; then
    show
    r=$(ratio "$WALL" "$gunzip_wall")
    echo "    time: $r x gzip -dc; goal <= 1.00 x: $(verdict le "$r" 1.00)"
    offset=$(grep -a -b -m 1 '^F Latitude' "$work/olex-gz.gps" | cut -d: -f1 || true)
    total=$(size_of "$work/olex-gz.gps")
    track_bytes=0
    [[ -n $offset ]] && track_bytes=$((total - offset))
    limit_kib=$((track_bytes / 1024 + 65536))
    echo "    memory: peak $(mib_kib "$RSS"); track section $(mib_bytes "$track_bytes") + 64 MiB =" \
        "$(mib_kib "$limit_kib"); goal peak below that: $(verdict test "$RSS" -lt "$limit_kib")"
    t_lines=$(grep -a -c '^T ' "$work/olex-gz.gps" || true)
    w_lines=$(grep -a -c '^W .\{20\}' "$work/olex-gz.gps" || true)
    if ((t_lines == olex_tps && w_lines == olex_wpts)); then
        echo "    output: $t_lines track point lines and $w_lines waypoint lines, as generated"
    else
        echo "    output: WRONG COUNTS: $t_lines track point lines (generated $olex_tps)," \
            "$w_lines waypoint lines (generated $olex_wpts)"
    fi
fi

measure olex-to-rova-plain "dedevuru olex-to-rova -y olex.olx olex-plain.gps" "$RUNS" \
    "$exe" olex-to-rova -y "$work/olex.olx" "$work/olex-plain.gps"
if conversion_ok "$work/olex-plain.gps"; then
    show
    echo "    plain-text source, no goal; read streaming"
    if [[ -s $work/olex-gz.gps ]]; then
        if cmp -s "$work/olex-plain.gps" "$work/olex-gz.gps"; then
            echo "    output identical to the one from olex.gz"
        else
            echo "    output DIFFERS from the one from olex.gz"
        fi
    fi
fi
echo

# --- Olex to ROVA, side by side -----------------------------------------------

echo "Olex to ROVA against gzip -dc and cat, alternating runs (PAIRS=$PAIRS)"
pairs "$PAIRS" "olex-to-rova olex.gz" "$exe" olex-to-rova -y "$work/olex.gz" "$work/pair-gz.gps" -- \
    "gzip -dc olex.gz" gzip -dc "$work/olex.gz"
echo "    goals: wall <= 0.60 x (median $(verdict le "$RATIO_WALL_MED" 0.60), every pair $(verdict le "$RATIO_WALL_MAX" 0.60))," \
    "cpu <= 1.00 x (median $(verdict le "$RATIO_CPU_MED" 1.00), every pair $(verdict le "$RATIO_CPU_MAX" 1.00))," \
    "peak <= 256 MiB ($(verdict test "$PAIR_RSS" -le 262144))"
fast_gz_rss=$PAIR_RSS
# Replacing an existing target (above) makes the file system write the new
# data out and drop the old file's pages within the rename; a new target
# does neither.
PREP_A="rm -f '$work/pair-new.gps'" pairs "$PAIRS" "olex-to-rova olex.gz to a new target" \
    "$exe" olex-to-rova -y "$work/olex.gz" "$work/pair-new.gps" -- "gzip -dc olex.gz" gzip -dc "$work/olex.gz"
echo "    goals: wall <= 0.60 x (median $(verdict le "$RATIO_WALL_MED" 0.60), every pair $(verdict le "$RATIO_WALL_MAX" 0.60))," \
    "cpu <= 1.00 x (median $(verdict le "$RATIO_CPU_MED" 1.00), every pair $(verdict le "$RATIO_CPU_MAX" 1.00))"
# What the file system takes to free a file of the target's size, which every
# replacing run pays in its rename (on some, e.g. ext4 mounted with discard,
# a good part of the difference between the two above).
if cp "$work/pair-new.gps" "$work/freeing.gps" 2>/dev/null && sync; then
    t0=$EPOCHREALTIME
    rm -f "$work/freeing.gps"
    t1=$EPOCHREALTIME
    echo "    removing a file of the target's size (flushed) takes $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }') s here"
fi
pairs "$PAIRS" "olex-to-rova olex.gz, zlib alone" env DEDEVURU_INFLATE=zlib "$exe" olex-to-rova -y "$work/olex.gz" "$work/pair-zlib.gps" -- \
    "gzip -dc olex.gz" gzip -dc "$work/olex.gz"
pairs "$PAIRS" "olex-to-rova olex.gz (ISA-L)" "$exe" olex-to-rova -y "$work/olex.gz" "$work/pair-gz.gps" -- \
    "the same, zlib alone" env DEDEVURU_INFLATE=zlib "$exe" olex-to-rova -y "$work/olex.gz" "$work/pair-zlib.gps"
pairs "$PAIRS" "olex-to-rova olex.olx (plain)" "$exe" olex-to-rova -y "$work/olex.olx" "$work/pair-plain.gps" -- \
    "cat olex.olx" cat "$work/olex.olx"
pairs "$PAIRS" "olex-to-rova olex.olx (plain)" "$exe" olex-to-rova -y "$work/olex.olx" "$work/pair-plain.gps" -- \
    "olex-to-rova olex.gz, zlib alone" env DEDEVURU_INFLATE=zlib "$exe" olex-to-rova -y "$work/olex.gz" "$work/pair-zlib.gps"
if cmp -s "$work/pair-gz.gps" "$work/pair-zlib.gps" && cmp -s "$work/pair-gz.gps" "$work/pair-plain.gps"; then
    echo "    output of ISA-L, zlib alone and the plain source identical"
else
    echo "    output DIFFERS between ISA-L, zlib alone and the plain source"
    failed=1
fi
echo

# --- ROVA to Olex ------------------------------------------------------------

echo "ROVA to Olex"
summary=$("$gen_rova" --waypoints "$MARKS" --track-points "$POINTS" --out "$work/rova.gps") ||
    die "gen_rova failed"
rova_wpts=$(kv waypoints "$summary")
rova_tps=$(kv trackpoints "$summary")
echo "  input: $rova_tps track points (tracks: $(kv tracks "$summary")), $rova_wpts waypoints" \
    "(routes: $(kv routes "$summary"))"
echo "  rova.gps $(mib_bytes "$(size_of "$work/rova.gps")")"

# The plain Olex text first: gzip's time on exactly that text is the yardstick.
measure rova-to-olex-plain "dedevuru rova-to-olex -y rova.gps rova.olx (once)" 1 \
    "$exe" rova-to-olex -y "$work/rova.gps" "$work/rova.olx"
if conversion_ok "$work/rova.olx"; then
    show
    echo "    rova.olx $(mib_bytes "$(size_of "$work/rova.olx")")"
    points=$(grep -a -c '^-\{0,1\}[0-9]' "$work/rova.olx" || true)
    if ((points == rova_wpts + rova_tps)); then
        echo "    output: $points point lines, as generated"
    else
        echo "    output: WRONG COUNT: $points point lines (generated $rova_wpts waypoints + $rova_tps track points)"
    fi

    measure gzip6 "gzip -6 -c rova.olx" "$RUNS" gzip -6 -c "$work/rova.olx"
    ((STATUS == 0)) || die "gzip -6 -c failed (exit $STATUS)"
    show
    gzip_wall=$WALL

    measure rova-to-olex-gz "dedevuru rova-to-olex -y rova.gps rova.gz" "$RUNS" \
        "$exe" rova-to-olex -y "$work/rova.gps" "$work/rova.gz"
    if conversion_ok "$work/rova.gz"; then
        show
        full_rss=$RSS
        r=$(ratio "$WALL" "$gzip_wall")
        echo "    time: $r x gzip -6 -c; goal <= 1.10 x: $(verdict le "$r" 1.10)"
        if gzip -t "$work/rova.gz" 2>/dev/null && gzip -dc "$work/rova.gz" | cmp -s - "$work/rova.olx"; then
            echo "    output: rova.gz is valid gzip and holds exactly rova.olx"
        else
            echo "    output: rova.gz is NOT valid gzip of rova.olx"
        fi

        "$gen_rova" --waypoints $((MARKS / 10)) --track-points $((POINTS / 10)) \
            --out "$work/rova-tenth.gps" >/dev/null || die "gen_rova failed"
        pairs "$PAIRS" "rova-to-olex rova.gps rova.gz" "$exe" rova-to-olex -y "$work/rova.gps" "$work/pair.gz" -- \
            "gzip -6 -c rova.olx" gzip -6 -c "$work/rova.olx"
        echo "    goal: wall <= 0.85 x (median $(verdict le "$RATIO_WALL_MED" 0.85), every pair $(verdict le "$RATIO_WALL_MAX" 0.85))"

        measure rova-to-olex-tenth "dedevuru rova-to-olex -y rova-tenth.gps rova-tenth.gz" 1 \
            "$exe" rova-to-olex -y "$work/rova-tenth.gps" "$work/rova-tenth.gz"
        if conversion_ok "$work/rova-tenth.gz"; then
            show
            echo "    memory: peak $(mib_kib "$full_rss") at full size, $(mib_kib "$RSS") at a tenth;" \
                "goal flat (less than 8 MiB more): $(verdict test $((full_rss - RSS)) -lt 8192)"
        fi
    fi
else
    echo "  skipped: the gzip comparison and the memory runs need a working conversion"
fi
echo

if ((failed)); then
    echo "Some conversions FAILED; their goals were not measured."
    exit 1
fi
echo "All conversions succeeded."
