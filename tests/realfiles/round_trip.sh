#!/usr/bin/env bash
# Ring files that no one here wrote: small MIDI and WAV files from Debian packages take the places of the rings of
# their kind in a set extracted from a synthetic image; the set is packed with the image's own free.ini, the patch
# applied, the copy analysed and extracted, and every ring must come back byte for byte. The packages are fetched
# with apt-get download into CACHE (kept between runs); without them the test is skipped, saying why.
# usage: round_trip.sh TONVALE FFGEN CACHE SCRATCH [PATCH_ARCHIVE]
set -euo pipefail
tonvale=$1
ffgen=$2
cache=$3
scratch=$4
archive=${5:-}
readonly skip=77 max_size=16384
packages=(openttd-openmsx xboard tecnoballz-data)

if ! command -v apt-get >/dev/null || ! command -v dpkg-deb >/dev/null; then
    echo "SKIPPED: apt-get and dpkg-deb fetch the outside ring files, and this system has not both" >&2
    exit $skip
fi
mkdir -p "$cache"
for package in "${packages[@]}"; do
    [ -e "$cache/$package.done" ] && continue
    rm -rf "${cache:?}/$package"
    mkdir -p "$cache/$package"
    if ! (cd "$cache/$package" && apt-get download "$package") >"$cache/$package.log" 2>&1; then
        echo "SKIPPED: apt-get download $package failed, so there are no outside ring files to pack:" >&2
        cat "$cache/$package.log" >&2
        exit $skip
    fi
    dpkg-deb -x "$cache/$package"/*.deb "$cache/$package/files"
    touch "$cache/$package.done"
done

outside() {  # the package files of one kind that fit a ring, in a fixed order
    find "${packages[@]/#/$cache/}" -path '*/files/*' -type f -name "*.$1" -size -$((max_size + 1))c | LC_ALL=C sort
}
mapfile -t midis < <(outside mid)
mapfile -t waves < <(outside wav)
echo "outside files: ${#midis[@]} MIDI, ${#waves[@]} WAV"
[ ${#midis[@]} -gt 0 ] && [ ${#waves[@]} -gt 0 ] || { echo "FAILED: the packages hold no such files" >&2; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
"$ffgen" ff.bin --preset realistic
"$tonvale" analyze ff.bin --save-log free.ini >analysis.log
"$tonvale" extract ff.bin --to rings >extraction.log

# Each outside file takes the place of a generated ring of its kind, in ring number order.
replace() {
    local kind=$1
    shift
    local files=("$@") ring n=0
    for ring in $(cd rings && ls -- *."$kind" | LC_ALL=C sort); do
        [ $n -lt ${#files[@]} ] || break
        cp "${files[$n]}" "rings/$ring"
        n=$((n + 1))
    done
    echo "$n $kind rings are outside files"
}
replace mid "${midis[@]}"
replace wav "${waves[@]}"

set_files=(rings/*)
"$tonvale" pack "${set_files[0]}" --workdir . >packing.log
grep -q '^Done\. ' packing.log || { echo "FAILED: packing did not place every ring" >&2; tail -5 packing.log >&2; exit 1; }
[ -z "$archive" ] || { mkdir -p "$archive" && cp ring_package.vkp "$archive/outside-rings-ring_package.vkp"; }
"$tonvale" apply ff.bin ring_package.vkp -o copy.bin
"$tonvale" analyze copy.bin >copy-analysis.log
"$tonvale" extract copy.bin --to back >copy-extraction.log

# Ring numbers are the names' second field; the copy must give each number the bytes that were packed.
failures=0
for ring in rings/*; do
    name=${ring#rings/}
    number=${name#ff_}
    number=${number%%_*}
    back=$(ls back/copy_"$number"_* 2>/dev/null || true)
    if [ -z "$back" ] || ! cmp -s "$ring" "$back"; then
        echo "FAILED: ring $number ($name) does not come back from the patched copy as packed" >&2
        failures=$((failures + 1))
    fi
done
[ "$(ls back | wc -l)" -eq "$(ls rings | wc -l)" ] || { echo "FAILED: the copy holds another number of rings" >&2; exit 1; }
[ $failures -eq 0 ] || exit 1
echo "all $(ls rings | wc -l) rings came back byte for byte"
