#!/usr/bin/env bash
# Cross-builds the command line, the synthetic image maker and the plain layers' tests for Windows with mingw-w64
# and runs the tests under Wine, headless, in a Wine prefix inside the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${TONVALE_JOBS:-$(nproc)}
export WINEDEBUG=-all
export WINEPREFIX="$PWD/build/windows/wine"

echo "== windows build" >&2
cmake --preset windows -DTONVALE_WERROR=ON >/dev/null
cmake --build build/windows -j "$jobs"
echo "== windows tests (Wine)" >&2
status=0
ctest --preset windows -j "$jobs" || status=$?
# Wine's server outlives the last program by a few seconds; wait for it so that nothing is left running.
wineserver -w || true
exit "$status"
