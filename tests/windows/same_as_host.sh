#!/usr/bin/env bash
# Runs the main road (analyse, save the log as free.ini, extract, pack, apply, check when there is one, analyse
# the patched copy) with the host's build and with the Windows build under Wine, each in a folder of its own, and
# requires the same exit codes, logs, tables, ring files, patch and patched image of both. The Windows texts show
# their paths in Windows form (Z:\... under Wine); those are turned into the host's form before comparing.
# Packing takes a folder's files in the order the system lists them, which differs (Windows lists names sorted):
# the set packed is the extracted rings whose number and size no other ring shares, so that no order decides.
# usage: same_as_host.sh HOST_TONVALE HOST_FFGEN WINE_RUN WINDOWS_TONVALE WINDOWS_FFGEN SCRATCH
set -euo pipefail
host_tonvale=$1 host_ffgen=$2 wine_run=$3 windows_tonvale=$4 windows_ffgen=$5 scratch=$6

status=0
rm -rf "$scratch"
mkdir -p "$scratch/host" "$scratch/windows"
host=$(cd "$scratch/host" && pwd)
windows=$(cd "$scratch/windows" && pwd)
# Wine's drive Z: is the host's root.
windows_form() { printf 'Z:%s' "${1//\//\\}"; }

# Runs one step in folder $1 with the program words that follow; its stdout goes to $1/$step.out, its exit code
# to $1/$step.code. stderr is left alone: its messages may differ in wording between the systems.
step() {
    local folder=$1 name=$2
    shift 2
    local code=0
    "$@" >"$folder/$name.out" 2>"$folder/$name.err" || code=$?
    echo "$code" >"$folder/$name.code"
}

analyse_and_extract() {  # folder, the folder as the program writes it, separator, program words...
    local folder=$1 dir=$2 sep=$3
    shift 3
    step "$folder" analyze "$@" analyze "$dir${sep}ff.bin" --all-rits --log-gaps --search-free \
        --table "$dir${sep}analyze.table" --save-log "$dir${sep}free.ini"
    step "$folder" extract "$@" extract "$dir${sep}ff.bin" --to "$dir${sep}rings"
}

pack_and_apply() {  # folder, the folder as the program writes it, separator, first ring file, program words...
    local folder=$1 dir=$2 sep=$3 first=$4
    shift 4
    step "$folder" pack "$@" pack "$dir${sep}set${sep}$first" --workdir "$dir" --table "$dir${sep}pack.table"
    step "$folder" apply "$@" apply "$dir${sep}ff.bin" "$dir${sep}ring_package.vkp" -o "$dir${sep}new.bin"
    if "$@" check --help >/dev/null 2>&1; then
        step "$folder" check "$@" check "$dir${sep}ff.bin" "$dir${sep}ring_package.vkp" --workdir "$dir" \
            --rings "$dir${sep}set"
    fi
    step "$folder" analyze-new "$@" analyze "$dir${sep}new.bin" --all-rits --table "$dir${sep}new.table"
}

"$host_ffgen" "$host/ff.bin" --preset realistic
"$wine_run" "$windows_ffgen" "$(windows_form "$windows")\\ff.bin" --preset realistic
analyse_and_extract "$host" "$host" / "$host_tonvale"
analyse_and_extract "$windows" "$(windows_form "$windows")" '\' "$wine_run" "$windows_tonvale"
diff -r "$host/rings" "$windows/rings" >&2 || status=1

# Names ff_NN_II.ext: the ring number NN at the fourth character.
mapfile -t set < <(cd "$host/rings" && stat -c '%s %n' -- * | awk '
    { size[NR] = $1; name[NR] = $2; sizes[$1]++; numbers[substr($2, 4, 2)]++ }
    END { for (i = 1; i <= NR; ++i) if (sizes[size[i]] == 1 && numbers[substr(name[i], 4, 2)] == 1) print name[i] }' |
    LC_ALL=C sort)
[ ${#set[@]} -gt 10 ] || { echo "only ${#set[@]} rings of their own number and size" >&2; exit 1; }
for folder in "$host" "$windows"; do
    mkdir "$folder/set"
    (cd "$host/rings" && cp -- "${set[@]}" "$folder/set/")
done
pack_and_apply "$host" "$host" / "${set[0]}" "$host_tonvale"
pack_and_apply "$windows" "$(windows_form "$windows")" '\' "${set[0]}" "$wine_run" "$windows_tonvale"

export FROM TO
FROM=$(windows_form "$windows") TO=$host
windows_texts=("$windows"/*.out "$windows"/*.table "$windows"/free.ini "$windows"/ring_package.vkp)
# Every path the Windows build shows of its folder separates its parts with a backslash only.
perl -ne 'if (m{\Q$ENV{FROM}\E[^\s;,"]*/}) { print STDERR "a / in a Windows path: $ARGV: $_"; $bad = 1 }
    END { exit $bad }' "${windows_texts[@]}" || status=1
[ "$(cat "${windows_texts[@]}" | grep -cF "$FROM")" -gt 0 ] || { echo "no Windows path in the outputs" >&2; status=1; }

# The Windows folder's paths, in every text file, in the host's form: the prefix, then the separators after it.
for file in "${windows_texts[@]}"; do
    perl -pi -e 's{\Q$ENV{FROM}\E((?:\\[^\\\s;,"]*)*)}{$ENV{TO} . ($1 =~ tr|\\|/|r)}ge' "$file"
done

for file in "$host"/*.code "$host"/*.out "$host"/*.table "$host"/free.ini "$host"/ring_package.vkp "$host"/new.bin; do
    name=${file#"$host"/}
    if ! cmp -s "$file" "$windows/$name"; then
        echo "differs: $name" >&2
        diff <(cat -A "$file") <(cat -A "$windows/$name") | head -n 20 >&2 || true
        status=1
    fi
done
cmp "$host/ff.bin" "$windows/ff.bin" >&2 || status=1

if [ "$status" -eq 0 ]; then
    echo "The Windows build matches the host build: $(ls "$host"/*.code | wc -l) steps, $(ls "$host/rings" | wc -l)" \
        "ring files extracted, ${#set[@]} packed, the patch and the patched copy."
fi
exit "$status"
