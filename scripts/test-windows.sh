#!/usr/bin/env bash
# Cross-builds for Windows with mingw-w64: the command line, the window (against a static Qt built once per machine
# from Debian's own source, scripts/build-windows-qt.sh), the synthetic image maker, the tests and the zip. Then
# runs the tests under Wine, headless, in a Wine prefix inside the build folder: those of the plain layers, the
# command line and the window (on Qt's offscreen platform), and the comparisons with the host's build.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${TONVALE_JOBS:-$(nproc)}
export WINEDEBUG=-all
export WINEPREFIX="$PWD/build/windows/wine"
# Wine takes the character set of file names from the locale: the tests make names outside ASCII, which need a
# UTF-8 one whatever the caller has (none at all on a new machine).
export LC_ALL=C.UTF-8

# The outside patch parser that the patch check uses, at the version its lockfile pins.
(cd tests/vkp && npm ci --no-audit --no-fund --loglevel=error)

echo "== Qt for Windows" >&2
TONVALE_WINDOWS_QT=$(TONVALE_JOBS=$jobs bash scripts/build-windows-qt.sh)
export TONVALE_WINDOWS_QT

# One Wine server serves the whole run, so that each program starts at once instead of starting a server of its
# own. A server already running for the prefix (left by a run that was killed before it could end its own) refuses
# to start a second one; that one serves this run instead, and goes with it.
mkdir -p "$WINEPREFIX"
wineserver -p 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT
# The prefix is made and Wine's services settled (half a minute on a new machine) while the build runs, with
# their output on /dev/null, where they stay for the run: services started under a test would hold its output
# open, and the test would wait for them until its timeout.
cmake/wine-run cmd /c exit </dev/null >/dev/null 2>&1 &
settling=$!

echo "== windows build" >&2
# The host's debug build, when there is one, is the one the Windows build's outputs are compared with.
host_build=${TONVALE_HOST_BUILD:-$PWD/build/debug}
[ -x "$host_build/cli/tonvale" ] || host_build=
cmake --preset windows -DTONVALE_WERROR=ON -DTONVALE_HOST_BUILD="$host_build" >/dev/null
cmake --build build/windows -j "$jobs"

echo "== windows tests (Wine)" >&2
wait "$settling"
# Every program of the stage, the tests' listings included, starts through cmake/wine-run, which starts once more
# a program that Wine ended before any of its code ran, and notes it here.
export WINE_RUN_RESTARTS="$PWD/build/windows/wine-run-restarts.txt"
: >"$WINE_RUN_RESTARTS"
status=0
ctest --preset windows -j "$jobs" || status=$?
echo "== windows tests: $(wc -l <"$WINE_RUN_RESTARTS") program starts were made again" \
    "(Wine ended them before their own code; listed in $WINE_RUN_RESTARTS)" >&2
exit "$status"
