#!/usr/bin/env bash
# Installs what is missing of what the build needs (scripts/install-deps.sh build), builds Tonvale (the programs,
# ffgen, the benchmarks and the Debian package) and runs its main job on a built-in example:
# `tonvale demo [DIR] [--verbose]`, the arguments passed through as given, a relative DIR taken from the folder the
# script was started in.
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh build
cmake --preset release >/dev/null
cmake --build build/release
rm -f build/release/tonvale_*.deb
if ! (cd build/release && cpack -G DEB) >build/release/cpack.log 2>&1; then
    cat build/release/cpack.log >&2
    exit 1
fi
echo "Built: build/release/$(cd build/release && ls tonvale_*.deb)" >&2
cd "$caller"
"$root/build/release/cli/tonvale" demo "$@"
