#!/usr/bin/env python3
"""Refreshes the README's screenshots: halves the window smoke test's
pictures (1280x720) into docs/screenshots/ (640x360). Standard library only.

    CONVOY_SHOTS_DIR=/tmp/shots xvfb-run -a -s "-screen 0 1280x720x24" tests/window/run
    tools/docs_screenshots.py /tmp/shots
"""

import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "window"))
from png_check import read_png  # noqa: E402

SHOWN = ["title", "garage", "day", "keypad", "rain", "night", "cutscene"]


def halve(width, height, bpp, rows):
    w, h = width // 2, height // 2
    out = []
    for y in range(h):
        a, b = rows[2 * y], rows[2 * y + 1]
        line = bytearray(w * 3)
        for x in range(w):
            i, j = 2 * x * bpp, (2 * x + 1) * bpp
            for c in range(3):
                line[x * 3 + c] = (a[i + c] + a[j + c] + b[i + c] + b[j + c] + 2) // 4
        out.append(line)
    return w, h, out


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw, prev = bytearray(), bytearray(width * 3)
    for line in rows:
        raw.append(2)  # each row as its difference from the row above
        raw.extend((line[i] - prev[i]) & 255 for i in range(len(line)))
        prev = line
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    for name in SHOWN:
        w, h, rows = halve(*read_png(os.path.join(argv[1], name + ".png")))
        target = os.path.join(ROOT, "docs", "screenshots", name + ".png")
        write_png(target, w, h, rows)
        print("wrote", os.path.relpath(target, ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
