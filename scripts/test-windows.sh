#!/usr/bin/env bash
# Cross-builds the command line, the synthetic image maker and the tests of the plain layers and of the command
# line for Windows with mingw-w64 and runs them under Wine, headless, in a Wine prefix inside the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${TONVALE_JOBS:-$(nproc)}
export WINEDEBUG=-all
export WINEPREFIX="$PWD/build/windows/wine"

echo "== windows build" >&2
# The host's debug build, when there is one, is the one the Windows build's outputs are compared with.
host_build=${TONVALE_HOST_BUILD:-$PWD/build/debug}
[ -x "$host_build/cli/tonvale" ] || host_build=
cmake --preset windows -DTONVALE_WERROR=ON -DTONVALE_HOST_BUILD="$host_build" >/dev/null
cmake --build build/windows -j "$jobs"

echo "== windows tests (Wine)" >&2
# The first program makes the prefix (half a minute on a new machine); then one Wine server serves the whole
# run, so that each program starts at once instead of starting a server of its own.
cmake/wine-run build/windows/cli/tonvale.exe --version
wineserver -w  # the first program's server lingers a few seconds; the run's own one starts after it
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
ctest --preset windows -j "$jobs"
