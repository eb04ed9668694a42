#!/bin/sh
# Fuzzes the display engine (ExecuteSequence and ShowFile) in its own clang tree, build-fuzz/,
# which builds only the platform, the engine and the fuzz targets, under ASan and UBSan.
#   tools/fuzz.sh short   a few seconds per target (part of the test suite)
#   tools/fuzz.sh long    five minutes per target (make fuzz)
# FUZZ_SECONDS overrides the time per target. New inputs go to build-fuzz/corpus/, crashes to
# build-fuzz/artifacts/; the seeds in fuzz/corpus/ are only read.
set -eu

mode=${1:-short}
root=$(cd "$(dirname "$0")/.." && pwd)
tree=$root/build-fuzz
case $mode in
short) seconds=${FUZZ_SECONDS:-5} jobs=2 ;;
long) seconds=${FUZZ_SECONDS:-300} jobs=$(nproc 2>/dev/null || echo 2) ;;
*)
    echo "usage: $0 short|long" >&2
    exit 2
    ;;
esac

mkdir -p "$tree/artifacts"
# One run at a time in the tree (the test suite and a hand-started run may meet).
exec 9>"$tree/.lock"
flock 9

if [ ! -f "$tree/CMakeCache.txt" ]; then
    if ! CC=clang CXX=clang++ cmake -S "$root" -B "$tree" -DZOLTA_FUZZ=ON \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$tree/configure.log" 2>&1; then
        cat "$tree/configure.log" >&2
        rm -f "$tree/CMakeCache.txt"
        exit 1
    fi
fi
cmake --build "$tree" -j "$jobs" --target fuzz_execute_sequence fuzz_show_file fuzz_sequence_differential

for target in execute_sequence show_file sequence_differential; do
    echo "== fuzz_$target, $seconds s"
    mkdir -p "$tree/corpus/$target"
    "$tree/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
        -dict="$root/fuzz/ansi.dict" -artifact_prefix="$tree/artifacts/$target-" \
        -print_final_stats=1 "$tree/corpus/$target" "$root/fuzz/corpus/$target"
done
