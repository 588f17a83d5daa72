#!/usr/bin/env bash
# Olex gzip to ROVA, and "info" on the same file, against the inflate limit
# of this machine: ISA-L's igzip -dc (and gzip -dc for reference) on the
# same file, in the same run. Usage: bench/limit.sh [BUILD_DIR]  (default: build)
#
# BUILD_DIR must be a configured, optimised CMake build folder with the
# benchmark tools (the default preset is one); the script builds dedevuru,
# gen_olex and peakrss there if needed. igzip comes with ISA-L (Debian and
# Ubuntu package isal); without it the script says so and stops.
#
# Environment:
#   POINTS  track points of the generated file   (default 2000000)
#   MARKS   marks of the generated file          (default 50000)
#   ROUTES  routes of the generated file         (default 20)
#   PAIRS   alternating pairs per comparison     (default 9)
#   TMPDIR  where the working folder is made     (default /tmp)
#   KEEP=1  keep the working folder
#   DEDEVURU  the command to time                (default BUILD_DIR/cli/dedevuru)
#
# Each comparison runs A and B one after the other PAIRS times, so that both
# see the same load of a shared machine, and prints the ratios A / B of wall
# and processor time (user + system) as min / median / max; the goals are
# judged on the medians:
#   olex-to-rova olex.gz   <= 2.0 x igzip -dc wall, <= 3.0 x its processor time
#   info olex.gz           <= 1.5 x igzip -dc wall
# and the conversion's peak memory is printed. The output's checksum
# (sha256) is printed, so that two builds can be compared byte for byte.
#
# Exit status: 0 when every run succeeded (a missed goal does not fail the
# script), 1 when a run failed, 2 when the benchmark could not be set up.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
POINTS=${POINTS:-2000000}
MARKS=${MARKS:-50000}
ROUTES=${ROUTES:-20}
PAIRS=${PAIRS:-9}
export SOURCE_DATE_EPOCH=1700000000
export LC_ALL=C

script=limit
source "$root/bench/lib.sh"
need_numbers POINTS MARKS ROUTES PAIRS
((PAIRS >= 1)) || die "PAIRS must be at least 1"
command -v gzip >/dev/null || die "gzip is not installed"
if ! command -v igzip >/dev/null; then
    echo "$script: igzip is not installed (package isal: apt-get install isal); skipped"
    exit 0
fi

build_targets "$build" dedevuru gen_olex peakrss
exe=${DEDEVURU:-$build/cli/dedevuru}
peakrss=$build/bench/peakrss
[[ -x $exe ]] || die "$exe was not built"
make_work

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "n/a" }'; }
le() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }
verdict() { if le "$1" "$2"; then echo "met"; else echo "MISSED"; fi; }

failed=0
# pairs LABEL_A CMD_A... -- LABEL_B CMD_B...: alternating runs; prints the
# ratios and sets WALL_MED, CPU_MED and RSS_A (KiB, the largest of A's peaks).
pairs() {
    local alabel=$1 blabel i w r s rest aw ac bw bc
    shift
    local -a a=() b=() walls=() cpus=()
    while [[ $1 != -- ]]; do a+=("$1"); shift; done
    shift
    blabel=$1
    shift
    b=("$@")
    RSS_A=0
    for ((i = 0; i < PAIRS; i++)); do
        # The last run's output goes first, outside the timing: dropping the
        # cached pages of a replaced 113 MB file is the system's work (some
        # 25 ms here), not the conversion's, and igzip's output goes to
        # /dev/null.
        rm -f "$work/out.gps"
        "$peakrss" --report "$work/a.report" -- "${a[@]}" >/dev/null 2>"$work/a.err" || true
        "$peakrss" --report "$work/b.report" -- "${b[@]}" >/dev/null 2>"$work/b.err" || true
        read -r w r s rest <"$work/a.report"
        if [[ ${s#status=} != 0 ]]; then
            echo "  $alabel FAILED (${s}): $(head -c 300 "$work/a.err")"
            failed=1
            return
        fi
        aw=${w#wall=} ac=${rest##*cpu=} r=${r#rss_kib=}
        ((r > RSS_A)) && RSS_A=$r
        read -r w _ s rest <"$work/b.report"
        [[ ${s#status=} == 0 ]] || die "$blabel failed (${s})"
        bw=${w#wall=} bc=${rest##*cpu=}
        walls+=("$(ratio "$aw" "$bw")")
        cpus+=("$(ratio "$ac" "$bc")")
    done
    local sw sc n=${#walls[@]}
    sw=($(printf '%s\n' "${walls[@]}" | sort -g))
    sc=($(printf '%s\n' "${cpus[@]}" | sort -g))
    WALL_MED=${sw[n / 2]} CPU_MED=${sc[n / 2]}
    printf '  %s / %s (%d pairs, min / median / max)\n' "$alabel" "$blabel" "$n"
    printf '    wall %s / %s / %s x   cpu %s / %s / %s x\n' "${sw[0]}" "$WALL_MED" "${sw[n - 1]}" \
        "${sc[0]}" "$CPU_MED" "${sc[n - 1]}"
}

cpu=$(lscpu 2>/dev/null | sed -n 's/^Model name:[[:space:]]*//p' | head -n 1)
echo "dedevuru against the inflate limit: build '$build', $(nproc) processors${cpu:+, $cpu}"
summary=$("$build/bench/gen_olex" --track-points "$POINTS" --marks "$MARKS" --routes "$ROUTES" \
    --out "$work/olex.olx") || die "gen_olex failed"
gzip -6 -n -c "$work/olex.olx" >"$work/olex.gz" || die "gzip failed"
rm -f "$work/olex.olx"
echo "  olex.gz: $summary; $(stat -c %s "$work/olex.gz") bytes (gzip -6 -n)"

"$exe" olex-to-rova -y "$work/olex.gz" "$work/out.gps" >/dev/null || die "the conversion failed"
echo "  output: $(stat -c %s "$work/out.gps") bytes, sha256 $(sha256sum "$work/out.gps" | cut -d' ' -f1)"
echo

pairs "gzip -dc" gzip -dc "$work/olex.gz" -- "igzip -dc" igzip -dc "$work/olex.gz"
pairs "olex-to-rova" "$exe" olex-to-rova -y "$work/olex.gz" "$work/out.gps" -- "igzip -dc" igzip -dc "$work/olex.gz"
echo "    goals: wall <= 2.0 x ($(verdict "$WALL_MED" 2.0)), cpu <= 3.0 x ($(verdict "$CPU_MED" 3.0));" \
    "peak $(awk -v k="$RSS_A" 'BEGIN { printf "%.1f MiB", k / 1024 }')"
pairs "olex-to-rova" "$exe" olex-to-rova -y "$work/olex.gz" "$work/out.gps" -- "gzip -dc" gzip -dc "$work/olex.gz"
pairs "info" "$exe" info "$work/olex.gz" -- "igzip -dc" igzip -dc "$work/olex.gz"
echo "    goal: wall <= 1.5 x ($(verdict "$WALL_MED" 1.5))"
exit "$failed"
