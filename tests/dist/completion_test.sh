#!/bin/bash
# The bash completions: what each program offers after a few starts of a word, and every option of
# the program's --help among them.
# Usage: completion_test.sh COMPLETIONS_DIR ZLTAPP ZOLTAVU
set -u
dir=$(realpath "$1") zltapp=$(realpath "$2") zoltavu=$(realpath "$3")
failed=0
compopt() { :; }  # outside a completion run it only complains
source "$dir/zltapp" && source "$dir/zoltavu" || exit 1

# offers FUNCTION "WORDS..." EXPECTED: completing the last of WORDS gives EXPECTED (sorted, spaces).
offers() {
    local function=$1 expected=$3
    read -r -a COMP_WORDS <<<"$2"
    [[ $2 == *' ' ]] && COMP_WORDS+=('')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    "$function"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//')
    [[ $got == "$expected" ]] || { echo "$function '$2': got '$got', not '$expected'"; failed=1; }
}

cd "$(mktemp -d)" || exit 1
mkdir art && touch art/PIECE.ANS art/notes.txt
offers _zoltavu "zoltavu --ro" "--rows="
offers _zoltavu "zoltavu --r" "--render= --rows="
offers _zoltavu "zoltavu --rows=" "25 50"
offers _zoltavu "zoltavu --rows 5" "50"
offers _zoltavu "zoltavu --no" "--no-pause"
offers _zoltavu "zoltavu --enc" "--encoding="
offers _zoltavu "zoltavu --encoding=" "auto cp437 utf8"
offers _zoltavu "zoltavu --encoding=u" "utf8"
offers _zoltavu "zoltavu --encoding c" "cp437"
offers _zoltavu "zoltavu --color=t" "truecolor"
offers _zoltavu "zoltavu --speed=1" "115200 1200 14400 19200"
offers _zoltavu "zoltavu --speed 2" "2400 28800"
offers _zoltavu "zoltavu art/" "art/PIECE.ANS art/notes.txt"
offers _zltapp "zltapp -" "--graphics= --help --version -V -h"
offers _zltapp "zltapp --graphics=" "auto kitty off sixel"
offers _zoltavu "zoltavu --graphics s" "sixel"
offers _zltapp "zltapp x" ""

# Every option the help names is offered.
for program in zltapp zoltavu; do
    binary=${!program}
    options=$("$binary" --help | grep -oE -- '(^|[ ,])--?[a-zA-Z][a-z-]*=?' | tr -d ' ,' | sort -u)
    [[ $options == *--version* ]] || { echo "$program --help names no options: $options"; failed=1; }
    for option in $options; do
        read -r -a COMP_WORDS <<<"$program ${option%=}"
        COMP_CWORD=1
        COMPREPLY=()
        "_$program"
        [[ " ${COMPREPLY[*]} " == *" $option "* ]] || { echo "$program: $option of --help not offered"; failed=1; }
    done
done
exit $failed
