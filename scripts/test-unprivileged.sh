#!/usr/bin/env bash
# Runs the tests labelled "unprivileged" (what file permissions refuse) of a built preset as a user that file
# permissions bind: run by root, as nobody, or as root stripped of its powers when nobody cannot reach the build.
# Such a test fails here rather than skip when permissions do not bind after all.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:?usage: scripts/test-unprivileged.sh PRESET}
build=build/$preset

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    owner=nobody:nogroup
    # By its full path: ctest reaches the build through every folder above it, which a relative path skips.
    if ! "${as_user[@]}" test -r "$PWD/$build/CTestTestfile.cmake"; then
        echo "test-unprivileged: nobody cannot reach $build; running as root without its powers over files" >&2
        as_user=(setpriv --inh-caps=-all --bounding-set=-all)
        owner=root:root
    fi
    mkdir -p "$build/Testing/Temporary"  # ctest keeps its logs there
    chown -R "$owner" "$build/Testing"
fi
"${as_user[@]}" env TMPDIR=/tmp TONVALE_PERMISSIONS_BIND=1 \
    ctest --preset "$preset" -L unprivileged --no-tests=error
