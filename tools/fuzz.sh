#!/bin/sh
# Runs the libFuzzer targets in their own clang tree, build-fuzz/, which builds the program
# libraries on the headless backend only, under ASan and UBSan.
#   tools/fuzz.sh short [target...]   a few seconds per target on 2 workers (the test suite)
#   tools/fuzz.sh long [target...]    15 minutes per target on every core (make fuzz)
# FUZZ_SECONDS overrides the time per target, FUZZ_JOBS the number of workers. Targets are named
# as in fuzz/CMakeLists.txt, with or without "fuzz_"; none named: all of them. New inputs go to
# build-fuzz/corpus/<target>/, findings to build-fuzz/artifacts/<target>-*, the log of each run
# to build-fuzz/logs/<target>.log; the seeds in fuzz/corpus/<target>/ are only read. Ends with
# a table per target (executions, coverage, findings) and fails if any target found something.
set -eu

mode=${1:-short}
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "$0")/.." && pwd)
tree=$root/build-fuzz
cores=$(nproc 2>/dev/null || echo 2)
case $mode in
short) seconds=${FUZZ_SECONDS:-4} jobs=${FUZZ_JOBS:-2} ;;
long) seconds=${FUZZ_SECONDS:-900} jobs=${FUZZ_JOBS:-$cores} ;;
*)
    echo "usage: $0 short|long [target...]" >&2
    exit 2
    ;;
esac

mkdir -p "$tree/artifacts" "$tree/logs"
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
# The build keeps the list of targets (fuzz/targets.txt) up to date with fuzz/CMakeLists.txt.
cmake --build "$tree" -j "$jobs" --target fuzz_targets
manifest=$tree/fuzz/targets.txt

# The inputs' files live on a memory file system where there is one; libFuzzer's own temporary
# files of -fork go there too. Removed at the end, also after a crash.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    scratch=$(mktemp -d /dev/shm/zolta-fuzz-run.XXXXXX)
else
    scratch=$(mktemp -d)
fi
trap 'rm -rf "$scratch"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
export ZOLTA_FUZZ_SCRATCH="$scratch"
export TMPDIR="$scratch"

wanted() {
    [ $# -eq 0 ] && return 0
    for want in "$@"; do
        [ "$want" = "$name" ] || [ "fuzz_$want" = "$name" ] && return 0
    done
    return 1
}

for want in "$@"; do
    if ! grep -q -E "^(fuzz_)?$want " "$manifest"; then
        echo "no fuzz target \"$want\"; there are: $(cut -d' ' -f1 "$manifest" | tr '\n' ' ')" >&2
        exit 2
    fi
done

summary=$scratch/summary
: >"$summary"
found=0
while read -r name max_len dict; do
    wanted "$@" || continue
    short=${name#fuzz_}
    log=$tree/logs/$short.log
    corpus=$tree/corpus/$short
    mkdir -p "$corpus"
    seeds=
    [ -d "$root/fuzz/corpus/$short" ] && seeds=$root/fuzz/corpus/$short
    dict_flag=
    [ "$dict" != - ] && dict_flag=-dict=$root/fuzz/$dict
    # After a crash a long run goes on, to use its time; a short one stops at the first finding.
    ignore=0
    [ "$mode" = long ] && ignore=1
    stamp=$scratch/$short.start
    : >"$stamp"
    echo "== $name: $seconds s on $jobs workers"
    rc=0
    # shellcheck disable=SC2086 # $dict_flag and $seeds are one word or none
    "$tree/fuzz/$name" -fork="$jobs" -ignore_crashes=$ignore -max_total_time="$seconds" -max_len="$max_len" \
        -timeout=10 -rss_limit_mb=2048 $dict_flag -artifact_prefix="$tree/artifacts/$short-" \
        -print_final_stats=1 "$corpus" $seeds </dev/null >"$log" 2>&1 || rc=$?

    # The parent's last status line: "#runs: cov: C ft: F corp: N exec/s E oom/timeout/crash: ... time: Ts".
    status=$(grep -E '^#[0-9]+: cov: ' "$log" | tail -n 1 || true)
    runs=$(echo "$status" | sed -n 's/^#\([0-9]*\):.*/\1/p')
    cov=$(echo "$status" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
    ft=$(echo "$status" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
    corp=$(echo "$status" | sed -n 's/.* corp: \([0-9]*\).*/\1/p')
    time=$(echo "$status" | sed -n 's/.* time: \([0-9]*\)s.*/\1/p')
    per_worker=-
    if [ -n "$runs" ] && [ -n "$time" ] && [ "$time" -gt 0 ]; then
        per_worker=$((runs / time / jobs))
    fi
    # Findings: what libFuzzer wrote as an artifact during this run (slow units are no finding).
    findings=$(find "$tree/artifacts" -maxdepth 1 -type f -name "$short-*" -newer "$stamp" ! -name "$short-slow-unit-*" |
        sort)
    kinds=
    for kind in crash leak timeout oom; do
        n=$(echo "$findings" | grep -c -- "/$short-$kind-" || true)
        [ "$n" -gt 0 ] && kinds="$kinds${kinds:+, }$n $kind"
    done
    if [ -n "$findings" ]; then
        found=1
        echo "   found: $kinds"
        echo "$findings" | sed 's/^/     /'
        grep -E 'ERROR: |SUMMARY: |check failed|runtime error' "$log" | head -n 5 | sed 's/^/   /' || true
    elif [ "$rc" -ne 0 ]; then
        found=1
        kinds="failed (exit $rc)"
        echo "   $kinds; the end of $log:"
        tail -n 20 "$log" | sed 's/^/   /'
    else
        kinds=none
    fi
    printf '%-22s %12s %10s %7s %7s %7s   %s\n' "$short" "${runs:--}" "$per_worker" "${cov:--}" "${ft:--}" \
        "${corp:--}" "$kinds" >>"$summary"
done <"$manifest"

echo
printf '%-22s %12s %10s %7s %7s %7s   %s\n' target executions "exec/s/w" cov ft corpus findings
cat "$summary"
exit $found
