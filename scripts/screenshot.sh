#!/usr/bin/env bash
# Remakes docs/window.png: the window after an analysis of ffgen's realistic image, the pointer resting on the
# meter, taken on a virtual screen. Takes the build folder (default build/release, which scripts/demo.sh makes).
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath -m "${1:-build/release}")
missing=()
for tool in xvfb-run:xvfb xauth:xauth xdotool:xdotool convert:imagemagick; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool##*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Missing: ${missing[*]} (Debian: apt-get install ${missing[*]})" >&2
    exit 1
fi
for program in app/tonvale-gui tools/ffgen/ffgen; do
    [ -x "$build/$program" ] || { echo "$build/$program is not built (scripts/demo.sh builds it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/ffgen/ffgen" "$work/C65_full_flash.bin" --preset realistic
mkdir "$work/run"
export XDG_RUNTIME_DIR="$work"
export GUI="$build/app/tonvale-gui" IMAGE="$work/C65_full_flash.bin" SHOT="$work/shot.png"

# Runs on the virtual screen: start the window in its own work folder with the image to analyse, wait until the
# window stops changing, move the pointer onto the meter and take the window.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    cd "$(dirname "$SHOT")/run"
    "$GUI" "$IMAGE" 2>/dev/null &
    gui=$!
    trap "kill $gui 2>/dev/null || true" EXIT
    window=$(xdotool search --sync --onlyvisible --name "^Tonvale v")
    previous=
    for _ in $(seq 60); do
        sleep 0.5
        now=$(import -window "$window" rgb:- | md5sum)
        [ "$now" = "$previous" ] && break
        previous=$now
    done
    xdotool mousemove --window "$window" 470 220 sleep 0.2 mousemove --window "$window" 476 224 sleep 0.5
    import -window "$window" "$SHOT"
'
mkdir -p docs
convert "$SHOT" -strip +dither -colors 128 PNG8:docs/window.png
echo "Wrote docs/window.png ($(stat -c %s docs/window.png) bytes)" >&2
