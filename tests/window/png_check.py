#!/usr/bin/env python3
"""Checks that screenshots show a picture: each PNG decodes, and is neither one
flat colour nor nearly so. With --darker A B, also checks that picture A is
clearly darker than picture B (night against day). With --lower-at-least A N,
checks that the lower half of picture A has a mean brightness of at least N
out of 255 (a night road lit well enough to drive by). Standard library only."""

import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, width, height, ctype, depth = 8, b"", 0, 0, 0, 0
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError("unexpected PNG format (depth %d, colour type %d)" % (depth, ctype))
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if not width or not height:
        raise ValueError("no image header")
    bpp = 4 if ctype == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        ftype, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 255
            elif ftype == 2:
                line[i] = (line[i] + b) & 255
            elif ftype == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else (b if pb <= pc else c))) & 255
        rows.append(line)
        prev = line
    return width, height, bpp, rows


def stats(path):
    width, height, bpp, rows = read_png(path)
    colours, total, lum, lower, lower_n = {}, 0, 0.0, 0.0, 0
    for y in range(0, height, 4):
        row = rows[y]
        for x in range(0, width, 4):
            r, g, b = row[x * bpp], row[x * bpp + 1], row[x * bpp + 2]
            colours[(r, g, b)] = colours.get((r, g, b), 0) + 1
            v = 0.3 * r + 0.59 * g + 0.11 * b
            lum += v
            total += 1
            if y >= height // 2:
                lower += v
                lower_n += 1
    commonest = max(colours.values()) / total
    return {"size": (width, height), "colours": len(colours), "commonest": commonest, "luminance": lum / total / 255,
            "lower": lower / max(lower_n, 1)}


def main(argv):
    pairs, floors = [], []
    while "--lower-at-least" in argv:
        i = argv.index("--lower-at-least")
        try:
            floors.append((argv[i + 1], float(argv[i + 2])))
        except (IndexError, ValueError):
            print("usage: png_check.py FILE... [--lower-at-least FILE LEVEL]...")
            return 2
        argv = argv[:i] + argv[i + 3:]
    while "--darker" in argv:
        i = argv.index("--darker")
        if len(argv) < i + 3:
            print("usage: png_check.py FILE... [--darker DARK BRIGHT]...")
            return 2
        pairs.append(argv[i + 1:i + 3])
        argv = argv[:i] + argv[i + 3:]
    failed = False
    seen = {}
    for path in argv + [p for pair in pairs for p in pair] + [f for f, _ in floors]:
        if path in seen:
            continue
        try:
            s = stats(path)
        except (OSError, ValueError, zlib.error) as e:
            print("FAIL %s: %s" % (path, e))
            failed = True
            continue
        seen[path] = s
        blank = s["colours"] < 32 or s["commonest"] > 0.9
        print("%s %s: %dx%d, %d colours, commonest %.0f%%, brightness %.2f" % (
            "FAIL" if blank else "ok", path, s["size"][0], s["size"][1], s["colours"], 100 * s["commonest"],
            s["luminance"]))
        failed |= blank
    for dark, bright in pairs:
        if dark not in seen or bright not in seen:
            continue
        a, b = seen[dark]["luminance"], seen[bright]["luminance"]
        ok = a < 0.8 * b
        print("%s %s (%.2f) is darker than %s (%.2f)" % ("ok" if ok else "FAIL", dark, a, bright, b))
        failed |= not ok
    for path, level in floors:
        if path not in seen:
            continue
        got = seen[path]["lower"]
        ok = got >= level
        print("%s %s: the lower half's brightness %.1f/255 is at least %.0f" % ("ok" if ok else "FAIL", path, got, level))
        failed |= not ok
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
