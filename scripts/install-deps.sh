#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Tonvale need; does nothing when they are there.
# usage: install-deps.sh [GROUP ...]   (default: every group, which scripts/test.sh needs)
#   build    the compiler, CMake, CLI11, JSON for Modern C++, Qt and the sound libraries (sound files, resampling, MIDI and its GM
#            sounds): the release build of the programs and the window, its man pages
#            and its Debian package (scripts/demo.sh needs this one alone)
#   test     GoogleTest, a virtual screen for the window's tests, the desktop's file-type tools, Python's JSON
#            schema check for the command line's JSON, and Node.js for the patch check's parser
#   fuzz     clang 14 with libFuzzer and the sanitizer runtimes (libclang-rt-14-dev), llvm-14's symbolizer
#   windows  mingw-w64 and Wine, and what fetching and unpacking Qt's source takes (scripts/build-windows-qt.sh)
set -euo pipefail

declare -A groups=(
    [build]="build-essential cmake ninja-build pkg-config libcli11-dev nlohmann-json3-dev libbenchmark-dev
             qt6-base-dev libgl-dev libxkbcommon-dev fontconfig fonts-dejavu-core help2man file
             libsndfile1-dev libsoxr-dev libfluidsynth-dev timgm6mb-soundfont"
    [test]="libgtest-dev libgmock-dev googletest xvfb xauth desktop-file-utils shared-mime-info
            python3 python3-jsonschema"
    [fuzz]="clang-14 libclang-rt-14-dev llvm-14"
    [windows]="g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev xz-utils"
)
chosen=("$@")
[ ${#chosen[@]} -gt 0 ] || chosen=(build test fuzz windows)

packages=()
for group in "${chosen[@]}"; do
    [ -n "${groups[$group]:-}" ] || { echo "No group $group: build, test, fuzz or windows" >&2; exit 2; }
    read -r -a words <<<"$(echo ${groups[$group]})"
    packages+=("${words[@]}")
done

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
# The patch check's parser runs on Node.js; one installed from elsewhere serves as well.
if [[ " ${chosen[*]} " == *" test "* ]]; then
    command -v npm >/dev/null || missing+=(nodejs npm)
fi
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
