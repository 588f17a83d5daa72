#!/usr/bin/env bash
# Times the ROVA-to-Olex direction against plain gzip: converts a generated
# ROVA file (5 000 000 track points, 200 000 waypoints by default) to .gz and
# compares with `gzip -6 -c` of the Olex text it produces.
# Usage: bench/rova2olex-speed.sh [BUILD_DIR] [WAYPOINTS] [TRACKPOINTS]
set -euo pipefail
build=${1:-build}
waypoints=${2:-200000}
trackpoints=${3:-5000000}
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1700000000

"$build/bench/gen_rova_bench" "$work/big.gps" "$waypoints" "$trackpoints"
"$build/cli/dedevuru" rova-to-olex --overwrite "$work/big.gps" "$work/big.olx" >/dev/null

now() { date +%s.%N; }
t0=$(now); "$build/cli/dedevuru" rova-to-olex --overwrite "$work/big.gps" "$work/big.gz" >/dev/null; t1=$(now)
gzip -6 -c "$work/big.olx" >"$work/ref.gz"; t2=$(now)
zcat "$work/big.gz" | cmp -s - "$work/big.olx" || { echo "gzip target does not hold the plain text" >&2; exit 1; }

awk -v a="$t0" -v b="$t1" -v c="$t2" -v s="$(stat -c %s "$work/big.gps")" -v o="$(stat -c %s "$work/big.olx")" 'BEGIN {
  conv = b - a; gz = c - b;
  printf "source %.0f MB, Olex text %.0f MB\n", s / 1e6, o / 1e6;
  printf "rova-to-olex to .gz: %.2f s\ngzip -6 -c:          %.2f s\nratio:               %.2f\n", conv, gz, conv / gz }'
