#!/bin/sh
# make deb: builds the Debian package from a copy of the sources (what git tracks, and new files
# it does not ignore) in OUT/src/, so that no build tree of the work tree comes along, and leaves
# the .deb files, the .buildinfo and the .changes in OUT/; then lintian reports on them, and
# any error or warning of its fails the build.
#   tools/make-deb.sh OUT        DEB_BUILD_OPTIONS=nocheck leaves the tests out
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=$1
mkdir -p "$out"
out=$(cd "$out" && pwd)
version=$(sed -n '1s/^zolta (\([^)]*\)).*/\1/p' "$root/debian/changelog")
src=$out/src/zolta-$version
rm -rf "$out/src" "$out"/*.deb "$out"/*.ddeb "$out"/*.buildinfo "$out"/*.changes
mkdir -p "$src"
(cd "$root" && git ls-files -z --cached --others --exclude-standard | xargs -0 sh -c \
    'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh | tar --null -T - -cf -) | tar -xf - -C "$src"
jobs=$(nproc 2>/dev/null || echo 2)
(cd "$src" && dpkg-buildpackage -us -uc -b -j"$jobs") >"$out/build.log" 2>&1 || {
    tail -n 60 "$out/build.log" >&2
    echo "make deb: the package build failed; the whole log is $out/build.log" >&2
    exit 1
}
# dpkg-buildpackage puts its results beside the source folder.
mv "$out"/src/*.deb "$out"/src/*.buildinfo "$out"/src/*.changes "$out"/
# Every error or warning of lintian fails the build; the other tags are shown.
echo "lintian:"
lintian --info --fail-on error,warning "$out"/*.changes
ls -1 "$out"/*.deb
