#!/usr/bin/env python3
"""Draws the pictures of the studio's house ads into assets/resources/textures/ad_*.png.
The simulated ad networks show these made-up games on their banners and cards.
Standard library only: shapes are signed distance fields (tools/make_ui_sprites.py),
painted over a sky gradient, each layer only inside its own box.

    python3 tools/make_ad_art.py          # writes the pictures
    python3 tools/make_ad_art.py --check  # fails when a committed picture is out of date
"""

import math
import os
import sys

from generated import Output
from make_ui_sprites import capsule, circle, coverage, png_bytes, polygon, round_rect

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "resources", "textures")
W, H = 320, 180


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def paint(sky_top, sky_bottom, horizon, layers):
    """RGBA rows of a W x H picture: a sky from `sky_top` to `sky_bottom` down to `horizon`
    (y in texels from the top), then layers of (shape, colour, (x0, y0, x1, y1)) in order."""
    pixels = []
    for y in range(H):
        t = min(1.0, (y + 0.5) / horizon)
        c = mix(sky_top, sky_bottom, t * t)
        pixels.append([list(c) for _ in range(W)])
    for shape, colour, (x0, y0, x1, y1) in layers:
        for y in range(max(0, int(y0)), min(H, int(math.ceil(y1)) + 1)):
            row = pixels[y]
            for x in range(max(0, int(x0)), min(W, int(math.ceil(x1)) + 1)):
                k = coverage(shape(x + 0.5, y + 0.5)) * colour[3]
                if k <= 0:
                    continue
                p = row[x]
                for i in range(3):
                    p[i] = p[i] * (1 - k) + colour[i] * k
    rows = []
    for row in pixels:
        rows.append(bytes(int(round(max(0.0, min(1.0, v)) * 255)) for p in row for v in (p[0], p[1], p[2], 1.0)))
    return rows


def box(cx, cy, hw, hh, r=0):
    return round_rect(cx, cy, hw, hh, r), (cx - hw - 1, cy - hh - 1, cx + hw + 1, cy + hh + 1)


def disc(cx, cy, r):
    return circle(cx, cy, r), (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1)


def poly(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return polygon(points), (min(xs) - 1, min(ys) - 1, max(xs) + 1, max(ys) + 1)


def stick(ax, ay, bx, by, r):
    return capsule(ax, ay, bx, by, r), (min(ax, bx) - r - 1, min(ay, by) - r - 1, max(ax, bx) + r + 1,
                                        max(ay, by) + r + 1)


def layer(shape_and_box, colour):
    shape, bounds = shape_and_box
    return shape, colour, bounds


def wheel(x, y, r):
    return [layer(disc(x, y, r), (0.08, 0.08, 0.1, 1)), layer(disc(x, y, r * 0.55), (0.75, 0.76, 0.8, 1)),
            layer(disc(x, y, r * 0.2), (0.3, 0.3, 0.34, 1))]


def road(top, colour=(0.2, 0.21, 0.24, 1)):
    layers = [layer(box(W / 2, (top + H) / 2, W / 2 + 2, (H - top) / 2 + 2), colour)]
    for x in range(8, W, 48):
        layers.append(layer(box(x + 14, top + (H - top) * 0.55, 14, 2.2, 2), (0.95, 0.9, 0.7, 1)))
    return layers


def tow_truck():
    """Dusk over the harbour: cranes against an orange sky, a tow truck hauling a wreck."""
    layers = [layer(disc(250, 92, 30), (1.0, 0.86, 0.55, 1))]
    for x, h in ((30, 70), (70, 50), (290, 60)):  # harbour cranes
        layers.append(layer(box(x, 130 - h / 2, 3, h / 2), (0.22, 0.16, 0.2, 1)))
        layers.append(layer(box(x + 18, 130 - h, 24, 2.5), (0.22, 0.16, 0.2, 1)))
    layers.append(layer(box(W / 2, 126, W / 2 + 2, 6), (0.16, 0.12, 0.18, 1)))  # the quay's far edge
    layers += road(130)
    # The wreck on the hook (a small blue car, nose up).
    layers.append(layer(poly([(40, 150), (58, 118), (92, 128), (84, 158)]), (0.2, 0.4, 0.75, 1)))
    layers.append(layer(poly([(56, 124), (66, 108), (82, 113), (74, 129)]), (0.55, 0.75, 0.95, 1)))
    layers += wheel(80, 160, 10)
    # The tow truck: bed, crane, cab, lamps.
    layers.append(layer(box(150, 140, 48, 12, 3), (0.95, 0.72, 0.12, 1)))
    layers.append(layer(stick(118, 126, 92, 112, 4), (0.35, 0.35, 0.38, 1)))
    layers.append(layer(stick(92, 112, 90, 126, 1.2), (0.1, 0.1, 0.1, 1)))
    layers.append(layer(poly([(196, 152), (196, 104), (226, 104), (244, 126), (246, 152)]), (0.95, 0.72, 0.12, 1)))
    layers.append(layer(poly([(202, 126), (202, 110), (222, 110), (236, 126)]), (0.25, 0.35, 0.45, 1)))
    layers.append(layer(box(210, 101, 10, 3, 2), (1.0, 0.35, 0.1, 1)))
    layers.append(layer(box(242, 140, 3, 4, 1), (1.0, 0.97, 0.8, 1)))
    layers.append(layer(box(150, 141, 46, 2), (0.2, 0.2, 0.22, 1)))
    layers += wheel(125, 160, 12) + wheel(220, 160, 12)
    return paint((0.32, 0.2, 0.45), (1.0, 0.55, 0.3), 126, layers)


def sky_parcel():
    """Blue sky, clouds and a little cargo plane dropping a parcel on a parachute."""
    layers = []
    for cx, cy, s in ((60, 50, 1.0), (250, 36, 0.8), (170, 120, 1.2)):
        for dx, dy, r in ((-18, 4, 14), (0, -4, 18), (20, 4, 13), (0, 8, 14)):
            layers.append(layer(disc(cx + dx * s, cy + dy * s, r * s), (1, 1, 1, 0.95)))
    layers.append(layer(box(W / 2, 170, W / 2 + 2, 12), (0.35, 0.7, 0.35, 1)))  # fields far below
    # The plane, climbing to the right.
    body = [(90, 92), (200, 70), (228, 70), (236, 76), (228, 84), (100, 104)]
    layers.append(layer(poly(body), (0.96, 0.96, 0.98, 1)))
    layers.append(layer(poly([(150, 82), (178, 40), (192, 40), (176, 80)]), (0.9, 0.3, 0.25, 1)))
    layers.append(layer(poly([(150, 90), (186, 118), (198, 116), (176, 86)]), (0.8, 0.26, 0.22, 1)))
    layers.append(layer(poly([(90, 92), (84, 66), (96, 66), (108, 90)]), (0.9, 0.3, 0.25, 1)))
    layers.append(layer(poly([(206, 72), (222, 71), (228, 78), (210, 79)]), (0.25, 0.4, 0.6, 1)))
    for k in range(5):
        layers.append(layer(disc(150 + 12 * k, 84 - 2.4 * k, 2.5), (0.3, 0.45, 0.65, 1)))
    # The parcel under its parachute.
    layers.append(layer(poly([(48, 108), (60, 96), (76, 96), (88, 108)]), (1.0, 0.8, 0.2, 1)))
    for x in (50, 68, 86):
        layers.append(layer(stick(x, 108, 68, 130, 0.7), (0.3, 0.3, 0.3, 1)))
    layers.append(layer(box(68, 136, 9, 8, 1.5), (0.65, 0.45, 0.25, 1)))
    layers.append(layer(box(68, 136, 9, 1.5), (0.9, 0.85, 0.7, 1)))
    return paint((0.18, 0.45, 0.85), (0.6, 0.82, 1.0), 180, layers)


def fire_dash():
    """Night in the town: windows, flames behind, a red fire engine racing with its lamps on."""
    layers = []
    for k, (x, h) in enumerate(((20, 90), (70, 120), (130, 80), (190, 130), (255, 100), (305, 85))):
        layers.append(layer(box(x, 128 - h / 2, 26, h / 2), (0.1, 0.1, 0.18, 1)))
        for wy in range(int(128 - h + 10), 118, 16):
            for wx in (-12, 0, 12):
                if (wx + wy + k) % 3:
                    layers.append(layer(box(x + wx, wy, 3, 4), (1.0, 0.85, 0.45, 1)))
    for x, y, r in ((150, 70, 26), (175, 60, 20), (130, 78, 18)):  # flames over a roof
        layers.append(layer(disc(x, y, r), (1.0, 0.45, 0.1, 0.85)))
        layers.append(layer(disc(x, y + 6, r * 0.55), (1.0, 0.85, 0.3, 0.9)))
    layers += road(128, (0.12, 0.12, 0.16, 1))
    # The fire engine.
    layers.append(layer(box(150, 138, 70, 16, 3), (0.85, 0.1, 0.08, 1)))
    layers.append(layer(poly([(220, 154), (220, 110), (246, 110), (262, 134), (262, 154)]), (0.85, 0.1, 0.08, 1)))
    layers.append(layer(poly([(226, 132), (226, 116), (242, 116), (254, 132)]), (0.3, 0.4, 0.55, 1)))
    layers.append(layer(box(150, 120, 62, 3), (0.85, 0.85, 0.88, 1)))  # the ladder
    for x in range(94, 210, 12):
        layers.append(layer(box(x, 120, 1.2, 4), (0.85, 0.85, 0.88, 1)))
    layers.append(layer(box(150, 146, 68, 2.5), (0.95, 0.85, 0.2, 1)))
    layers.append(layer(box(230, 107, 6, 3, 2), (0.3, 0.5, 1.0, 1)))
    layers.append(layer(box(242, 107, 6, 3, 2), (1.0, 0.2, 0.2, 1)))
    layers.append(layer(disc(266, 142, 16), (1.0, 0.95, 0.7, 0.25)))  # the headlamp's glow
    layers.append(layer(box(260, 142, 3, 4, 1), (1.0, 0.97, 0.8, 1)))
    layers += wheel(110, 160, 12) + wheel(180, 160, 12) + wheel(236, 160, 12)
    return paint((0.04, 0.04, 0.12), (0.3, 0.15, 0.3), 128, layers)


PICTURES = {
    "ad_tow_truck": tow_truck,
    "ad_sky_parcel": sky_parcel,
    "ad_fire_dash": fire_dash,
}


def main(argv):
    out = Output("python3 tools/make_ad_art.py", "--check" in argv)
    for name, draw in PICTURES.items():
        path = out.write(os.path.join(OUT, name + ".png"), png_bytes((W, H), draw()))
        if not out.check:
            print("wrote", os.path.relpath(path, ROOT))
    return out.result()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
