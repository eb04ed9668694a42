#!/bin/sh
# The man pages as a reader sees them (mandoc -Tutf8, without the overstrike): the words that must
# be there, and none of the faults the lint cannot see (a macro name taken for a macro, a
# stray space before punctuation, an exit status that contradicts itself).
# Usage: man_text.sh MANDIR VERSION
set -u
man=$1 version=$2
failed=0

text() { MANWIDTH=200 mandoc -Tutf8 "$man/man1/$1.1" | col -b; }

# must PAGE TEXT...: each TEXT appears in PAGE's rendered text, read as one line (line ends and
# runs of spaces as one space).
must() {
    page=$1; shift
    rendered=$(text "$page" | tr '\n\t' '  ' | tr -s ' ')
    for want in "$@"; do
        case $rendered in *"$want"*) ;; *) echo "$page.1: missing \"$want\""; failed=1 ;; esac
    done
}

# never PAGE REGEX...: no line of PAGE's rendered text matches REGEX.
never() {
    page=$1; shift
    for bad in "$@"; do
        hits=$(text "$page" | grep -nE -e "$bad")
        [ -z "$hits" ] || { echo "$page.1: /$bad/ in: $hits"; failed=1; }
    done
}

for page in zltapp zoltavu; do
    must "$page" "In a terminal Ctrl+C interrupts" "In a window Alt+Enter" \
        "Print the version ($version) on standard output" \
        "ZOLTA_FONT16, ZOLTA_FONT14, ZOLTA_FONT8" "outline font (TrueType or OpenType)" \
        "fonts-pc-extra" "124 The headless backend gave up" "203 for exhausted memory" \
        "128 + n Ended by signal n"
    never "$page" '<a>' ' [,.;:)]( |$)' 'below 128'
done
must zltapp "“No sound” are offered" "ZOLTA_AUDIO=none ZOLTA_BACKEND=window"
must zoltavu "[dir | file ...]" "2 With arguments: a dir or file that does not exist" \
    "5 With arguments: a dir or file that cannot be reached" \
    "q With arguments: quit too. Without arguments ‘q’, ‘i’, Home and End do nothing." \
    "Esc, q End the display: the list comes back." "PgDn, Space, f A page on; Space at the end ends the display."
exit $failed
