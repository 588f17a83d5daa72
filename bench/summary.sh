#!/usr/bin/env bash
# Summarises large inputs with a drawing (bench/summarize, the core's
# SummarizeFile as "info" and the preview use it) and checks that peak
# resident memory stays below a bound, that the counts are exact, and that
# the drawing stays within its budget. Usage: bench/summary.sh [BUILD_DIR]
#
# Inputs:
#   olex-track   one track of TRACK points (gzip)
#   olex-marks   MARKS marks, each a route of one point (gzip)
#   olex-tracks  TRACKS tracks of one point each (gzip)
#   olex-route   one route of ROUTE points (plain)
#   rova-track   one track of TRACK points (plain ROVA)
#
# Environment:
#   LIMIT_MIB  the bound on peak memory           (default 64)
#   TRACK      track points of the track inputs   (default 16000000)
#   MARKS      marks of the mark input            (default 5000000)
#   TRACKS     tracks of the track list input     (default 5000000)
#   ROUTE      points of the route input          (default 5000000)
#   DRAW       the drawing's budget in points     (default 100000)
#   TMPDIR     where the working folder is made   (default /tmp)
#   KEEP=1     keep the working folder
#
# Prints one line per input: counts, peak memory, time and the verdict.
# Exit status 0 when every input passed, 1 otherwise, 2 when the benchmark
# could not be set up.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
LIMIT_MIB=${LIMIT_MIB:-64}
TRACK=${TRACK:-16000000}
MARKS=${MARKS:-5000000}
TRACKS=${TRACKS:-5000000}
ROUTE=${ROUTE:-5000000}
DRAW=${DRAW:-100000}
export LC_ALL=C

script=summary
source "$root/bench/lib.sh"
need_numbers LIMIT_MIB TRACK MARKS TRACKS ROUTE DRAW
command -v gzip >/dev/null || die "gzip is not installed"
build_targets "$build" summarize peakrss
exe=$build/bench/summarize
peakrss=$build/bench/peakrss
[[ -x $exe && -x $peakrss ]] || die "summarize or peakrss was not built"
make_work

echo "Making the inputs in $work ..."
{
    printf 'Rute Slepestrek\n'
    repeat "$TRACK" "3623.45678 312.34567 1262304000 Brunsirkel"
} | gzip -1 >"$work/track.gz"
repeat $((3 * MARKS)) "$(printf 'Rute uten navn\nPlottsett 8\n3623.45678 312.34567 1262304000 Brunsirkel')" |
    gzip -1 >"$work/marks.gz"
{
    printf 'Rute Slepestrek\n'
    repeat $((2 * TRACKS)) "$(printf 'Linjefarge Blue\n3623.45678 312.34567 1262304000 Brunsirkel')"
} | gzip -1 >"$work/tracks.gz"
{
    printf 'Rute Lang\n'
    repeat "$ROUTE" "3623.45678 312.34567 1262304000 Brunsirkel"
} >"$work/route.olx"
{
    printf 'I  ROVA 5.12\r\nS DateFormat=dd/mm/yy\r\nM E               WGS 84\r\nU  LAT LON DM\r\n'
    printf 'F Latitude        Longitude    Date       Time     S Comment\r\n'
    printf "T +60\xB023.45678'   +5\xB012.34567' 01/01/2010 00:00:00 1 Track-0\r\n"
    repeat $((TRACK - 1)) "T +60"$'\xB0'"23.45678'   +5"$'\xB0'"12.34567' 01/01/2010 00:00:00 0"$'\r'
} >"$work/rtrack.gps"

failed=0
limit_kib=$((LIMIT_MIB * 1024))
# input NAME FILE EXPECTED_COUNTS
input() {
    local name=$1 file=$2 expect=$3
    local report=$work/$name.report
    "$peakrss" --report "$report" -- "$exe" --geometry "$DRAW" "$work/$file" >"$work/$name.out" 2>&1 || true
    local line wall rss status out drawn
    line=$(<"$report")
    read -r wall rss status _ <<<"$line"
    wall=${wall#wall=} rss=${rss#rss_kib=} status=${status#status=}
    out=$(<"$work/$name.out")
    drawn=${out##*drawn=}
    local verdict=ok
    if ((rss >= limit_kib)) || [[ $status != 0 || $out != *"$expect code=0 "* ]] || ((drawn > DRAW)); then
        verdict=FAILED
        failed=1
    fi
    printf '%-12s %s\n             peak %6d MiB  %6.1f s  drawn %d  %s\n' "$name" "${out#* }" $((rss / 1024)) \
        "$wall" "$drawn" "$verdict"
}

echo "Peak memory bound: $LIMIT_MIB MiB, drawing budget: $DRAW points"
input olex-track track.gz "waypoints=0 routes=0 routePoints=0 tracks=1 trackPoints=$TRACK"
input olex-marks marks.gz "waypoints=$MARKS routes=0 routePoints=0 tracks=0 trackPoints=0"
input olex-tracks tracks.gz "waypoints=0 routes=0 routePoints=0 tracks=$TRACKS trackPoints=$TRACKS"
input olex-route route.olx "waypoints=$ROUTE routes=1 routePoints=$ROUTE tracks=0 trackPoints=0"
input rova-track rtrack.gps "waypoints=0 routes=0 routePoints=0 tracks=1 trackPoints=$TRACK"
exit "$failed"
