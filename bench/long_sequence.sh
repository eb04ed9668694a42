#!/bin/sh
# Peak memory and time of the real viewer showing a 100 MB file that is one escape sequence:
# ESC '[', 10^8 digits, 'm'. The parameter queue must not grow with the sequence.
#   sh bench/long_sequence.sh [BUILD]      (BUILD defaults to build; DIGITS overrides 10^8)
# Runs build/zoltavu on the headless backend: Enter shows the file, a key ends the pause at its
# end, Esc quits. Prints the peak resident set (kB) and the elapsed seconds, and for comparison
# the same run on a file of a few bytes.
set -eu
build=${1:-build}
digits=${DIGITS:-100000000}
viewer=$(cd "$build" && pwd)/zoltavu
[ -x "$viewer" ] || { echo "no $viewer: build first" >&2; exit 1; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/zolta-long-sequence-XXXXXX")
trap 'rm -rf "$dir"' EXIT INT TERM

# Runs the viewer in $dir on the file named $1; prints "<peak kB> <seconds>".
run() {
    (cd "$dir" && ZOLTA_BACKEND=headless ZOLTA_KEYS='\r \e' /usr/bin/time -f '%M %e' -o "$dir/time.txt" \
        "$viewer" >/dev/null 2>"$dir/stderr.txt") || { cat "$dir/stderr.txt" >&2; exit 1; }
    cat "$dir/time.txt"
}

printf '\033[1;31mx\r\n' >"$dir/SHORT.ANS"
read -r small_kb small_s <<EOF
$(run SHORT.ANS)
EOF
rm "$dir/SHORT.ANS"

{
    printf '\033['
    yes 1234567890 | tr -d '\n' | head -c "$digits"
    printf 'm'
} >"$dir/LONG.ANS"
read -r long_kb long_s <<EOF
$(run LONG.ANS)
EOF

echo "one sequence of $digits digits: peak RSS $long_kb kB, $long_s s"
echo "a few bytes, for comparison:   peak RSS $small_kb kB, $small_s s"
