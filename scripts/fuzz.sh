#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) and runs every fuzz
# target for SECONDS (default 60), as many at once as there are cores. Each starts from the seed corpus made at
# build time, the committed seeds and the regression inputs. Fails when a target finds a crash, a leak, an input
# slower than the timeout or one that runs out of memory; that input is kept in build/fuzz/fuzz/artifacts/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
targets=(analyze free_ini ring_names settings patch)
build=build/fuzz/fuzz
# An input is a hang when it takes longer than this, far beyond what any input takes under the sanitizers.
timeout_seconds=20
rss_limit_mb=2048

cmake --preset fuzz -DTONVALE_WERROR=ON >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target fuzz_corpus "${targets[@]/#/fuzz_}"

# The drivers make their files anew for every input, in the system's temporary folder: in memory (/dev/shm), the
# file system costs a few times less than on disk. The folder goes when the run ends, with what a crash left in it.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    TMPDIR=$(mktemp -d /dev/shm/tonvale-fuzz.XXXXXX)
else
    TMPDIR=$(mktemp -d)
fi
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

run_target() {
    local target=$1 folders=("$build/corpus/$target") folder
    # New inputs go into the first folder, the one in the build tree.
    mkdir -p "$build/corpus/$target" "$build/artifacts/$target"
    for folder in "fuzz/seeds/$target" "fuzz/regressions/$target"; do
        [ -d "$folder" ] && folders+=("$folder")
    done
    local dict=()
    [ -f "fuzz/dicts/$target.dict" ] && dict=(-dict="fuzz/dicts/$target.dict")
    "$build/fuzz_$target" -max_total_time="$seconds" -timeout="$timeout_seconds" -rss_limit_mb="$rss_limit_mb" \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$target/" "${dict[@]}" "${folders[@]}" \
        >"$build/$target.log" 2>&1
}

failed=()
running=0
rm -f "$build"/*.failed
for target in "${targets[@]}"; do
    if [ "$running" -ge "$(nproc)" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    echo "== fuzzing $target for ${seconds}s" >&2
    (run_target "$target" || touch "$build/$target.failed") &
    running=$((running + 1))
done
wait

for target in "${targets[@]}"; do
    runs=$(awk '/^stat::number_of_executed_units/ {print $2}' "$build/$target.log")
    slowest=$(awk '/^stat::slowest_unit_time_sec/ {print ($2 == 0 ? "under 1" : $2)}' "$build/$target.log")
    if [ -e "$build/$target.failed" ]; then
        failed+=("$target")
        echo "== $target FAILED; the end of $build/$target.log:" >&2
        tail -n 40 "$build/$target.log" >&2
    else
        echo "== $target: clean, ${runs:-?} inputs, the slowest ${slowest:-?} s" >&2
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: ${failed[*]} found a fault; the inputs are in $build/artifacts/" >&2
    exit 1
fi
