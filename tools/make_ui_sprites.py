#!/usr/bin/env python3
"""Draws the interface's sprites into assets/resources/textures/ui_*.png.
Standard library only: every shape is a signed distance field, and a pixel's
coverage of a shape is its distance to the edge (anti-aliased by construction).

    python3 tools/make_ui_sprites.py          # writes the sprites
    python3 tools/make_ui_sprites.py --check  # fails when a committed sprite is out of date

Two kinds of sprite:

  ui_frame_*  white frames that the interface tints with an image's colour and
              draws nine-sliced: the corners keep their shape at any size, the
              middle two texels stretch. They are drawn at two texels per
              canvas unit, so a corner of 28 texels is 14 units round.
  ui_icon_*,  pictures drawn as they are (the light switch and the pause button
  ui_gauge_*  carry their own round backing; the gauge arc is tinted).
"""

import math
import os
import struct
import sys
import zlib

from generated import Output

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "resources", "textures")


# ---- shapes (signed distances in texels: negative inside) ------------------------

def round_rect(cx, cy, hw, hh, r):
    def d(x, y):
        qx, qy = abs(x - cx) - (hw - r), abs(y - cy) - (hh - r)
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - (r - width / 2)) - width / 2


def capsule(ax, ay, bx, by, r):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - r
    return d


def polygon(points):
    """A closed polygon (any winding)."""
    n = len(points)

    def d(x, y):
        best, inside = 1e9, False
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            vx, vy, px, py = bx - ax, by - ay, x - ax, y - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - vx * t, py - vy * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * vx / vy:
                inside = not inside
        return -best if inside else best
    return d


def intersect(*shapes):
    return lambda x, y: max(s(x, y) for s in shapes)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def half_plane(nx, ny, c):
    """Inside where nx * x + ny * y <= c."""
    return lambda x, y: nx * x + ny * y - c


def arc(cx, cy, r, width, gap_degrees):
    """A ring open at the bottom by `gap_degrees` (y grows downwards in images)."""
    band = ring(cx, cy, r, width)
    half = math.radians(gap_degrees / 2)

    def d(x, y):
        a = math.atan2(x - cx, y - cy)  # 0 straight down
        if abs(a) >= half:
            return band(x, y)
        # In the gap: the distance to the nearer rounded end of the band.
        mid = r - width / 2
        ends = [(cx + mid * math.sin(s * half), cy + mid * math.cos(s * half)) for s in (-1, 1)]
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - width / 2
    return d


def coverage(d):
    return max(0.0, min(1.0, 0.5 - d))


# ---- painting -------------------------------------------------------------------------

def paint(size, layers):
    """RGBA rows (bytes) of a size x size picture: layers of (shape, (r, g, b, a)) painted in order.
    Transparent texels take the colour of the first layer, so filtering never darkens an edge."""
    w, h = size
    base = layers[0][1]
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            px, py = x + 0.5, y + 0.5
            r, g, b, a = base[0], base[1], base[2], 0.0
            for shape, (cr, cg, cb, ca) in layers:
                k = coverage(shape(px, py)) * ca
                if k <= 0:
                    continue
                out = k + a * (1 - k)
                r = (cr * k + r * a * (1 - k)) / out
                g = (cg * k + g * a * (1 - k)) / out
                b = (cb * k + b * a * (1 - k)) / out
                a = out
            row += bytes(int(round(max(0.0, min(1.0, v)) * 255)) for v in (r, g, b, a))
        rows.append(bytes(row))
    return rows


def png_bytes(size, rows):
    w, h = size

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# ---- the sprites ------------------------------------------------------------------------

def grey(v, a=1.0):
    return (v, v, v, a)


def frame_button():
    """A rounded button face: a light top edge, the body, a darker lip along the bottom."""
    s = 64
    body = round_rect(32, 32, 31, 31, 28)
    lip = intersect(body, half_plane(0, -1, -(63 - 7)))     # the bottom 7 texels
    shine = intersect(body, half_plane(0, 1, 5))              # the top 5 texels
    return (s, s), [(body, grey(0.9)), (shine, grey(1.0)), (lip, grey(0.62))]


def frame_panel():
    """A rounded panel with a light rim."""
    s = 96
    outer = round_rect(48, 48, 47, 47, 40)
    inner = round_rect(48, 48, 44, 44, 37)
    return (s, s), [(outer, grey(1.0)), (inner, grey(0.64))]


def frame_field():
    """A flat entry field with a darker rim."""
    s = 64
    outer = round_rect(32, 32, 31, 31, 20)
    inner = round_rect(32, 32, 28, 28, 17)
    return (s, s), [(outer, grey(0.55)), (inner, grey(1.0))]


def frame_flat():
    """A plain rounded card."""
    s = 64
    return (s, s), [(round_rect(32, 32, 31, 31, 24), grey(1.0))]


def frame_outline():
    """The rim alone: a selection frame."""
    s = 64
    outer = round_rect(32, 32, 31, 31, 28)
    return (s, s), [(subtract(outer, round_rect(32, 32, 25, 25, 22)), grey(1.0))]


DISC_DARK = (0.09, 0.12, 0.2, 0.88)


def round_backing(rim):
    return [(circle(64, 64, 61), rim), (circle(64, 64, 56), DISC_DARK)]


def headlight_symbol(color, beam_length):
    """The lamp (a D facing left) and its beams."""
    lamp = intersect(circle(70, 64, 22), half_plane(-1, 0, -66))
    layers = [(lamp, color)]
    for k, y in enumerate((47, 58.5, 70, 81.5)):
        layers.append((capsule(60 - beam_length, y, 56, y, 3.4), color))
    return layers


def icon_lights_off():
    rim = (0.42, 0.46, 0.55, 1)
    return (128, 128), round_backing(rim) + headlight_symbol((0.72, 0.76, 0.84, 1), 22)


def icon_lights_on():
    rim = (1.0, 0.78, 0.2, 1)
    glow = (circle(64, 64, 56), (0.32, 0.27, 0.08, 0.9))
    return (128, 128), round_backing(rim) + [glow] + headlight_symbol((1.0, 0.93, 0.5, 1), 30)


def icon_pause():
    rim = (0.42, 0.46, 0.55, 1)
    bars = [(round_rect(x, 64, 7, 22, 3), (1, 1, 1, 1)) for x in (50, 78)]
    return (128, 128), round_backing(rim) + bars


def icon_reset():
    """Put the vehicle back on the road: a round arrow."""
    rim = (0.42, 0.46, 0.55, 1)
    white = (1, 1, 1, 1)
    half = math.radians(40)
    mid = 26
    ex, ey = 64 + mid * math.sin(half), 64 + mid * math.cos(half)  # the arrow's end of the arc
    dx, dy = -math.cos(half), math.sin(half)                        # on along the arc, into the gap
    px, py = -dy, dx
    head = polygon([(ex + dx * 12, ey + dy * 12), (ex + px * 12, ey + py * 12), (ex - px * 12, ey - py * 12)])
    return (128, 128), round_backing(rim) + [(arc(64, 64, 30, 8, 80), white), (head, white)]


GAUGE_GAP = 90  # degrees open at the bottom: the dial sweeps 270


def gauge_face():
    """The speedometer's dial: a dark disc, the unlit track of the arc and tick marks every 10 %."""
    c, r = 128, 126
    layers = [(circle(c, c, r), (0.05, 0.07, 0.12, 0.86)), (circle(c, c, r - 3), (0.09, 0.12, 0.2, 0.9)),
              (arc(c, c, 118, 16, GAUGE_GAP), (0.22, 0.26, 0.34, 1))]
    for k in range(11):
        a = math.radians(GAUGE_GAP / 2 + (360 - GAUGE_GAP) * k / 10)
        dx, dy = -math.sin(a), math.cos(a)  # clockwise from the bottom, y down
        r0, r1 = (86, 97) if k % 5 else (79, 97)
        layers.append((capsule(c + dx * r0, c + dy * r0, c + dx * r1, c + dy * r1, 2.2 if k % 5 else 3),
                       (0.85, 0.88, 0.95, 1)))
    return (256, 256), layers


def gauge_arc():
    """The lit arc, white: tinted and filled from the bottom, clockwise, by the speed."""
    return (256, 256), [(arc(128, 128, 118, 16, GAUGE_GAP), grey(1.0))]


def disc():
    return (128, 128), [(circle(64, 64, 63), grey(1.0))]


def full_ring():
    return (128, 128), [(ring(64, 64, 60, 12), grey(1.0))]


def star():
    """A five-pointed star, white (tinted gold or grey)."""
    pts = []
    for k in range(10):
        r = 60 if k % 2 == 0 else 25
        a = math.radians(-90 + 36 * k)
        pts.append((64 + r * math.cos(a), 68 + r * math.sin(a)))
    return (128, 128), [(polygon(pts), grey(1.0))]


SPRITES = {
    "ui_frame_button": frame_button,
    "ui_frame_panel": frame_panel,
    "ui_frame_field": frame_field,
    "ui_frame_flat": frame_flat,
    "ui_frame_outline": frame_outline,
    "ui_icon_lights_off": icon_lights_off,
    "ui_icon_lights_on": icon_lights_on,
    "ui_icon_pause": icon_pause,
    "ui_icon_reset": icon_reset,
    "ui_gauge_face": gauge_face,
    "ui_gauge_arc": gauge_arc,
    "ui_disc": disc,
    "ui_ring": full_ring,
    "ui_star": star,
}


def main(argv):
    out = Output("python3 tools/make_ui_sprites.py", "--check" in argv)
    for name, draw in SPRITES.items():
        size, layers = draw()
        path = out.write(os.path.join(OUT, name + ".png"), png_bytes(size, paint(size, layers)))
        if not out.check:
            print("wrote", os.path.relpath(path, ROOT))
    return out.result()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
