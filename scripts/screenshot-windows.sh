#!/usr/bin/env bash
# Remakes docs/window-windows.png: the Windows build's window, tonvale-gui.exe, started under Wine on a virtual
# screen with a window manager, after an analysis of ffgen's realistic image. Says the window's caption on
# stdout and fails unless it is the caption the window has on Linux. Takes the Windows build folder (default
# build/windows, which scripts/test-windows.sh makes). Needs xvfb, openbox, xdotool and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath -m "${1:-build/windows}")
missing=()
for tool in xvfb-run:xvfb openbox:openbox xdotool:xdotool convert:imagemagick; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool##*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Missing: ${missing[*]} (Debian: apt-get install ${missing[*]})" >&2
    exit 1
fi
for program in app/tonvale-gui.exe tools/ffgen/ffgen.exe; do
    [ -f "$build/$program" ] || { echo "$build/$program is not built (scripts/test-windows.sh builds it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'WINEPREFIX="$work/wine" wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/run"
# A Wine prefix of its own, made with the display in place, so that Wine's desktop process has a screen.
export WINEPREFIX="$work/wine" LC_ALL=C.UTF-8
export RUN="$PWD/cmake/wine-run" GUI="$build/app/tonvale-gui.exe" FFGEN="$build/tools/ffgen/ffgen.exe"
export IMAGE="$work/run/C65_full_flash.bin" SHOT="$work/shot.png" CAPTION="$work/caption"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    export WINE_RUN_DISPLAY=$DISPLAY
    openbox >/dev/null 2>&1 &
    "$RUN" "$FFGEN" "Z:${IMAGE//\//\\}" --preset realistic >/dev/null
    cd "$(dirname "$IMAGE")"
    "$RUN" "$GUI" </dev/null >/dev/null 2>&1 &
    window=$(timeout 120 xdotool search --sync --onlyvisible --name "^Tonvale v")
    xdotool getwindowname "$window" >"$CAPTION"
    sleep 1
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    # "analize": its open dialog takes the image name typed into it.
    xdotool mousemove --window "$window" 90 9 click 1
    timeout 60 xdotool search --sync --onlyvisible --name "^Select FF for analize$" >/dev/null
    sleep 0.5
    xdotool type --delay 5 "$(basename "$IMAGE")"
    xdotool key Return
    while xdotool search --onlyvisible --name "^Select FF for analize$" >/dev/null 2>&1; do sleep 0.2; done
    previous=
    for _ in $(seq 60); do
        sleep 0.5
        now=$(import -window "$window" rgb:- | md5sum)
        [ "$now" = "$previous" ] && break
        previous=$now
    done
    import -window "$window" -frame "$SHOT"
'
caption=$(cat "$CAPTION")
echo "Caption under Wine: $caption"
mkdir -p docs
convert "$SHOT" -strip +dither -colors 128 PNG8:docs/window-windows.png
echo "Wrote docs/window-windows.png ($(stat -c %s docs/window-windows.png) bytes)" >&2
expected=$(grep -o 'setWindowTitle(QStringLiteral("[^"]*")' app/main_window.cpp | head -n1 | sed 's/.*("\(.*\)")/\1/')
[ "$caption" = "$expected" ] || { echo "The caption on Linux is \"$expected\"" >&2; exit 1; }
