#!/usr/bin/env bash
# Checks that includes and link lines point down the layers only and that Qt stays in the front ends.
# Bottom up: core; views, analysis, extract, patch, sound (siblings); packer over patch; check; the front ends
# cli, app, views/qt.
# tools/ffgen sits beside the layers on core; the fuzz drivers drive the plain layers and ffgen, never Qt.
# Tests and benchmarks may use anything.
# Prints each offending line and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A may_use=(
    [core]="core"
    [views]="core views"
    [analysis]="core analysis"
    [extract]="core extract"
    [patch]="core patch"
    [packer]="core patch packer"
    [sound]="core sound"
    [check]="core analysis extract patch packer check"
    [tools/ffgen]="core tools/ffgen"
    [fuzz]="core analysis extract patch packer tools/ffgen fuzz"
    [cli]="core views analysis extract patch packer check sound tools/ffgen cli"
    [views/qt]="core views views/qt Qt"
    [app]="core views analysis extract patch packer check sound views/qt app Qt"
)
# Nested parts first, so that a path finds its own part before the one around it.
parts=(views/qt tools/ffgen core views analysis extract patch packer sound check cli app fuzz)

# The part a path inside the source tree belongs to, or nothing.
part_of() {
    local part
    for part in "${parts[@]}"; do
        case "$1" in "$part"/*) echo "$part"; return ;; esac
    done
}

# The part a CMake target name stands for, or nothing for targets outside the layers.
part_of_target() {
    case "$1" in
        Qt6::*) echo Qt ;;
        tonvale_core) echo core ;;
        tonvale_views) echo views ;;
        tonvale_analysis) echo analysis ;;
        tonvale_extract) echo extract ;;
        tonvale_patch) echo patch ;;
        tonvale_packer) echo packer ;;
        tonvale_check) echo check ;;
        tonvale_sound) echo sound ;;
        tonvale_ffgen) echo tools/ffgen ;;
        tonvale_fuzz_drivers) echo fuzz ;;
        tonvale_qt) echo views/qt ;;
        tonvale_cli) echo cli ;;
        tonvale_app) echo app ;;
    esac
}

allowed() {  # part, used part
    [[ " ${may_use[$1]} " == *" $2 "* ]]
}

failures=0
report() {
    echo "$1" >&2
    failures=$((failures + 1))
}

# The include's path from the source root: beside the including file when it is there, else as written
# (the project includes from its root; generated headers live in the build tree under the same names).
resolve() {  # including file, included name
    local beside
    beside=$(realpath -m --relative-to=. "$(dirname "$1")/$2")
    if [ -e "$beside" ]; then echo "$beside"; else realpath -m --relative-to=. "$2"; fi
}

check_sources() {
    local file part line number text name target used
    while IFS= read -r file; do
        part=$(part_of "$file")
        [ -n "$part" ] || continue
        while IFS=: read -r number text; do
            if [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(Q[^>]*)\> ]]; then
                allowed "$part" Qt || report "$file:$number: $part includes Qt (<${BASH_REMATCH[1]}>)"
            elif [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
                name=${BASH_REMATCH[1]}
                target=$(resolve "$file" "$name")
                used=$(part_of "$target")
                if [ -z "$used" ]; then
                    report "$file:$number: $part includes \"$name\", which is in no layer"
                elif ! allowed "$part" "$used"; then
                    report "$file:$number: $part includes \"$name\" from $used"
                fi
            fi
        done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
    done < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.cc')
}

check_links() {
    local list part words word used
    while IFS= read -r list; do
        part=$(part_of "$list")
        [ -n "$part" ] || continue
        # Every word inside target_link_libraries( ... ), over as many lines as it takes.
        words=$(sed 's/#.*//' "$list" | tr '\n' ' ' |
            grep -o 'target_link_libraries([^)]*)' | sed 's/^target_link_libraries(//; s/)$//' || true)
        for word in $words; do
            used=$(part_of_target "$word")
            [ -n "$used" ] || continue
            allowed "$part" "$used" || report "$list: $part links $word ($used)"
        done
    done < <(git ls-files --cached --others --exclude-standard -- '*CMakeLists.txt')
}

check_sources
check_links
if [ "$failures" -gt 0 ]; then
    echo "check-layers: $failures include(s) or link(s) point up a layer or into Qt" >&2
    exit 1
fi
echo "check-layers: every include and link points down" >&2
