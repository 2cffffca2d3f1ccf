#!/usr/bin/env python3
"""Draws the game's application icon: a white prison bus with a red and blue
light bar on a night-blue tile, driving along a road. Writes the scalable
SVG and 48, 128 and 256 pixel PNGs (drawn from the same shapes, 4x
supersampled) into packaging/icons/. Needs python3-pil.

    tools/make_icons.py [OUTPUT_DIR]
"""

import io
import os
import sys

from PIL import Image, ImageDraw

from generated import Output

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NAME = "convoy"
SIZES = [48, 128, 256]
CANVAS = 256  # the shapes are laid out on a 256-unit square

# (kind, colour, geometry): "round" x0 y0 x1 y1 radius, "rect" x0 y0 x1 y1,
# "circle" cx cy r, "poly" x0 y0 x1 y1 ... Later shapes cover earlier ones.
SHAPES = [
    ("round", "#1b2a4e", (8, 8, 248, 248, 48)),        # tile
    ("round", "#2c3f6e", (8, 8, 248, 120, 48)),        # lighter sky
    ("rect", "#2c3f6e", (8, 72, 248, 120)),
    ("round", "#3a3f4a", (20, 176, 236, 226, 12)),     # road
    ("rect", "#e8d36a", (40, 198, 72, 204)),           # lane marks
    ("rect", "#e8d36a", (112, 198, 144, 204)),
    ("rect", "#e8d36a", (184, 198, 216, 204)),
    ("rect", "#5a5f6a", (104, 82, 156, 92)),           # light bar base
    ("round", "#e0312b", (100, 70, 130, 90, 5)),       # red light
    ("round", "#2f6df0", (130, 70, 160, 90, 5)),       # blue light
    ("round", "#f4f4f0", (32, 88, 222, 186, 16)),      # bus body
    ("rect", "#2a5bd7", (32, 150, 222, 164)),          # stripe
    ("round", "#24344f", (46, 102, 76, 136, 4)),       # windows
    ("round", "#24344f", (84, 102, 114, 136, 4)),
    ("round", "#24344f", (122, 102, 152, 136, 4)),
    ("poly", "#24344f", (164, 102, 202, 102, 214, 122, 214, 140, 164, 140)),  # windscreen
    ("round", "#ffe27a", (208, 166, 222, 178, 3)),     # headlight
    ("round", "#ff5a4a", (32, 166, 40, 178, 2)),       # tail light
    ("circle", "#15161a", (78, 186, 22)),              # wheels
    ("circle", "#b8bcc4", (78, 186, 9)),
    ("circle", "#15161a", (176, 186, 22)),
    ("circle", "#b8bcc4", (176, 186, 9)),
]


def svg():
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           f'<svg xmlns="http://www.w3.org/2000/svg" width="{CANVAS}" height="{CANVAS}" '
           f'viewBox="0 0 {CANVAS} {CANVAS}">']
    for kind, colour, g in SHAPES:
        if kind == "round":
            x0, y0, x1, y1, r = g
            out.append(f'  <rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" '
                       f'rx="{r}" fill="{colour}"/>')
        elif kind == "rect":
            x0, y0, x1, y1 = g
            out.append(f'  <rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" fill="{colour}"/>')
        elif kind == "circle":
            cx, cy, r = g
            out.append(f'  <circle cx="{cx}" cy="{cy}" r="{r}" fill="{colour}"/>')
        else:
            points = " ".join(f"{g[i]},{g[i + 1]}" for i in range(0, len(g), 2))
            out.append(f'  <polygon points="{points}" fill="{colour}"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def png(size):
    scale = size * 4 / CANVAS
    image = Image.new("RGBA", (size * 4, size * 4), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)

    def s(v):
        return v * scale

    for kind, colour, g in SHAPES:
        if kind == "round":
            x0, y0, x1, y1, r = g
            draw.rounded_rectangle((s(x0), s(y0), s(x1) - 1, s(y1) - 1), radius=s(r), fill=colour)
        elif kind == "rect":
            x0, y0, x1, y1 = g
            draw.rectangle((s(x0), s(y0), s(x1) - 1, s(y1) - 1), fill=colour)
        elif kind == "circle":
            cx, cy, r = g
            draw.ellipse((s(cx - r), s(cy - r), s(cx + r) - 1, s(cy + r) - 1), fill=colour)
        else:
            draw.polygon([s(v) for v in g], fill=colour)
    return image.resize((size, size), Image.LANCZOS)


def main():
    # --check compares with the committed icons instead of writing them.
    args = [a for a in sys.argv[1:] if a != "--check"]
    out_dir = args[0] if args else os.path.join(ROOT, "packaging", "icons")
    out = Output("/usr/bin/python3 tools/make_icons.py")
    out.write(os.path.join(out_dir, f"{NAME}.svg"), svg())
    for size in SIZES:
        buf = io.BytesIO()
        png(size).save(buf, format="PNG", optimize=True)
        out.write(os.path.join(out_dir, f"{NAME}-{size}.png"), buf.getvalue())
    if not out.check:
        print(f"icons written to {out_dir}")
    return out.result()


if __name__ == "__main__":
    sys.exit(main())
