#!/usr/bin/env bash
# Runs the libFuzzer target for a short while on a corpus seeded from the
# test data and the examples, so that it keeps building and keeps passing.
# Usage: scripts/run-fuzz.sh FUZZ_EXE     (FUZZ_SECONDS, default 60;
#        FUZZ_SEED, default 1: the same inputs in the same order on every
#        machine, so a failure in CI replays here; 0 picks a new seed each run)
# A crashing input is kept beside FUZZ_EXE as crash-*; the exit status is
# the fuzzer's (0 when nothing was found).
set -euo pipefail

exe=${1:?usage: scripts/run-fuzz.sh FUZZ_EXE}
seconds=${FUZZ_SECONDS:-60}
seed=${FUZZ_SEED:-1}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[[ -x $exe ]] || { echo "run-fuzz: $exe was not built" >&2; exit 2; }

corpus=$(mktemp -d "${TMPDIR:-/tmp}/dedevuru-corpus.XXXXXX")
log=$corpus.log
trap 'rm -rf "$corpus" "$log"' EXIT
find "$root/tests/data" "$root/tests/fuzz/corpus" "$root/examples" -type f -size -64k -exec cp {} "$corpus/" \;

echo "Fuzzing both runs for $seconds s, seed $seed ($(find "$corpus" -type f | wc -l) seed files) ..."
status=0
# Inputs up to 64 KiB: the low bounds of the target (200-byte lines, spilling
# from the first track point) are reached easily, and a small gzip member
# inflates past the usual 1 MiB line limit.
"$exe" -seed="$seed" -max_total_time="$seconds" -max_len=65536 -timeout=30 -rss_limit_mb=2048 \
    -artifact_prefix="$(dirname "$exe")/" -print_final_stats=1 "$corpus" >"$log" 2>&1 || status=$?
if ((status != 0)); then
    # The report itself (where it starts) and the end of the run; the stack
    # frames matter more than the shadow-byte legend.
    first=$(grep -n -m1 -E '==[0-9]+==ERROR|runtime error|deadly signal|Assertion' "$log" | cut -d: -f1 || true)
    if [[ -n $first ]]; then
        sed -n "${first},$((first + 60))p" "$log" | grep -v -E '^ +(Shadow|Addressable|Partially|Heap|Freed|Stack|Global|Poisoned|Container|Array|Intra|ASan|Left|Right)' >&2
        echo "..." >&2
    fi
    tail -n 12 "$log" >&2
    # The input itself, so that a failure seen only in CI can be replayed.
    for crash in "$(dirname "$exe")"/crash-* "$(dirname "$exe")"/leak-* "$(dirname "$exe")"/timeout-* "$(dirname "$exe")"/oom-*; do
        [[ -f $crash && $(stat -c %s "$crash") -le 8192 ]] || continue
        echo "run-fuzz: $crash as base64:" >&2
        base64 -w 100 "$crash" >&2
    done
    echo "run-fuzz: the fuzzer failed (status $status); inputs kept beside $exe" >&2
    exit "$status"
fi
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || tail -n 3 "$log"
