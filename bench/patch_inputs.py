"""Writes the patches the patch commands are timed on, for an image: LINES lines of 16 bytes each.

  consistent.vkp     LINES lines over distinct bytes
  contradicting.vkp  the same size: LINES / 2 lines, then LINES / 2 lines over the same bytes with other values
  million.vkp        1,000,000 lines with the image's bytes as old bytes, over the whole of a 16 MiB image

usage: python3 patch_inputs.py IMAGE FOLDER LINES
"""
import os
import random
import sys

image_path, folder, lines = sys.argv[1], sys.argv[2], int(sys.argv[3])
image = open(image_path, "rb").read()
rnd = random.Random(7)


def line(address, new, old=b""):
    old_hex = old.hex().upper() + " " if old else ""
    return "%06X: %s%s\r\n" % (address, old_hex, new.hex().upper())


def write(name, text_lines):
    with open(os.path.join(folder, name), "w", newline="") as f:
        f.writelines(text_lines)


starts = [16 * k for k in range(lines)]
rnd.shuffle(starts)
write("consistent.vkp", (line(a, rnd.randbytes(16)) for a in starts))
half = starts[: lines // 2]
first = [rnd.randbytes(16) for _ in half]
write("contradicting.vkp",
      [line(a, b) for a, b in zip(half, first)] +
      [line(a, bytes(x ^ 0x5A for x in b)) for a, b in zip(half, first)])
count = min(1_000_000, len(image) // 16)
write("million.vkp", (line(16 * k, rnd.randbytes(16), image[16 * k:16 * k + 16]) for k in range(count)))
