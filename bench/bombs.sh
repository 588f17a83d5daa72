#!/usr/bin/env bash
# Feeds the dedevuru command hostile inputs that are small on disk (gzip, or
# sparse files) but huge when read, in both directions, and checks that its
# peak resident memory stays below a bound. Usage: bench/bombs.sh [BUILD_DIR]
#
# Bombs (Olex sources are gzip files of a few MiB at most):
#   olex-line      1 GiB line without a line end (gzip)     -> line error, code 11
#   olex-line-raw  1 GiB line without a line end (sparse plain file)
#   olex-mtekst    one mark followed by MTEKST "MTekst" lines (gzip)
#   olex-track     TRACK identical track points (gzip)       -> spills to a temporary file
#   olex-route     one route of ROUTE points and a short one after it (gzip)
#                                                           -> the long one's names spill;
#                                                              both route sections list
#                                                              every name in order
#   olex-marks     MARKS marks, each a route of one point (gzip)
#   olex-tracks    TRACKS tracks of one point each (gzip)
#   olex-sets      SETS marks, each in a set of its own with a name of about
#                  1000 bytes (gzip): converted, and summarised by "info"
#   rova-line      1 GiB line without a line end (sparse file)
#   rova-comments  COMMENTS waypoints, each with a comment of almost 1 MiB
#   rova-track     TRACK identical track points (plain file, to a gzip target)
#
# Environment:
#   LIMIT_MIB  the bound on peak memory                 (default 256)
#   TRACK      track points of the track bombs          (default 20000000)
#   MTEKST     "MTekst" lines of the comment bomb       (default 15000000)
#   COMMENTS   waypoints of the ROVA comment bomb       (default 300)
#   ROUTE      points of the route bomb                 (default 10000000)
#   MARKS      marks of the mark bomb                   (default 10000000)
#   TRACKS     tracks of the track list bomb            (default 10000000)
#   SETS       marks of the set name bomb               (default 1000000)
#   TMPDIR     where the working folder is made         (default /tmp)
#   KEEP=1     keep the working folder
#
# Prints one line per bomb: exit status, expected status, peak memory and the
# verdict. Exit status 0 when every bomb stayed below the bound with the
# expected status, 1 otherwise, 2 when the benchmark could not be set up.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
LIMIT_MIB=${LIMIT_MIB:-256}
TRACK=${TRACK:-20000000}
MTEKST=${MTEKST:-15000000}
COMMENTS=${COMMENTS:-300}
ROUTE=${ROUTE:-10000000}
MARKS=${MARKS:-10000000}
TRACKS=${TRACKS:-10000000}
SETS=${SETS:-1000000}
export SOURCE_DATE_EPOCH=1700000000
export LC_ALL=C

script=bombs
source "$root/bench/lib.sh"
need_numbers LIMIT_MIB TRACK MTEKST COMMENTS ROUTE MARKS TRACKS SETS
command -v gzip >/dev/null || die "gzip is not installed"
command -v truncate >/dev/null || die "truncate is not installed"
build_targets "$build" dedevuru peakrss
exe=$build/cli/dedevuru
peakrss=$build/bench/peakrss
[[ -x $exe && -x $peakrss ]] || die "dedevuru or peakrss was not built"
make_work

echo "Making the bombs in $work ..."
GIB=$((1 << 30))
# A point line (it starts with a digit) that never ends.
head -c "$GIB" /dev/zero | tr '\0' '1' | gzip -1 >"$work/line.gz"
truncate -s "$GIB" "$work/line-raw.olx"
{
    printf 'Rute uten navn\nPlottsett 8\n3623.45678 312.34567 1262304000 Brunsirkel\nNavn Harbour\n'
    repeat "$MTEKST" "MTekst 0:$(printf 'x%.0s' {1..59})"
} | gzip -9 >"$work/mtekst.gz"
{
    printf 'Rute Slepestrek\nPlottsett J\n'
    repeat "$TRACK" "3623.45678 312.34567 1262304000 Brunsirkel"
} | gzip -9 >"$work/track.gz"
{
    printf 'Rute Lang\n'
    repeat "$ROUTE" "3623.45678 312.34567 1262304000 Brunsirkel"
    printf 'Rute Kort\n'
    repeat 3 "3623.45678 312.34567 1262304000 Brunsirkel"
} | gzip -9 >"$work/route.gz"
repeat $((4 * MARKS)) "$(printf 'Rute uten navn\nPlottsett 8\n3623.45678 312.34567 1262304000 Brunsirkel\nNavn Harbour')" |
    gzip -9 >"$work/marks.gz"
{
    printf 'Rute Slepestrek\n'
    repeat $((2 * TRACKS)) "$(printf 'Linjefarge Blue\n3623.45678 312.34567 1262304000 Brunsirkel')"
} | gzip -9 >"$work/tracks.gz"
# Each mark's set has a name of its own: its point counter must not cost
# memory for the rest of the run.
awk -v n="$SETS" 'BEGIN {
    pad = sprintf("%990s", ""); gsub(/ /, "s", pad)
    for (i = 0; i < n; i++) printf "Rute uten navn\nPlottsett %s%d\n3623.45678 312.34567 1262304000 Brunsirkel\n", pad, i
}' | gzip -9 >"$work/sets.gz"
truncate -s "$GIB" "$work/line.gps"
rova_head=$'I  ROVA 5.12\r\nS DateFormat=dd/mm/yy\r\nM E               WGS 84\r\nU  LAT LON DM\r\n'
{
    printf '%s' "$rova_head"
    printf 'F ID-------- Latitude      Longitude      Symbol---------- Date       Time     Comment\r\n'
    comment=$(head -c $(((1 << 20) - 200)) /dev/zero | tr '\0' 'c')
    for ((i = 0; i < COMMENTS; i++)); do
        printf "W W%-9d +62\xB0""00.00000'   +7\xB0""00.00000' Anker            01/01/2010 00:08:00 %s\r\n" "$i" "$comment"
    done
} >"$work/rcomments.gps"
{
    printf '%s' "$rova_head"
    printf 'F Latitude        Longitude    Date       Time     S Comment\r\n'
    printf "T +60\xB023.45678'   +5\xB012.34567' 01/01/2010 00:00:00 1 Track-0\r\n"
    repeat "$TRACK" "T +60"$'\xB0'"23.45678'   +5"$'\xB0'"12.34567' 01/01/2010 00:00:00 0"$'\r'
} >"$work/rtrack.gps"
for f in line.gz mtekst.gz track.gz route.gz marks.gz tracks.gz sets.gz; do
    printf '  %-14s %8d KiB on disk\n' "$f" $(($(stat -c %s "$work/$f") / 1024))
done

failed=0
limit_kib=$((LIMIT_MIB * 1024))
# The route sections of the route bomb: ROUTE names W1, W2, ... and then
# the three of the short route, each in order.
check_routes() {
    awk -v long="$ROUTE" '
        { sub(/\r$/, "") }
        /^R / { section++; next }
        section > 0 && /^W / {
            n++
            want = "W" n
            if ($2 != want || (section == 1 && n > long) || (section == 2 && n <= long)) {
                print "route section " section ": " $2 " where " want " belongs"; bad = 1; exit
            }
        }
        END { if (!bad && (section != 2 || n != long + 3)) { print section + 0 " route sections, " n + 0 " names"; bad = 1 }
              exit bad }' "$1"
}

# bomb NAME EXPECTED_STATUS MODE SOURCE TARGET [CHECK] (MODE info: no target);
# CHECK is given the target.
bomb() {
    local name=$1 expect=$2 mode=$3 src=$4 dst=${5:-} check=${6:-}
    local report=$work/$name.report
    local run=("$exe" "$mode" -y "$work/$src" "$work/$dst")
    [[ $mode == info ]] && run=("$exe" info "$work/$src")
    "$peakrss" --report "$report" -- "${run[@]}" >"$work/$name.out" 2>"$work/$name.err" || true
    local line wall rss status
    line=$(<"$report")
    read -r wall rss status _ <<<"$line"
    wall=${wall#wall=} rss=${rss#rss_kib=} status=${status#status=}
    local verdict=ok
    if ((rss >= limit_kib)) || [[ $status != "$expect" ]]; then
        verdict=FAILED
        failed=1
    elif [[ -n $check ]] && ! "$check" "$work/$dst" >"$work/$name.check"; then
        verdict="FAILED: $(head -c 200 "$work/$name.check")"
        failed=1
    fi
    printf '%-14s status %3s (expected %3s)  peak %6d MiB  %6.1f s  %s\n' \
        "$name" "$status" "$expect" $((rss / 1024)) "$wall" "$verdict"
    [[ $verdict == ok ]] || sed 's/^/    /' "$work/$name.err" | head -c 2000
    [[ -z $dst ]] || rm -f "$work/$dst"
}

echo "Peak memory bound: $LIMIT_MIB MiB"
bomb olex-line 11 olex-to-rova line.gz line-out.gps
bomb olex-line-raw 11 olex-to-rova line-raw.olx line-raw-out.gps
bomb olex-mtekst 0 olex-to-rova mtekst.gz mtekst.gps
bomb olex-track 0 olex-to-rova track.gz track-out.gps
bomb olex-route 0 olex-to-rova route.gz route-out.gps check_routes
bomb olex-marks 0 olex-to-rova marks.gz marks-out.gps
bomb olex-tracks 0 olex-to-rova tracks.gz tracks-out.gps
bomb olex-sets 0 olex-to-rova sets.gz sets-out.gps
bomb olex-sets-info 0 info sets.gz
bomb rova-line 11 rova-to-olex line.gps line-out.olx
bomb rova-comments 0 rova-to-olex rcomments.gps rcomments-out.gz
bomb rova-track 0 rova-to-olex rtrack.gps rtrack-out.gz
exit "$failed"
