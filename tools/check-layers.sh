#!/bin/sh
# The floors of the house, checked on the include lines of every C++ source (no build needed):
# the programs stand on their kits, the kits on the platform, and only the start-up folder knows
# the backends. Run by tools/lint.sh and by a test; fails with one line per include that runs
# against the table below.
#   tools/check-layers.sh [ROOT]     ROOT: the tree to check (default: this repository)
set -eu
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)

# One row per folder: the folder, then the folders its sources may include. A file belongs to
# the longest folder of the table its path starts with, on both ends of an include: so
# "platform" is the platform's core (display, pc, dos, backend interface, music), apart from
# the backends and the start-up folder, which have rows of their own. "*" includes anything.
# A source in a folder without a row fails too: a new folder takes its place in the table.
table='
appgen             appgen tui ansi platform
viewer             viewer tui ansi formats platform/render platform
tui                tui platform
ansi               ansi formats platform
formats            formats platform
platform           platform
platform/headless  platform/headless platform
platform/render    platform/render platform
platform/terminal  platform/terminal platform/render platform
platform/window    platform/window platform/render platform
platform/startup   platform/startup platform/headless platform/render platform/terminal platform/window platform
tests              *
bench              *
fuzz               *
tools              *
'

# The sources: what git tracks and would track in a work tree, else every file but the build
# trees and hidden folders (a copy of the sources, a fixture).
if [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null || true)" = "$root" ]; then
    list() { git -C "$root" ls-files --cached --others --exclude-standard; }
else
    list() { (cd "$root" && find . \( -name '.?*' -o -name 'build*' -o -name 'obj-*' \) -prune -o -type f -print | sed 's|^\./||'); }
fi

list | grep -E '\.(cpp|cc|h|hpp|inc)$' | LC_ALL=C sort | awk -v root="$root" -v table="$table" '
function UnitOf(path,    best, row) {
    best = ""
    for (row in allowed)
        if (index(path, row "/") == 1 && length(row) > length(best)) best = row
    return best
}
# a/b/../c -> a/c; a/./b -> a/b; "" when it climbs out of the tree.
function Normal(path,    parts, n, i, out, depth, kept) {
    n = split(path, parts, "/")
    depth = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") {
            if (depth == 0) return ""
            depth--
            continue
        }
        kept[++depth] = parts[i]
    }
    out = ""
    for (i = 1; i <= depth; i++) out = out (i > 1 ? "/" : "") kept[i]
    return out
}
BEGIN {
    rows = split(table, lines, "\n")
    for (i = 1; i <= rows; i++) {
        n = split(lines[i], words, " ")
        if (n == 0) continue
        allowed[words[1]] = " "
        for (j = 2; j <= n; j++) allowed[words[1]] = allowed[words[1]] words[j] " "
        split(words[1], top, "/")
        projectTop[top[1]] = 1
    }
}
{ files[$0] = 1; order[++count] = $0 }
END {
    bad = 0
    for (k = 1; k <= count; k++) {
        file = order[k]
        from = UnitOf(file)
        if (from == "") {
            printf "%s: a source in a folder the table of tools/check-layers.sh has no row for\n", file
            bad++
            continue
        }
        dir = file
        sub(/\/[^\/]*$/, "", dir)
        lineNumber = 0
        while ((getline text < (root "/" file)) > 0) {
            lineNumber++
            if (text !~ /^[ \t]*#[ \t]*include[ \t]*["<]/) continue
            name = text
            sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", name)
            sub(/[">].*$/, "", name)
            # As the compiler looks: beside the including file first (quotes only), then from
            # the top of the tree; anything else is a system or generated header.
            target = ""
            if (text ~ /include[ \t]*"/) {
                near = Normal(dir "/" name)
                if (near in files) target = near
            }
            if (target == "") {
                far = Normal(name)
                split(far, top, "/")
                if ((far in files) || (index(far, "/") > 0 && (top[1] in projectTop))) target = far
            }
            if (target == "") continue
            to = UnitOf(target)
            if (allowed[from] == " * " || index(allowed[from], " " to " ") > 0) continue
            if (to == "") to = "a folder without a row"
            may = allowed[from]
            gsub(/^ | $/, "", may)
            printf "%s:%d: includes \"%s\" (%s); %s may include only: %s\n", \
                file, lineNumber, name, to, from, may
            bad++
        }
        close(root "/" file)
    }
    if (bad > 0) {
        printf "check-layers: %d include%s against the floors (table in tools/check-layers.sh)\n", \
            bad, bad == 1 ? "" : "s"
        exit 1
    }
}'
