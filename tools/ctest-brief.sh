#!/bin/sh
# make test: ctest, with its lines for the tests that pass kept within 80 columns ("ok NAME", a
# name too long for the line cut with "..."), and its "Start" lines left out; everything else (a
# test that fails or is skipped, its output, the summary) as ctest prints it. ctest's whole log
# stays in BUILD/Testing/Temporary/LastTest.log. Ends with ctest's exit status.
#   tools/ctest-brief.sh BUILD [ctest options...]
set -eu
build=$1
shift
status=$(mktemp)
trap 'rm -f "$status"' EXIT
{
    rc=0
    ctest --test-dir "$build" "$@" || rc=$?
    echo "$rc" >"$status"
} | awk '
/^ *Start +[0-9]+: / { next }
/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: .* +Passed +[0-9.]+ sec$/ {
    name = $0
    sub(/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: /, "", name)
    sub(/ \.+ +Passed +[0-9.]+ sec$/, "", name)
    line = "ok " name
    if (length(line) > 80) line = substr(line, 1, 77) "..."
    print line
    fflush()
    next
}
{ print; fflush() }
'
exit "$(cat "$status")"
