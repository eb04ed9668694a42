#!/bin/sh
# Runs every benchmark binary built under BUILD/bench and every bench/*.sh script, then prints one
# table of the figures they report ("figure: name | value | goal" lines), each beside its goal.
set -eu
build=${1:-build}
log=$(mktemp "${TMPDIR:-/tmp}/zolta-bench-XXXXXX")
trap 'rm -f "$log"' EXIT INT TERM
{
    for b in "$build"/bench/bench_*; do
        [ -x "$b" ] || continue
        echo "== $(basename "$b")"
        "$b"
    done
    for s in bench/*.sh; do
        [ -f "$s" ] || continue
        echo "== $(basename "$s")"
        sh "$s" "$build"
    done
} 2>&1 | tee "$log"

echo
echo "== figures"
# A Markdown table, so it can go into a note as it stands.
echo "| figure | goal | now |"
echo "|---|---|---|"
grep '^figure: ' "$log" | sed 's/^figure: //' | awk -F' [|] ' '{ printf "| %s | %s | %s |\n", $1, $3, $2 }'
