#!/usr/bin/env bash
# Makes the static Qt (Core, Gui, Widgets, Test) that the Windows build of the window links: Debian's own source of
# the Qt the host has, cross-built with mingw-w64 and Debian's host Qt tools, installed once per Qt version and
# configuration into a cache folder that every build and clone on the machine shares. Prints the install's folder
# on stdout; progress goes to stderr.
#
# TONVALE_QT_CACHE: the cache folder (default: $XDG_CACHE_HOME/tonvale, else ~/.cache/tonvale).
# TONVALE_JOBS: build jobs (default: every core).
#
# Several builds may start at once: one builds while the others wait on a lock, and an install is named into place
# only when it is whole, so a build killed half way leaves nothing that looks finished.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)

jobs=${TONVALE_JOBS:-$(nproc)}
cache=${TONVALE_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tonvale}

# The host's Qt tools (moc, rcc, uic) generate the code, so the target Qt is the very same version.
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)

# The smallest Qt the window and its tests use. The Windows platform plugin needs the tablet headers that Debian
# removed, hence no tablet events; OpenGL stays at its default, as the build of this version breaks without it.
configure_options=(
    -DBUILD_SHARED_LIBS=OFF
    -DCMAKE_BUILD_TYPE=Release
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_network=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_testlib=ON
)
# A change of version, compiler or this script makes another install beside the old one.
fingerprint=$(printf '%s\n' "$qt_version" "$(x86_64-w64-mingw32-g++-posix -dumpfullversion)" \
    "$(sha256sum <"$project/scripts/build-windows-qt.sh")" | sha256sum | cut -c1-12)
prefix="$cache/qt-$qt_version-windows-$fingerprint"

[ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ] && { echo "$prefix"; exit 0; }

mkdir -p "$cache"
exec 9>"$cache/qt-windows.lock"
if ! flock -n 9; then
    echo "== Qt for Windows: another build is making it, waiting" >&2
    flock 9
fi
# The build that held the lock may have made it.
[ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ] && { echo "$prefix"; exit 0; }

work=$(mktemp -d "$cache/qt-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
started=$SECONDS

echo "== Qt for Windows $qt_version: fetching Debian's source package" >&2
# A package list of the build's own, holding only the source packages of the archive the system uses; the
# system's apt sources and lists are left as they are.
apt_dir="$work/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt_dir/debian.sources"
grep -q '^Types: deb-src' "$apt_dir/debian.sources" || {
    echo "No Debian archive found in /etc/apt/sources.list.d/debian.sources to take Qt's source from" >&2
    exit 1
}
apt_options=(
    -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir"
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
    -o Debug::NoLocking=1 -q
)
# Fetching into the user's own folder: as root, apt's download user could not write there.
[ "$(id -u)" -ne 0 ] || apt_options+=(-o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" update >&2
(cd "$work" && apt-get "${apt_options[@]}" source --only-source "qt6-base=$qt_version" >&2)
source_dir=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)

echo "== Qt for Windows: configuring (${SECONDS}s)" >&2
cmake -S "$source_dir" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$project/cmake/mingw-w64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${configure_options[@]}" >"$work/configure.log" 2>&1 || {
    tail -n 40 "$work/configure.log" >&2
    exit 1
}

echo "== Qt for Windows: building with $jobs jobs (${SECONDS}s)" >&2
cmake --build "$work/build" -j "$jobs" >&2

echo "== Qt for Windows: installing (${SECONDS}s)" >&2
staging="$prefix.partial"
rm -rf "$staging"
cmake --install "$work/build" --prefix "$staging" >/dev/null
# Qt's licence texts and those of the libraries it bundles travel with the install, for the zip that links it.
mkdir -p "$staging/licenses/3rdparty"
cp "$source_dir"/LICENSES/*.txt "$staging/licenses/"
cp "$source_dir/debian/copyright" "$staging/licenses/debian-copyright.txt"
(cd "$source_dir/src/3rdparty" && find . -mindepth 2 -maxdepth 3 -type f \
    \( -iname '*licen[cs]e*' -o -iname 'copying*' -o -name FTL.TXT \) -exec cp --parents {} "$staging/licenses/3rdparty/" \;)
echo "$qt_version" >"$staging/debian-source-version"
mv "$staging" "$prefix"
echo "== Qt for Windows: made in $((SECONDS - started)) s: $prefix" >&2
echo "$prefix"
