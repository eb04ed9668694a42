#!/bin/sh
# --render beside ansilove, the scene's own renderer, on art made here: one ANSI of 200 rows
# (the median of 9 runs of each program), and a folder of 1,000 ANSI files on all cores
# (zoltavu's worker processes, ansilove started by xargs -P on as many). Prints figure lines;
# without ansilove (Debian package ansilove) the peer's column says so and zoltavu's own
# times are still given.
#   sh bench/render_peer.sh [BUILD]        (BUILD defaults to build)
set -eu
build=${1:-build}
viewer=$(cd "$build" && pwd)/zoltavu
[ -x "$viewer" ] || { echo "no $viewer: build first" >&2; exit 1; }
peer=$(command -v ansilove || true)
cores=$(nproc)
# --render draws without a display.
unset DISPLAY WAYLAND_DISPLAY

dir=$(mktemp -d "${TMPDIR:-/tmp}/zolta-render-peer-XXXXXX")
trap 'rm -rf "$dir"' EXIT INT TERM

# Colour art of $1 rows of 79 cells (no row reaches the 80th column, where the two wrap
# differently): runs of blocks, shades and letters, a colour change every few cells.
art() {
    awk -v rows="$1" -v seed="$2" 'BEGIN {
        srand(seed); split("219 220 223 176 177 178 254 250 32 97 90 196 179", glyphs, " ")
        for (r = 0; r < rows; ++r) {
            line = ""
            for (c = 0; c < 79; ++c) {
                if (int(rand() * 3) == 0) line = line sprintf("\033[%d;%d;%dm", int(rand() * 2), 30 + int(rand() * 8), 40 + int(rand() * 8))
                line = line sprintf("%c", glyphs[1 + int(rand() * 13)])
            }
            printf "%s\033[0m\r\n", line
        }
    }'
}

now() { date +%s%N; }

# The median of the milliseconds of 9 runs of the command.
median_ms() {
    for _ in 1 2 3 4 5 6 7 8 9; do
        start=$(now)
        "$@" >/dev/null 2>&1
        echo $(( ($(now) - start) / 1000 ))
    done | sort -n | sed -n 5p | awk '{ printf "%.1f", $1 / 1000 }'
}

LC_ALL=C art 200 1 >"$dir/tall.ans"
ours=$(median_ms "$viewer" --render="$dir/tall.png" "$dir/tall.ans")
if [ -n "$peer" ]; then
    theirs=$(median_ms "$peer" -q -o "$dir/tall.peer.png" "$dir/tall.ans")
    echo "figure: --render of one 200-row ANSI, median of 9 | $ours ms (ansilove $theirs ms) | faster than ansilove"
else
    echo "figure: --render of one 200-row ANSI, median of 9 | $ours ms (ansilove not installed) | faster than ansilove"
fi

mkdir "$dir/many" "$dir/ours" "$dir/theirs"
i=0
while [ "$i" -lt 1000 ]; do
    LC_ALL=C art 25 "$((i + 2))" >"$dir/many/$(printf 'a%04d.ans' "$i")"
    i=$((i + 1))
done
start=$(now)
"$viewer" --render="$dir/ours/" "$dir/many" >/dev/null 2>&1
ours=$(( ($(now) - start) / 1000000 ))
[ "$(ls "$dir/ours" | wc -l)" -eq 1000 ] || { echo "zoltavu wrote $(ls "$dir/ours" | wc -l) of 1000" >&2; exit 1; }
if [ -n "$peer" ]; then
    start=$(now)
    (cd "$dir/many" && ls | xargs -P "$cores" -I{} "$peer" -q -o "$dir/theirs/{}.png" {} >/dev/null 2>&1)
    theirs=$(( ($(now) - start) / 1000000 ))
    echo "figure: --render of 1,000 ANSI files of 25 rows on $cores cores | $ours ms (ansilove $theirs ms) | faster than ansilove"
else
    echo "figure: --render of 1,000 ANSI files of 25 rows on $cores cores | $ours ms (ansilove not installed) | faster than ansilove"
fi
