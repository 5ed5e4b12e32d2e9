#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Tonvale need; does nothing when they are there.
# The fuzz targets build with clang 14, whose libFuzzer and sanitizer runtimes come in libclang-rt-14-dev; llvm-14
# gives the symbolizer that names the lines of a crash's stack.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    libgtest-dev libgmock-dev googletest libbenchmark-dev libcli11-dev nlohmann-json3-dev
    python3 python3-jsonschema  # the tests validate the command line's JSON against its schema
    qt6-base-dev libgl-dev libxkbcommon-dev
    libsndfile1-dev libsoxr-dev libfluidsynth-dev timgm6mb-soundfont  # sound files, resampling, MIDI and its GM sounds
    fontconfig fonts-dejavu-core xvfb xauth
    help2man desktop-file-utils shared-mime-info file  # file: cpack reads the programs' library dependencies
    clang-14 libclang-rt-14-dev llvm-14
    g++-mingw-w64-x86-64-posix wine wine64  # the Windows build and its tests under Wine
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
# The patch check's parser runs on Node.js; one installed from elsewhere serves as well.
command -v npm >/dev/null || missing+=(nodejs npm)
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        cat >&2 <<END
These Debian packages are missing: ${missing[*]}
Installing them needs root, and sudo is not installed. Install them as root, for example with
    su -c 'apt-get update && apt-get install --no-install-recommends ${missing[*]}'
or ask the machine's administrator to, then run this again.
END
        exit 1
    fi
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}" >&2
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
