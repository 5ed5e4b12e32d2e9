#!/usr/bin/env bash
# Times whole commands as a user runs them: each run a fresh process (hyperfine), beside the plain programs that do
# the same input and output, then the scaling runs that vary one dimension at a time, and the peak memory of the
# largest cases. Writes every table into build/bench/speed.md; with --docs it also replaces the speed tables of
# docs/speed.md (between the two "speed tables" marks) with them. Needs hyperfine, a C compiler, GNU time and python3
# (which reads hyperfine's results). Too slow for the test run, which only builds the programs timed here.
#   RUNS (default 20): timed runs of each main command; SCALE_RUNS (default 5): of each scaling case.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${RUNS:-20}
scaleRuns=${SCALE_RUNS:-5}
out=$PWD/build/bench
work=$out/work
rm -rf "$work"
mkdir -p "$work"

cmake --preset release >/dev/null
cmake --build build/release -j 6 --target tonvale ffgen pack_baseline read_baseline window_bench >/dev/null
# The programs are timed as installed, copies such as `cmake --install` or the package put in place: the
# linker writes its output in small pieces, and a program run from that very file maps its pages in as small
# pieces too, which costs each start up to 0.1 ms more than a copy of it does.
installed=$out/installed
mkdir -p "$installed"
for program in cli/tonvale bench/pack_baseline bench/read_baseline; do
    install -m 755 "build/release/$program" "$installed/"
done
tonvale=$installed/tonvale
ffgen=$PWD/build/release/tools/ffgen/ffgen
packBaseline=$installed/pack_baseline
readBaseline=$installed/read_baseline
windowBench=$PWD/build/release/bench/window_bench
machine="$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), $(nproc) cores, Linux $(uname -r)"
load=$(cut -d ' ' -f 1-3 /proc/loadavg)
first() { echo "$1/$(ls "$1" | head -n 1)"; }

echo "== inputs" >&2
"$ffgen" "$work/ff.bin" --preset realistic
"$tonvale" extract "$work/ff.bin" --to "$work/rings" --all-rits >/dev/null
"$ffgen" "$work/set" --ring-set 256 --seed 7
mkdir -p "$work/pack"
printf 'RIT:100000\r\nNUM:256\r\n200000-5FFFFF\r\n' >"$work/pack/free.ini"
"$tonvale" pack "$(first "$work/set")" --workdir "$work/pack" --fill-free >/dev/null
patchLines=$(grep -c '^[0-9A-F]*: ' "$work/pack/ring_package.vkp")
ringCount=$(find "$work/rings" -type f | wc -l)

# Scaling inputs: rings of one RIT, blocks of free.ini, pieces of the page split, ring files of a set.
"$ffgen" "$work/tiny" --ring-set 256 --min 10 --max 40 --seed 2
for order in asc desc random; do
    for n in 1000 10000 100000 200000; do
        "$ffgen" "$work/rings_${n}_$order.bin" --rings "$n" --order "$order"
    done
    for n in 1000 10000 100000; do
        mkdir -p "$work/blocks_${n}_$order"
        "$ffgen" "$work/blocks_${n}_$order/free.ini" --free-ini "$n" --order "$order" --size 100 --gap 40
    done
done
for n in 1000 10000 100000; do  # blocks that touch, so that merging joins them all into one
    mkdir -p "$work/touching_$n"
    "$ffgen" "$work/touching_$n/free.ini" --free-ini "$n" --order random --size 100 --gap 0
done
for n in 1000 10000 100000 250000; do
    mkdir -p "$work/pieces_$n"
    "$ffgen" "$work/pieces_$n/free.ini" --free-ini 1 --order asc --size $((n * 48)) --gap 0 --mul 30
done
mkdir -p "$work/mul1"  # pages of one byte: as many pieces as bytes, which a packing run refuses to split
printf 'RIT:100000\r\nNUM:256\r\nMUL:000001\r\n000000-FFFFFF\r\n' >"$work/mul1/free.ini"
# Sets past ffgen's 256 files: COUNT files of one mask, numbers 00-FF taking turns and the id counting the rounds
# (so at most 65,536), 64-127 bytes each, every 32nd the same bytes; a packing run takes the first file of each
# number that the folder lists and reads the size of every other one.
largeSet() {
    python3 - "$1" "$2" <<'PY'
import os, random, sys
folder, count = sys.argv[1], int(sys.argv[2])
os.makedirs(folder, exist_ok=True)
extensions = ("srt", "mid", "wav")
rnd = random.Random(count)
for k in range(count):
    size = 64 + rnd.randrange(64)
    body = bytes(rnd.randrange(256) for _ in range(size)) if k % 32 else b"\x11" * 80
    with open(os.path.join(folder, "C65_%02X_%02X.%s" % (k % 256, k // 256, extensions[k % 3])), "wb") as f:
        f.write(body)
PY
}
fileCounts=(16 64 256 1000 10000 60000)
for n in "${fileCounts[@]}"; do
    if ((n <= 256)); then "$ffgen" "$work/files_$n" --ring-set "$n" --seed 11; else largeSet "$work/files_$n" "$n"; fi
    mkdir -p "$work/files_${n}_pack"
    cp "$work/pack/free.ini" "$work/files_${n}_pack/"
done

echo "== main commands" >&2
# Every timing keeps hyperfine's results as JSON beside its name: the tables are made from their medians. Its runs
# are made in rounds of at most five, the commands taking turns from round to round, and the rounds' times pooled:
# the machine's state moves over seconds here (the C read of the image takes 1.5 ms in one minute and 3 ms in the
# next), and rounds make it weigh on every command of a timing alike.
timed() {
    local json=$1 total=$2
    shift 2
    local made=0 round=0 count
    rm -f "$out/$json".round*.json
    while ((made < total)); do
        count=$((total - made < 5 ? total - made : 5))
        hyperfine -N --style basic --warmup 3 --runs "$count" --export-json "$out/$json.round$round.json" "$@"
        made=$((made + count))
        round=$((round + 1))
    done
    python3 bench/pool_rounds.py "$out/$json.json" "$out/$json".round*.json
}
timed analyze "$runs" \
    -n "cat IMG > /dev/null" "cat $work/ff.bin" \
    -n "C: read IMG into fresh memory" "$readBaseline $work/ff.bin" \
    -n "tonvale analyze IMG --all-rits --search-free --log-gaps" \
    "$tonvale analyze $work/ff.bin --all-rits --search-free --log-gaps"
timed extract "$runs" --prepare "rm -rf $work/out" \
    -n "cp -r RINGS OUT" "cp -r $work/rings $work/out" \
    -n "tonvale extract IMG --to OUT --all-rits" "$tonvale extract $work/ff.bin --to $work/out --all-rits"
timed pack "$runs" \
    -n "C baseline: read the files, write the same lines" \
    "$packBaseline $work/set $work/baseline.vkp $patchLines" \
    -n "tonvale pack RING --fill-free" "$tonvale pack $(first "$work/set") --workdir $work/pack --fill-free"

echo "== patch commands" >&2
# The road's patch: the realistic image analysed, its free.ini saved, its rings extracted and packed back with
# --fill-free and the image's bytes as old bytes; applied once, for the undo. Beside it patches of 320,000 lines,
# consistent or with a second half that contradicts the first, and one of a million lines with old bytes.
road=$work/road
mkdir -p "$road"
"$tonvale" analyze "$work/ff.bin" --save-log "$road/free.ini" >/dev/null
"$tonvale" extract "$work/ff.bin" --to "$road/rings" >/dev/null
"$tonvale" pack "$(first "$road/rings")" --workdir "$road" --fill-free --image "$work/ff.bin" >/dev/null
"$tonvale" apply "$work/ff.bin" "$road/ring_package.vkp" -o "$road/patched.bin" >/dev/null
roadLines=$(grep -c '^[0-9A-F]*: ' "$road/ring_package.vkp")
python3 bench/patch_inputs.py "$work/ff.bin" "$road" 320000
timed patch_road "$runs" \
    -n "cp IMG OUT" "cp $work/ff.bin $road/out.bin" \
    -n "tonvale apply IMG PATCH -o OUT" "$tonvale apply $work/ff.bin $road/ring_package.vkp -o $road/out.bin" \
    -n "tonvale apply --undo PATCHED PATCH -o OUT" \
    "$tonvale apply --undo $road/patched.bin $road/ring_package.vkp -o $road/out.bin" \
    -n "tonvale check IMG PATCH" "$tonvale check $work/ff.bin $road/ring_package.vkp --workdir $road" \
    -n "outside parser (node): read PATCH, write it into a copy" \
    "node bench/vkp_apply.mjs $work/ff.bin $road/ring_package.vkp $road/out.bin"
# apply refuses the contradicting patch (exit 2), and check finds neither patch safe (exit 1): their exit codes
# are what they should be.
timed patch_contradicting "$runs" --ignore-failure \
    -n "apply, 320,000 consistent lines" "$tonvale apply $work/ff.bin $road/consistent.vkp -o $road/out.bin" \
    -n "apply, 320,000 lines, the second half contradicting the first" \
    "$tonvale apply $work/ff.bin $road/contradicting.vkp -o $road/out.bin" \
    -n "check, 320,000 consistent lines" "$tonvale check $work/ff.bin $road/consistent.vkp --workdir $road" \
    -n "check, 320,000 lines, the second half contradicting the first" \
    "$tonvale check $work/ff.bin $road/contradicting.vkp --workdir $road"

echo "== scaling" >&2
scaled() {
    local json=$1
    shift
    timed "$json" "$scaleRuns" "$@"
}
scaled scale_rings -L n 1000,10000,100000,200000 -L order asc,desc,random \
    -n "analyze, {n} rings, {order}" "$tonvale analyze $work/rings_{n}_{order}.bin --all-rits"
scaled scale_blocks -L n 1000,10000,100000 -L order asc,desc,random \
    -n "pack, {n} blocks, {order}" "$tonvale pack $(first "$work/tiny") --workdir $work/blocks_{n}_{order}"
scaled scale_touching -L n 1000,10000,100000 \
    -n "pack, {n} touching blocks, random" "$tonvale pack $(first "$work/tiny") --workdir $work/touching_{n}"
scaled scale_pieces -L n 1000,10000,100000,250000 \
    -n "pack, {n} pieces" "$tonvale pack $(first "$work/tiny") --workdir $work/pieces_{n}"
files=()
for n in "${fileCounts[@]}"; do
    files+=(-n "pack, $n ring files" "$tonvale pack $(first "$work/files_$n") --workdir $work/files_${n}_pack")
done
scaled scale_files "${files[@]}"

echo "== the window" >&2
# One process each, on the offscreen platform: the analysis from the menu click to the painted window, and the
# table's sorts from the header click to the painted table, at the realistic preset and at 200,000 rings.
for image in ff.bin rings_200000_random.bin; do
    QT_QPA_PLATFORM=offscreen "$windowBench" "$work/$image" "$scaleRuns" 2>/dev/null >"$out/window_$image.md"
done

echo "== peak memory" >&2
# The peak resident set of a run in KiB; a run that ends in an error counts too.
peak() { { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null || true; } | tail -n 1; }
{
    echo "| command | peak memory | beyond its image | goal: image + 64 MiB |"
    echo "|:---|---:|---:|:---|"
    while IFS='|' read -r name image command; do
        imageKiB=0
        [[ -n $image ]] && imageKiB=$(($(stat -c %s "$image") / 1024))
        # shellcheck disable=SC2086
        kib=$(peak $command)
        beyond=$(((kib - imageKiB) / 1024))
        echo "| $name | $((kib / 1024)) MiB | $beyond MiB | $( ((beyond <= 64)) && echo met || echo missed) |"
    done <<EOF
analyze of the 16 MiB preset, every option|$work/ff.bin|$tonvale analyze $work/ff.bin --all-rits --search-free --log-gaps
analyze, 100000 rings in random order|$work/rings_100000_random.bin|$tonvale analyze $work/rings_100000_random.bin --all-rits
extract of every ring of the preset|$work/ff.bin|$tonvale extract $work/ff.bin --to $work/out --all-rits
pack of 256 rings, --fill-free (no image)||$tonvale pack $(first "$work/set") --workdir $work/pack --fill-free
pack, 100000 blocks in random order (no image)||$tonvale pack $(first "$work/tiny") --workdir $work/blocks_100000_random
pack, 250000 pieces (no image)||$tonvale pack $(first "$work/tiny") --workdir $work/pieces_250000
pack, MUL:000001 and one block over 16 MiB (refused)||$tonvale pack $(first "$work/tiny") --workdir $work/mul1
EOF
} >"$out/memory.md"
{
    echo "| command | peak memory | image + patch text | goal: below 2 x image + text |"
    echo "|:---|---:|---:|:---|"
    imageKiB=$(($(stat -c %s "$work/ff.bin") / 1024))
    textKiB=$(($(stat -c %s "$road/million.vkp") / 1024))
    kib=$(peak "$tonvale" apply "$work/ff.bin" "$road/million.vkp" -o "$road/out.bin")
    goal=$((2 * imageKiB + textKiB))
    echo "| apply of 1,000,000 lines with old bytes | $((kib / 1024)) MiB | $((imageKiB / 1024)) + $((textKiB / 1024)) MiB |" \
        "$((goal / 1024)) MiB, $( ((kib < goal)) && echo met || echo missed) |"
} >"$out/patch_memory.md"

# Hyperfine's results as a markdown table: the median, least and most time of each command, in ms, and each
# median against the least of them.
table() {
    python3 - "$out/$1.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
least = min(r["median"] for r in results)
print("| Command | Median [ms] | Min [ms] | Max [ms] | Relative (medians) |")
print("|:---|---:|---:|---:|---:|")
for r in results:
    print("| `%s` | %.1f | %.1f | %.1f | %.2f |" % (r["command"], r["median"] * 1e3, r["min"] * 1e3, r["max"] * 1e3,
                                                 r["median"] / least))
PY
}
# A row of the summary: tonvale's result (counted from 1) of a timing beside one of its baselines, as medians with
# the least and most time, the ratio of the medians, and whether it meets its goal.
summary() {
    python3 - "$out/$1.json" "$2" "$3" "$4" "$5" "$6" <<'PY'
import json, sys
path, what, baseline, base_row, tool_row, goal = sys.argv[1:]
results = json.load(open(path))["results"]
base, tool = results[int(base_row) - 1], results[int(tool_row) - 1]
spread = lambda r: "%.1f ms (%.1f-%.1f)" % (r["median"] * 1e3, r["min"] * 1e3, r["max"] * 1e3)
ratio = tool["median"] / base["median"]
verdict = "%.1fx, %s" % (float(goal), "met" if ratio <= float(goal) else "missed") if goal else ""
print("| %s | %s | %s: %s | %.2fx | %s |" % (what, spread(tool), baseline, spread(base), ratio, verdict))
PY
}
{
    echo "Made by \`RUNS=$runs SCALE_RUNS=$scaleRuns scripts/bench.sh --docs\` on $machine, load average"
    echo "$load at the start. Medians (least-most) of $runs runs, each a fresh process, in rounds of five in which the"
    echo "commands take turns, each round after 3 warm-up runs, of the release build as installed:"
    echo
    echo "| command | Tonvale | baseline | ratio of medians | goal |"
    echo "|:---|---:|---:|---:|:---|"
    summary analyze "analyze of the 16 MiB preset, every option on" "\`cat IMG > /dev/null\`" 1 3 1.0
    summary analyze "analyze of the 16 MiB preset, every option on" "C: read it into fresh memory" 2 3 1.3
    summary extract "extract of its $ringCount rings" "\`cp -r\` of the ring files" 1 2 1.2
    summary pack "pack of 256 rings (1-16 KiB), --fill-free" "C: read the files, write the lines" 1 2 1.0
    summary scale_files "pack of a set of 60,000 ring files" "the same of 10,000" 5 6 6.5
    summary patch_road "apply of the road's patch ($roadLines lines, old bytes)" "\`cp IMG OUT\`" 1 2 3.0
    summary patch_road "check of it" "\`cp IMG OUT\`" 1 4 4.0
    summary patch_road "apply --undo of it" "\`cp IMG OUT\`" 1 3 ""
    summary patch_road "apply of it" "the outside parser (node), reading and writing" 5 2 ""
    summary patch_contradicting "apply of 320,000 lines, half contradicting (refused)" "apply of 320,000 consistent" 1 2 2.0
    summary patch_contradicting "check of them" "check of 320,000 consistent" 3 4 2.0
    echo
    echo "The patch commands, each beside its baselines (medians of $runs runs):"
    for timing in patch_road patch_contradicting; do
        echo
        table "$timing"
    done
    echo
    echo "Scaling, one dimension at a time (medians of $scaleRuns runs; the times include the process's start and"
    echo "the reading and writing of its files):"
    for scale in rings blocks touching pieces files; do
        echo
        table "scale_$scale"
    done
    echo
    echo "The window (\`bench/window_bench.cpp\`, one process on the offscreen platform, $scaleRuns runs of each case;"
    echo "each sort starts from the order the previous column left), on the 16 MiB preset and on 200,000 rings:"
    for image in ff.bin rings_200000_random.bin; do
        echo
        cat "$out/window_$image.md"
    done
    echo
    echo "Peak memory (GNU time, maximum resident set size):"
    echo
    cat "$out/memory.md"
    echo
    cat "$out/patch_memory.md"
} >"$out/speed.md"
echo "wrote $out/speed.md" >&2

if [[ ${1:-} == --docs ]]; then
    begin='<!-- speed tables: begin -->'
    end='<!-- speed tables: end -->'
    awk -v begin="$begin" -v end="$end" -v tables="$out/speed.md" '
        $0 == begin { print; while ((getline line < tables) > 0) print line; skip = 1; next }
        $0 == end { skip = 0 }
        !skip { print }' docs/speed.md >"$out/docs-speed.md"
    mv "$out/docs-speed.md" docs/speed.md
    echo "updated docs/speed.md" >&2
fi
