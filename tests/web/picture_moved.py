#!/usr/bin/env python3
"""picture_moved.py BEFORE.png AFTER.png: exits 0 when the two screenshots
differ in at least a tenth of their (sampled) pixels, as the road does when
the car has driven on."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
from png_check import read_png  # noqa: E402


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    (w1, h1, bpp1, a), (w2, h2, bpp2, b) = read_png(argv[0]), read_png(argv[1])
    if (w1, h1) != (w2, h2):
        print("the screenshots differ in size")
        return 1
    changed = total = 0
    for y in range(0, h1, 4):
        for x in range(0, w1, 4):
            p = a[y][x * bpp1:x * bpp1 + 3]
            q = b[y][x * bpp2:x * bpp2 + 3]
            total += 1
            changed += sum(abs(i - j) for i, j in zip(p, q)) > 24
    share = changed / total
    print("%.0f%% of the picture changed" % (100 * share))
    return 0 if share >= 0.1 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
