#!/bin/sh
# Refreshes the scratch pack that make run and make run-zltapp share: a copy of the demo pack in
# which the application files (*.ZLT) that ZLTAPP saved stay, and everything else is the demo
# pack's again.
#   tools/scratch-pack.sh DEMO SCRATCH
set -eu
demo=$1
scratch=$2
mkdir -p "$scratch"
find "$scratch" -mindepth 1 -maxdepth 1 ! -iname '*.zlt' -exec rm -rf {} +
cp -R "$demo"/. "$scratch"/
