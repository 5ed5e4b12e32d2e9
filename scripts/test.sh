#!/usr/bin/env bash
# Installs what is missing, checks that includes and links point down the layers, then builds and runs every test
# twice: a debug build, and the asan preset (AddressSanitizer and UndefinedBehaviorSanitizer), then runs every fuzz
# target for TONVALE_FUZZ_SECONDS (default 60; scripts/fuzz.sh), then the Windows build's tests under Wine
# (scripts/test-windows.sh). Warnings are errors here. The tests of what file permissions refuse run as a user
# that permissions bind (scripts/test-unprivileged.sh), the others as the caller.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/check-layers.sh
# The outside patch parser that the patch check uses, at the version its lockfile pins.
(cd tests/vkp && npm ci --no-audit --no-fund --loglevel=error)
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

for preset in debug asan; do
    echo "== $preset build" >&2
    cmake --preset "$preset" -DTONVALE_WERROR=ON >/dev/null
    cmake --build "build/$preset" -j "$jobs"
    echo "== $preset tests" >&2
    scripts/test-unprivileged.sh "$preset"
    ctest --preset "$preset" -j "$jobs" -LE unprivileged
done

scripts/fuzz.sh "${TONVALE_FUZZ_SECONDS:-60}"
scripts/test-windows.sh
