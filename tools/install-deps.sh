#!/bin/sh
# Installs the missing Debian packages of the named lists (tools/packages-LIST.txt):
#   tools/install-deps.sh run          what building and running the programs need
#   tools/install-deps.sh run test     and what the tests, fuzzing, benchmarks and lint need
#   tools/install-deps.sh run deb      and what building the Debian package needs
# Runs apt-get update once, then apt-get install; as root directly, otherwise through sudo.
# Prints nothing when nothing is missing.
set -eu
here=$(dirname "$0")
[ $# -gt 0 ] || set -- run
missing=""
for list in "$@"; do
    file=$here/packages-$list.txt
    if [ ! -f "$file" ]; then
        echo "$0: no package list $file" >&2
        exit 2
    fi
    for pkg in $(grep -v '^#' "$file"); do
        status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
        case "$status" in
            *"ok installed"*) ;;
            *) missing="$missing $pkg" ;;
        esac
    done
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
else
    echo "These Debian packages are missing:$missing" >&2
    echo "Install them as root (apt-get install$missing) or install sudo, then run make again." >&2
    exit 1
fi
echo "Installing missing packages:$missing"
export DEBIAN_FRONTEND=noninteractive
$as_root apt-get update -q
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
