#!/usr/bin/env bash
# Installs the build tree into a scratch folder and checks what a desktop and a shell find there: the three
# programs, their man pages, a valid desktop entry with its icon in the theme that opens patches and images,
# and the file types of both.
# usage: check_install.sh BUILD_DIR SCRATCH_DIR
set -euo pipefail
build=$1
root=$2
rm -rf "$root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
usr="$root/usr"
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

for program in tonvale tonvale-gui ffgen; do
    [ -x "$usr/bin/$program" ] || fail "bin/$program is not installed"
    page="$usr/share/man/man1/$program.1"
    [ -s "$page" ] || { fail "no man page for $program"; continue; }
    grep -q "^$program \\\\- " "$page" || fail "the man page of $program names no program: $(grep -m1 -A1 '^\.SH NAME' "$page")"
done
version=$("$usr/bin/tonvale" --version)
grep -q "^\.TH TONVALE \"1\" .* \"$version\"" "$usr/share/man/man1/tonvale.1" || fail "the man page is not of $version"
grep -q '^\.SS analyze$' "$usr/share/man/man1/tonvale.1" || fail "the man page of tonvale lacks its commands"

desktop="$usr/share/applications/tonvale.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects tonvale.desktop"
grep -qx 'Exec=tonvale-gui %f' "$desktop" || fail "the desktop entry does not start tonvale-gui with the file opened"
grep -qx 'MimeType=text/x-vkp;application/x-tonvale-fullflash;' "$desktop" ||
    fail "the desktop entry does not offer to open patches and images: $(grep '^MimeType=' "$desktop")"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16 32 48 256; do
    png="$usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    [ "$(head -c 8 "$png" 2>/dev/null | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "no PNG icon $png"
done

# A staged install (a package's tree) holds the type's definition only: the database is the target machine's.
[ "$(ls "$usr/share/mime")" = packages ] || fail "a staged install wrote a file type database: $(ls "$usr/share/mime")"
# The file type as a desktop sees it once the database is built from the installed definitions.
XDG_DATA_DIRS="$usr/share" update-mime-database "$usr/share/mime"
grep -qx 'text/x-vkp:\*\.vkp' "$usr/share/mime/globs" || fail "*.vkp is not a known file type"
grep -qx 'text/x-vkp text/plain' "$usr/share/mime/subclasses" || fail "a .vkp file is not plain text to a desktop"
grep -qx 'application/x-tonvale-fullflash:\*\.fls' "$usr/share/mime/globs" || fail "*.fls is not a known file type"
# An install straight into a prefix builds that prefix's database itself, so the type is known at once.
cmake --install "$build" --prefix "$root/direct" >/dev/null
grep -qx 'text/x-vkp:\*\.vkp' "$root/direct/share/mime/globs" || fail "cmake --install left *.vkp unknown"

[ "$failures" -eq 0 ] || exit 1
echo "installed tree complete"
