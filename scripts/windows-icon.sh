#!/usr/bin/env bash
# Remakes packaging/windows/tonvale.ico, the icon inside tonvale-gui.exe: the window's own icon as the host build
# paints it for the desktop (packaging/icons), one PNG-compressed picture per size. Takes the host's build folder
# (default build/debug).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/debug}
cmake --build "$build" --target tonvale_icons >&2
python3 - "$build/packaging/icons" packaging/windows/tonvale.ico <<'PY'
import struct, sys
icons, out = sys.argv[1], sys.argv[2]
sizes = [16, 24, 32, 48, 64, 128, 256]
pictures = [open(f"{icons}/{s}x{s}/apps/tonvale.png", "rb").read() for s in sizes]
# ICONDIR, then one ICONDIRENTRY per picture (a size of 256 is written as 0), then the pictures.
data = struct.pack("<HHH", 0, 1, len(sizes))
offset = 6 + 16 * len(sizes)
for size, picture in zip(sizes, pictures):
    data += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(picture), offset)
    offset += len(picture)
open(out, "wb").write(data + b"".join(pictures))
PY
echo "Wrote packaging/windows/tonvale.ico ($(stat -c %s packaging/windows/tonvale.ico) bytes)" >&2
