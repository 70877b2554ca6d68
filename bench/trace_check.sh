#!/usr/bin/env bash
# Compares the traces of two builds of the filter on the samples and on
# generated documents, under several buffer sizes, I/O flavours, break
# patterns and seek plans. A speed change must leave every trace as it was.
#
#   bench/trace_check.sh BASELINE.so CANDIDATE.so [BUILD]
#
# BUILD is the build folder holding host/manuscript-convert and
# bench/manuscript_bench_document (default build/bench).
set -euo pipefail
cd "$(dirname "$0")/.."

baseline=$1
candidate=$2
build=${3:-build/bench}
convert=$build/host/manuscript-convert
generate=$build/bench/manuscript_bench_document
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

documents=(samples/*.msc)
for mix in text definitions attributes; do
    "$generate" "$mix" 0.5 "$work/$mix.msc"
    documents+=("$work/$mix.msc")
done

option_sets=(
    ""
    "--buffer-kb 1"
    "--buffer-kb 3 --io 64"
    "--buffer-kb 64"
    "--breaks 1"
    "--breaks 1 --buffer-kb 1 --io 64"
    "--breaks 0110 --seek-plan 2:1,5:0,9:3,40:20"
    "--breaks 1 --seek-plan 3:1,10:2,50:0,200:100,400:399,600:7 --buffer-kb 1"
    "--breaks 1 --seek-plan 100:0,300:299 --io 64 --buffer-kb 2"
)

failures=0
runs=0
for doc in "${documents[@]}"; do
    for options in "${option_sets[@]}"; do
        # shellcheck disable=SC2086
        a=$("$convert" --to trace --filter "$baseline" $options "$doc" | sha256sum)
        # shellcheck disable=SC2086
        b=$("$convert" --to trace --filter "$candidate" $options "$doc" | sha256sum)
        runs=$((runs + 1))
        if [[ "$a" != "$b" ]]; then
            echo "differs: $doc $options"
            failures=$((failures + 1))
        fi
    done
done
echo "$((runs - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
