#!/usr/bin/env bash
# GPX both ways against the general tools, all in the same run:
#   gpx-to-olex --track-times of a generated GPX (1 M track points with
#   times, 2 000 named waypoints, about 97 MB) to a plain and to a .gz
#   target, against GPSBabel reading and writing it (-o gpx -F /dev/null),
#   xmllint --stream --noout, expat's xmlwf (when installed) and gzip -6 of
#   the Olex text our conversion writes; and olex-to-gpx of the 2 M-point
#   Olex benchmark file (gen_olex, gzip -6) against gzip -dc of it into a
#   file. Usage: bench/gpx.sh [BUILD_DIR]  (default: build)
#
# BUILD_DIR must be a configured, optimised CMake build folder with the
# benchmark tools (the default preset is one); the script builds dedevuru,
# gen_gpx, gen_olex and peakrss there if needed. gpsbabel and xmllint are
# needed (packages gpsbabel, libxml2-utils); xmlwf comes with the package
# expat (scripts/install-deps.sh --bench).
#
# Environment:
#   POINTS       track points of the GPX file         (default 1000000)
#   WAYPOINTS    waypoints of the GPX file            (default 2000)
#   OLEX_POINTS  track points of the Olex file        (default 2000000)
#   OLEX_MARKS   marks of the Olex file               (default 50000)
#   ROUNDS       rounds; each runs every command once  (default 5)
#   TMPDIR       where the working folder is made     (default /tmp)
#   KEEP=1       keep the working folder
#   DEDEVURU     the command to time                  (default BUILD_DIR/cli/dedevuru)
#
# The commands run one after the other in each round, so that all see the
# same load of a shared machine; each one's median wall time over the
# rounds counts. Goals (a missed goal does not fail the script):
#   gpx-to-olex to plain   <= 0.1 x GPSBabel and <= 1.5 x xmllint --stream
#   gpx-to-olex to .gz     <= 0.2 x GPSBabel
#   peak memory of both    <= 64 MiB
#   olex-to-gpx            <= 1.5 x gzip -dc into a file
#
# Exit status: 0 when every run succeeded, 1 when one failed, 2 when the
# benchmark could not be set up.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
POINTS=${POINTS:-1000000}
WAYPOINTS=${WAYPOINTS:-2000}
OLEX_POINTS=${OLEX_POINTS:-2000000}
OLEX_MARKS=${OLEX_MARKS:-50000}
ROUNDS=${ROUNDS:-5}
export SOURCE_DATE_EPOCH=1700000000
export LC_ALL=C

script=gpx
source "$root/bench/lib.sh"
need_numbers POINTS WAYPOINTS OLEX_POINTS OLEX_MARKS ROUNDS
((ROUNDS >= 1)) || die "ROUNDS must be at least 1"
for tool in gzip gpsbabel xmllint; do
    command -v "$tool" >/dev/null || die "$tool is not installed"
done
have_xmlwf=0
command -v xmlwf >/dev/null && have_xmlwf=1

build_targets "$build" dedevuru gen_gpx gen_olex peakrss
exe=${DEDEVURU:-$build/cli/dedevuru}
peakrss=$build/bench/peakrss
[[ -x $exe ]] || die "$exe was not built"
make_work

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else printf "n/a" }'; }
verdict() { if awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; then echo "met"; else echo "MISSED"; fi; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }

cpu=$(lscpu 2>/dev/null | sed -n 's/^Model name:[[:space:]]*//p' | head -n 1)
echo "dedevuru GPX benchmark: build '$build', $(nproc) processors${cpu:+, $cpu}, $ROUNDS rounds"
echo "  $(gpsbabel -V 2>&1 | sed -n '/./{p;q}'), $(xmllint --version 2>&1 | sed -n 1p)"

gpx=$work/big.gpx
echo "  big.gpx: $("$build/bench/gen_gpx" --track-points "$POINTS" --waypoints "$WAYPOINTS" --out "$gpx")" ||
    die "gen_gpx failed"
olex_summary=$("$build/bench/gen_olex" --track-points "$OLEX_POINTS" --marks "$OLEX_MARKS" --out "$work/olex.olx") ||
    die "gen_olex failed"
gzip -6 -n -c "$work/olex.olx" >"$work/olex.gz" && rm -f "$work/olex.olx" || die "gzip failed"
echo "  olex.gz: $olex_summary; $(stat -c %s "$work/olex.gz") bytes (gzip -6 -n)"

# The Olex text gzip -6 compresses, and the counts every target must hold.
"$exe" gpx-to-olex -y --track-times "$gpx" "$work/ref.olx" >/dev/null || die "gpx-to-olex failed"
points=$(grep -a -c '^-\{0,1\}[0-9]' "$work/ref.olx" || true)
((points == POINTS + WAYPOINTS)) || die "gpx-to-olex wrote $points point lines, not $((POINTS + WAYPOINTS))"
echo "  gpx-to-olex: $(stat -c %s "$work/ref.olx") bytes of Olex text, sha256 $(sha256sum "$work/ref.olx" | cut -c1-16)…"
"$exe" olex-to-gpx -y "$work/olex.gz" "$work/ref.gpx" >/dev/null || die "olex-to-gpx failed"
echo "  olex-to-gpx: $(stat -c %s "$work/ref.gpx") bytes of GPX, sha256 $(sha256sum "$work/ref.gpx" | cut -c1-16)…"
echo

# The commands by name, each a line of shell words.
names=(gpsbabel xmllint)
declare -A cmd=(
    [gpsbabel]="gpsbabel -i gpx -f '$gpx' -o gpx -F /dev/null"
    [xmllint]="xmllint --stream --noout '$gpx'"
    [gzip6]="gzip -6 -c '$work/ref.olx'"
    [plain]="'$exe' gpx-to-olex -y --track-times '$gpx' '$work/out.olx'"
    [gz]="'$exe' gpx-to-olex -y --track-times '$gpx' '$work/out.gz'"
    [gunzip]="sh -c 'gzip -dc \"\$0\" >\"\$1\"' '$work/olex.gz' '$work/gunzip.olx'"
    [togpx]="'$exe' olex-to-gpx -y '$work/olex.gz' '$work/out.gpx'"
    [xmlwf]="xmlwf '$gpx'"
)
((have_xmlwf)) && names+=(xmlwf)
names+=(gzip6 plain gz gunzip togpx)

declare -A walls peak
failed=0
for ((round = 0; round < ROUNDS; round++)); do
    for name in "${names[@]}"; do
        eval "set -- ${cmd[$name]}"
        "$peakrss" --report "$work/report" -- "$@" >/dev/null 2>"$work/$name.err" || true
        read -r w r s _ <"$work/report"
        if [[ ${s#status=} != 0 ]]; then
            echo "  $name FAILED (${s}): $(head -c 300 "$work/$name.err")"
            failed=1
            continue
        fi
        walls[$name]+="${w#wall=} "
        r=${r#rss_kib=}
        ((r > ${peak[$name]:-0})) && peak[$name]=$r
    done
done
((failed)) && exit 1

median() { printf '%s\n' ${walls[$1]} | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A med
label() {
    case $1 in
        gpsbabel) echo "gpsbabel -i gpx -f big.gpx -o gpx -F /dev/null" ;;
        xmllint) echo "xmllint --stream --noout big.gpx" ;;
        xmlwf) echo "xmlwf big.gpx" ;;
        gzip6) echo "gzip -6 -c of the Olex text" ;;
        plain) echo "dedevuru gpx-to-olex --track-times big.gpx out.olx" ;;
        gz) echo "dedevuru gpx-to-olex --track-times big.gpx out.gz" ;;
        gunzip) echo "gzip -dc olex.gz > olex.olx" ;;
        togpx) echo "dedevuru olex-to-gpx olex.gz out.gpx" ;;
    esac
}
echo "Medians of $ROUNDS rounds (min / median / max wall, largest peak memory):"
for name in "${names[@]}"; do
    med[$name]=$(median "$name")
    sorted=($(printf '%s\n' ${walls[$name]} | sort -g))
    printf '  %-52s %7.3f / %7.3f / %7.3f s   peak %s\n' "$(label "$name")" "${sorted[0]}" "${med[$name]}" \
        "${sorted[${#sorted[@]} - 1]}" "$(mib "${peak[$name]}")"
done
echo

r=$(ratio "${med[plain]}" "${med[gpsbabel]}")
echo "gpx-to-olex to plain: $r x gpsbabel (goal <= 0.1: $(verdict "$r" 0.1)),"\
    "$(ratio "${med[plain]}" "${med[xmllint]}") x xmllint --stream (goal <= 1.5: $(verdict "$(ratio "${med[plain]}" "${med[xmllint]}")" 1.5))"
((have_xmlwf)) && echo "  $(ratio "${med[plain]}" "${med[xmlwf]}") x xmlwf"
r=$(ratio "${med[gz]}" "${med[gpsbabel]}")
echo "gpx-to-olex to .gz: $r x gpsbabel (goal <= 0.2: $(verdict "$r" 0.2)),"\
    "$(ratio "${med[gz]}" "${med[gzip6]}") x gzip -6 of its text alone"
echo "peak memory: $(mib "${peak[plain]}") plain, $(mib "${peak[gz]}") .gz (goal <= 64 MiB:"\
    "$(verdict "$((peak[plain] > peak[gz] ? peak[plain] : peak[gz]))" 65536))"
r=$(ratio "${med[togpx]}" "${med[gunzip]}")
echo "olex-to-gpx: $r x gzip -dc into a file (goal <= 1.5: $(verdict "$r" 1.5)), peak $(mib "${peak[togpx]}")"

# The timed runs wrote what the reference runs did.
cmp -s "$work/out.olx" "$work/ref.olx" || { echo "out.olx DIFFERS from the first run's"; failed=1; }
gzip -dc "$work/out.gz" | cmp -s - "$work/ref.olx" || { echo "out.gz does NOT hold the plain target's text"; failed=1; }
cmp -s "$work/out.gpx" "$work/ref.gpx" || { echo "out.gpx DIFFERS from the first run's"; failed=1; }
exit "$failed"
