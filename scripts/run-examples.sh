#!/usr/bin/env bash
# Converts the bundled example files in both directions into out/examples.
set -euo pipefail
exe=${1:-build/cli/dedevuru}
cd "$(dirname "$0")/.."
out=out/examples
mkdir -p "$out"
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(date +%s)}

status=0
echo "Olex to ROVA:"
"$exe" olex-to-rova --batch --overwrite "examples/olex/*.gz" "$out/*.gps" || status=$?
"$exe" olex-to-rova --batch --overwrite "examples/olex/*.olx" "$out/*.txt" || status=$?
echo "ROVA to Olex:"
"$exe" rova-to-olex --batch --overwrite "examples/rova/*.gps" "$out/*.gz" || status=$?
echo
echo "Results are in $out:"
ls -l "$out"
exit $status
