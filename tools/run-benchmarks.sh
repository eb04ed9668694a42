#!/bin/sh
# Runs every benchmark binary built under BUILD/bench and every bench/*.sh script.
set -eu
build=${1:-build}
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
