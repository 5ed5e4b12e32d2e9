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
# One Wine server serves the whole run, so that each program starts at once instead of starting a server of its
# own. It is started first: the first program then makes the prefix (half a minute on a new machine) and starts
# Wine's own services with their output on /dev/null, where they stay for the run; services started under a test
# would hold its output open, and the test would wait for them until its timeout.
mkdir -p "$WINEPREFIX"
# A server already running for the prefix (left by a run that was killed before it could end its own) refuses
# to start a second one; that one serves this run instead, and goes with it.
wineserver -p 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT
cmake/wine-run build/windows/cli/tonvale.exe --version </dev/null >/dev/null 2>&1
# A test that fails runs once more (the preset's repeat): now and then a Wine program ends before its main with
# no output at all, which a second start does not repeat; a test that fails in its own code fails both times.
ctest --preset windows -j "$jobs"
