#!/usr/bin/env python3
"""Paints the town's textures: asphalt with its lane and edge lines, the
junctions with their zebra crossings, kerbs, pavements, grass, the compound
yards, concrete and brick facades with a grid of windows (the alpha channel
marks the windows lit at night), flat roofs, the prison wall and the razor
wire along its top, the gate leaves, the red and white barrier stripes and
the clouds of the sky. Every texture is a power of two, at most 512 pixels a
side, and repeats seamlessly; the game makes its mipmaps when it loads them.
Everything is drawn from fixed seeds, so a run paints the same pixels.

    /usr/bin/python3 tools/make_textures.py          # writes the textures and their materials
    /usr/bin/python3 tools/make_textures.py --check  # fails when a committed one is out of date

Needs python3-numpy and python3-pil. It also writes the materials that wear
them (assets/resources/materials/, the MATERIALS table below), which give
each texture's size in metres of the world ("_TileWidth" across a face,
"_TileHeight" up it) and whether its alpha marks where the glow shows
("_GlowMask": the lit windows).
"""

import io
import json
import os
import sys

import numpy as np
from PIL import Image

from generated import Output

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "resources", "textures")


# ---- building blocks -------------------------------------------------------------------

def noise(rng, h, w, cells):
    """Smooth value noise in 0..1 that wraps at the edges, `cells` lattice cells across the width."""
    cy = max(1, round(cells * h / w))
    cx = max(1, cells)
    grid = rng.random((cy, cx))
    ys = np.arange(h) * cy / h
    xs = np.arange(w) * cx / w
    y0 = np.floor(ys).astype(int)
    x0 = np.floor(xs).astype(int)
    fy = ys - y0
    fx = xs - x0
    fy = fy * fy * (3 - 2 * fy)
    fx = fx * fx * (3 - 2 * fx)
    y1 = (y0 + 1) % cy
    x1 = (x0 + 1) % cx
    a = grid[np.ix_(y0, x0)]
    b = grid[np.ix_(y0, x1)]
    c = grid[np.ix_(y1, x0)]
    d = grid[np.ix_(y1, x1)]
    top = a + (b - a) * fx[None, :]
    bottom = c + (d - c) * fx[None, :]
    return top + (bottom - top) * fy[:, None]


def fbm(rng, h, w, cells, octaves=4):
    total = np.zeros((h, w))
    amp, norm = 1.0, 0.0
    for k in range(octaves):
        total += amp * noise(rng, h, w, cells * 2 ** k)
        norm += amp
        amp *= 0.5
    return total / norm


def grain(rng, h, w):
    """Per-pixel speckle, -1..1."""
    return rng.random((h, w)) * 2 - 1


def rgb(shade, colour):
    """A colour image from a 0..1 (or a little outside) shade field and a base colour."""
    c = np.asarray(colour, dtype=float).reshape(1, 1, 3)
    return np.clip(shade[..., None] * c, 0, 1)


def fill(img, x0, y0, x1, y1, colour, alpha=1.0):
    """Paints colour over img[y0:y1, x0:x1] (pixel bounds; rows top to bottom)."""
    c = np.asarray(colour, dtype=float)
    img[y0:y1, x0:x1] = img[y0:y1, x0:x1] * (1 - alpha) + c * alpha


def paint(img, mask, colour, alpha=1.0):
    c = np.asarray(colour, dtype=float)
    a = np.clip(mask, 0, 1)[..., None] * alpha
    img[:] = img * (1 - a) + c * a


def to_image(img, alpha=None):
    rgb8 = np.round(np.clip(img, 0, 1) * 255).astype(np.uint8)
    if alpha is None:
        alpha = np.ones(img.shape[:2])
    a8 = np.round(np.clip(alpha, 0, 1) * 255).astype(np.uint8)
    return np.dstack([rgb8, a8])


# ---- ground ------------------------------------------------------------------------------

def asphalt_base(rng, h, w, tone=0.24):
    """Dark asphalt with fine grain and faint patches."""
    patches = fbm(rng, h, w, 4, 4)
    g = grain(rng, h, w)
    shade = 1.0 + 0.22 * (patches - 0.5) + 0.09 * g
    img = rgb(shade, (tone, tone, tone * 1.06))
    # A few lighter stones in the mix.
    stones = rng.random((h, w)) > 0.985
    img[stones] = np.clip(img[stones] * 1.6, 0, 1)
    return img


def road(rng):
    """One 16 x 16 m piece of a four-lane road (u across, v along): solid edge
    lines, a dashed centre line and dashed lane lines, worn tyre tracks."""
    s = 512
    px = s / 16.0  # pixels per metre
    img = asphalt_base(rng, s, s)
    xs = (np.arange(s) + 0.5) / px - 8.0  # metres from the middle, across
    # Tyre tracks: a little darker and smoother in each lane.
    wear = np.zeros(s)
    for lane in (-6, -2, 2, 6):
        for off in (-0.9, 0.9):
            wear += np.exp(-((xs - lane - off) / 0.35) ** 2)
    img *= (1 - 0.12 * wear)[None, :, None]
    # Grime near the kerbs.
    img *= (1 - 0.18 * np.clip(1 - (8 - np.abs(xs)) / 0.8, 0, 1))[None, :, None]
    paint_white = (0.92, 0.92, 0.88)
    wornness = 0.75 + 0.25 * fbm(rng, s, s, 16, 2)

    def line(centre, width, dashes=None):
        x0 = int(round((centre - width / 2 + 8) * px))
        x1 = int(round((centre + width / 2 + 8) * px))
        mask = np.zeros((s, s))
        if dashes is None:
            mask[:, x0:x1] = 1
        else:
            on, period = dashes
            for start in np.arange(0, 16, period):
                y0, y1 = int(round(start * px)), int(round((start + on) * px))
                mask[y0:y1, x0:x1] = 1
        paint(img, mask * wornness, paint_white)

    line(-7.35, 0.2)
    line(7.35, 0.2)
    line(0, 0.2, (4, 8))
    line(-3.7, 0.15, (3, 8))
    line(3.7, 0.15, (3, 8))
    return to_image(img)


def junction(rng):
    """A 16 x 16 m crossing: plain asphalt with a zebra crossing along each side."""
    s = 512
    px = s / 16.0
    img = asphalt_base(rng, s, s)
    wornness = 0.7 + 0.3 * fbm(rng, s, s, 16, 2)
    mask = np.zeros((s, s))
    band0, band1 = int(0.5 * px), int(3.0 * px)  # the crossing runs 0.5..3 m in from each side
    for k in range(6):
        a = int(round((3.4 + k * 1.75) * px))
        b = int(round((3.4 + k * 1.75 + 0.9) * px))
        mask[band0:band1, a:b] = 1            # near side
        mask[s - band1:s - band0, a:b] = 1    # far side
        mask[a:b, band0:band1] = 1            # left
        mask[a:b, s - band1:s - band0] = 1    # right
    paint(img, mask * wornness, (0.92, 0.92, 0.88))
    return to_image(img)


def asphalt(rng):
    """Plain asphalt, 8 x 8 m: the compounds' drives."""
    return to_image(asphalt_base(rng, 256, 256, 0.26))


def kerb(rng):
    """Kerb stones, 1 x 1 m: pale granite with a joint at the tile's edges."""
    s = 128
    shade = 1 + 0.1 * (fbm(rng, s, s, 4, 3) - 0.5) + 0.08 * grain(rng, s, s)
    img = rgb(shade, (0.72, 0.72, 0.7))
    fill(img, 0, 0, 3, s, (0.3, 0.3, 0.3))
    fill(img, 0, 0, s, 3, (0.3, 0.3, 0.3))
    return to_image(img)


def pavement(rng):
    """Paving slabs, 2 x 2 m (four 1 m slabs), each a little different."""
    s = 256
    base = 1 + 0.08 * (fbm(rng, s, s, 8, 3) - 0.5) + 0.07 * grain(rng, s, s)
    img = rgb(base, (0.64, 0.62, 0.58))
    half = s // 2
    for j in range(2):
        for i in range(2):
            t = 0.92 + 0.16 * rng.random()
            img[j * half:(j + 1) * half, i * half:(i + 1) * half] *= t
    for k in (0, half):
        fill(img, k, 0, k + 2, s, (0.32, 0.31, 0.3))
        fill(img, 0, k, s, k + 2, (0.32, 0.31, 0.3))
    return to_image(img)


def grass(rng):
    """Grass, 8 x 8 m: patches of lighter and darker green, blades as speckle."""
    s = 256
    big = fbm(rng, s, s, 3, 3)
    mid = fbm(rng, s, s, 12, 3)
    g = grain(rng, s, s)
    img = np.zeros((s, s, 3))
    dark = np.array([0.2, 0.38, 0.14])
    light = np.array([0.42, 0.6, 0.24])
    t = np.clip(0.25 + 0.7 * big + 0.3 * (mid - 0.5), 0, 1)[..., None]
    img[:] = dark * (1 - t) + light * t
    img *= (1 + 0.18 * g)[..., None]
    # A few dry, yellowish spots.
    dry = np.clip((fbm(rng, s, s, 6, 2) - 0.62) * 5, 0, 1)
    paint(img, dry, (0.55, 0.55, 0.3), 0.5)
    return to_image(img)


def concrete(rng):
    """A yard of concrete slabs, 4 x 4 m: seams, stains and grain."""
    s = 256
    shade = 1 + 0.16 * (fbm(rng, s, s, 4, 4) - 0.5) + 0.06 * grain(rng, s, s)
    img = rgb(shade, (0.6, 0.59, 0.56))
    stains = np.clip((fbm(rng, s, s, 5, 3) - 0.6) * 4, 0, 1)
    paint(img, stains, (0.38, 0.37, 0.35), 0.35)
    half = s // 2
    for k in (0, half):
        fill(img, k, 0, k + 2, s, (0.36, 0.36, 0.34))
        fill(img, 0, k, s, k + 2, (0.36, 0.36, 0.34))
    return to_image(img)


# ---- buildings ---------------------------------------------------------------------------

FACADE_BAYS, FACADE_STOREYS = 4, 4   # a facade texture covers 12 m across and 16 m up
BAY_M, STOREY_M = 3.0, 4.0


def facade(rng, wall, frame, lit_share, brick=False):
    """Four storeys of four windows, the ground at the bottom row. The alpha
    channel is 1 where a window is lit at night and 0 elsewhere."""
    h = w = 512
    pxu = w / (FACADE_BAYS * BAY_M)    # pixels per metre across
    pxv = h / (FACADE_STOREYS * STOREY_M)  # and up
    shade = 1 + 0.1 * (fbm(rng, h, w, 6, 4) - 0.5) + 0.05 * grain(rng, h, w)
    img = rgb(shade, wall)
    if brick:
        # Courses of bricks 0.25 x 0.075 m with mortar, every other course shifted.
        bh = 0.075 * pxv
        bw = 0.25 * pxu
        ys = np.arange(h)[:, None]
        xs = np.arange(w)[None, :]
        course = np.floor(ys / bh)
        shifted = xs + (course % 2) * bw / 2
        mortar = ((ys % bh) < 1.2) | ((shifted % bw) < 1.2)
        tint = rng.random((int(h / bh) + 2, int(w / bw) + 2))
        ci = np.clip(course.astype(int), 0, tint.shape[0] - 1)
        bi = np.clip(np.floor(shifted / bw).astype(int) % (tint.shape[1] - 1), 0, tint.shape[1] - 1)
        img *= (0.86 + 0.26 * tint[ci, bi])[..., None]
        paint(img, mortar.astype(float), (0.7, 0.68, 0.64), 0.8)
    # Streaks of dirt running down under each window.
    streak = fbm(rng, h, w, 24, 2)
    alpha = np.zeros((h, w))
    for storey in range(FACADE_STOREYS):
        # Rows run top to bottom; storey 0 is the bottom one.
        base_y = h - (storey + 1) * STOREY_M * pxv
        # A floor band between storeys.
        fy = int(round(base_y))
        fill(img, 0, max(fy, 0), w, max(fy, 0) + int(0.25 * pxv), np.asarray(wall) * 0.82)
        for bay in range(FACADE_BAYS):
            x0 = int(round((bay * BAY_M + 0.6) * pxu))
            x1 = int(round((bay * BAY_M + 2.4) * pxu))
            y0 = int(round(base_y + (STOREY_M - 2.8) * pxv))  # top of the window, 2.8 m up
            y1 = int(round(base_y + (STOREY_M - 1.0) * pxv))  # bottom, 1 m up
            # Frame, glass with a sky reflection, a mullion and a sill.
            fill(img, x0 - 4, y0 - 4, x1 + 4, y1 + 4, frame)
            lit = rng.random() < lit_share
            glass = np.linspace(0.0, 1.0, y1 - y0)[:, None]
            tone = rng.random()
            if tone < 0.25:   # curtains drawn
                top, bottom = np.array([0.5, 0.46, 0.38]), np.array([0.42, 0.38, 0.3])
            else:
                top, bottom = np.array([0.36, 0.44, 0.52]), np.array([0.1, 0.13, 0.17])
            pane = top * (1 - glass[..., None]) + bottom * glass[..., None]
            pane = np.broadcast_to(pane, (y1 - y0, x1 - x0, 3)).copy()
            # A diagonal glint.
            yy, xx = np.mgrid[0:y1 - y0, 0:x1 - x0]
            glint = np.exp(-(((xx - yy * 0.8) - (x1 - x0) * 0.3) / 6.0) ** 2)
            pane += 0.12 * glint[..., None]
            img[y0:y1, x0:x1] = pane
            mid = (x0 + x1) // 2
            fill(img, mid - 2, y0, mid + 2, y1, frame)
            fill(img, x0 - 7, y1 + 4, x1 + 7, y1 + 10, np.asarray(frame) * 0.9)
            # Dirt under the sill.
            dy1 = min(h, y1 + 10 + int(1.2 * pxv))
            fade = np.linspace(1, 0, dy1 - (y1 + 10))[:, None] * streak[y1 + 10:dy1, x0:x1]
            img[y1 + 10:dy1, x0:x1] *= (1 - 0.12 * fade)[..., None]
            if lit:
                alpha[y0:y1, x0:x1] = 1.0
                alpha[y0:y1, mid - 2:mid + 2] = 0.0
    return to_image(img, alpha)


def facade_concrete(rng):
    return facade(rng, (0.74, 0.72, 0.68), (0.88, 0.88, 0.86), 0.4)


def facade_brick(rng):
    return facade(rng, (0.6, 0.32, 0.24), (0.9, 0.88, 0.84), 0.35, brick=True)


def roof(rng):
    """A flat roof, 8 x 8 m: grey gravel on a membrane with seams, a vent."""
    s = 256
    shade = 1 + 0.2 * (fbm(rng, s, s, 6, 3) - 0.5) + 0.18 * grain(rng, s, s)
    img = rgb(shade, (0.42, 0.42, 0.44))
    for k in range(0, s, 64):
        fill(img, k, 0, k + 2, s, (0.3, 0.3, 0.32))
    fill(img, 150, 80, 190, 120, (0.55, 0.56, 0.58))
    fill(img, 154, 84, 186, 116, (0.3, 0.3, 0.32))
    return to_image(img)


# ---- the prisons -------------------------------------------------------------------------

def prison_wall(rng):
    """8 m of a 5 m prison wall (u along, v up): concrete panels with joints,
    a coping at the top, rust streaks, a dark plinth and a painted band."""
    h, w = 256, 512
    pxu, pxv = w / 8.0, h / 5.0
    shade = 1 + 0.14 * (fbm(rng, h, w, 6, 4) - 0.5) + 0.06 * grain(rng, h, w)
    img = rgb(shade, (0.66, 0.64, 0.6))
    streaks = noise(rng, h, w, 48) * np.linspace(1, 0.2, h)[:, None]
    img *= (1 - 0.18 * streaks)[..., None]
    for x in (0, w // 2):
        fill(img, x, 0, x + 3, h, (0.36, 0.35, 0.33))
    fill(img, 0, 0, w, int(0.25 * pxv), (0.52, 0.51, 0.49))       # coping
    fill(img, 0, int(0.25 * pxv), w, int(0.25 * pxv) + 2, (0.3, 0.3, 0.3))
    fill(img, 0, h - int(0.5 * pxv), w, h, (0.34, 0.33, 0.31))     # plinth
    # A painted warning band a metre up.
    y0 = h - int(1.4 * pxv)
    fill(img, 0, y0, w, y0 + int(0.25 * pxv), (0.2, 0.3, 0.55), 0.85)
    return to_image(img)


def razor_wire(rng):
    """Razor wire coils for the top of a wall, 2 m along, 1 m up; clear between the wire."""
    h, w = 128, 256
    alpha = np.zeros((h, w))
    ys, xs = np.mgrid[0:h, 0:w]
    # Posts and three straight strands.
    for x in (0, w // 2):
        alpha[:, x:x + 4] = 1
    for y in (int(h * 0.35), int(h * 0.6), int(h * 0.85)):
        alpha[y:y + 2, :] = 1
    # Loops of coil: ellipses seen from the side, one every 0.25 m.
    cy, ry = h * 0.45, h * 0.38
    for k in range(8):
        cx = (k + 0.5) * w / 8
        rx = w / 8 * 0.75
        for dx in (-w, 0, w):
            d = np.sqrt(((xs - cx - dx) / rx) ** 2 + ((ys - cy) / ry) ** 2)
            alpha = np.maximum(alpha, np.clip(1 - np.abs(d - 1) * 18, 0, 1))
    # Barbs: small ticks along the coils.
    barbs = (rng.random((h, w)) > 0.97) & (alpha > 0.5)
    for dy, dx in ((-1, 0), (1, 0), (0, -1), (0, 1)):
        alpha[np.roll(np.roll(barbs, dy, 0), dx, 1)] = 1
    img = np.zeros((h, w, 3))
    img[:] = (0.72, 0.74, 0.76)
    img *= (0.8 + 0.2 * rng.random((h, w)))[..., None]
    return to_image(img, alpha)


def gate_leaf(rng):
    """One leaf of a compound gate, 8 m wide and 4 m high, seen once per face:
    a steel frame, a mesh of bars, a kick plate with warning stripes."""
    h, w = 256, 512
    pxu, pxv = w / 8.0, h / 4.0
    shade = 1 + 0.1 * (fbm(rng, h, w, 8, 3) - 0.5) + 0.05 * grain(rng, h, w)
    img = rgb(shade, (0.2, 0.3, 0.28))          # dark green infill
    ys, xs = np.mgrid[0:h, 0:w]
    # A steel mesh: bars every 0.2 m, rails every 1 m.
    bars = (xs % int(0.2 * pxu)) < 4
    rails = (ys % int(1.0 * pxv)) < 6
    paint(img, (bars | rails).astype(float), (0.42, 0.46, 0.48))
    frame = 10
    for (x0, y0, x1, y1) in ((0, 0, w, frame), (0, h - frame, w, h), (0, 0, frame, h), (w - frame, 0, w, h)):
        fill(img, x0, y0, x1, y1, (0.5, 0.52, 0.54))
    # Kick plate with yellow and black stripes.
    k0 = h - int(0.6 * pxv)
    plate = ((xs + ys) // 24) % 2 == 0
    stripes = np.where(plate[..., None], np.array([0.9, 0.72, 0.1]), np.array([0.08, 0.08, 0.08]))
    img[k0:h - frame] = stripes[k0:h - frame]
    # Rust and grime towards the bottom.
    rust = np.clip((fbm(rng, h, w, 10, 3) - 0.55) * 3, 0, 1) * np.linspace(0.2, 1, h)[:, None]
    paint(img, rust, (0.45, 0.25, 0.12), 0.4)
    return to_image(img)


def barrier_stripes(rng):
    """Red and white stripes, one of each per metre, with a soft sheen along the middle."""
    h, w = 64, 128
    xs = np.arange(w)[None, :]
    red = (xs // (w // 2)) % 2 == 0
    img = np.where(red[..., None], np.array([0.85, 0.08, 0.06]), np.array([0.95, 0.95, 0.93]))
    img = np.broadcast_to(img, (h, w, 3)).copy()
    sheen = 1 + 0.08 * np.cos(np.linspace(-np.pi, np.pi, h))[:, None]
    img *= sheen[..., None]
    img *= (1 + 0.04 * grain(rng, h, w))[..., None]
    return to_image(img)


# ---- the sky -----------------------------------------------------------------------------

def clouds(rng):
    """Cloud cover over the town, seen from below and repeated across the sky:
    white where the rgb says how bright, the alpha how thick (0: clear sky)."""
    s = 512
    d = fbm(rng, s, s, 4, 6)
    d = np.clip((d - 0.42) * 2.4, 0, 1)
    d = d * d * (3 - 2 * d)
    lit = 0.78 + 0.22 * np.clip(1 - fbm(rng, s, s, 8, 3) * d, 0, 1)
    img = np.dstack([lit, lit, lit * 1.02])
    return to_image(img, d)


# name: (painter, seed)
TEXTURES = {
    "road": (road, 101),
    "junction": (junction, 102),
    "asphalt": (asphalt, 103),
    "kerb": (kerb, 104),
    "pavement": (pavement, 105),
    "grass": (grass, 106),
    "concrete": (concrete, 107),
    "facadeConcrete": (facade_concrete, 108),
    "facadeBrick": (facade_brick, 109),
    "roof": (roof, 110),
    "prisonWall": (prison_wall, 111),
    "razorWire": (razor_wire, 112),
    "gateLeaf": (gate_leaf, 113),
    "barrierStripes": (barrier_stripes, 114),
    "skyClouds": (clouds, 115),
}


# The materials that wear them: material name -> (texture, metres one repeat
# covers across, metres up (None: as across), glow through the alpha). A
# tile size of None spans each face once.
MATERIALS = {
    "roadMat": ("road", 16, None, False),
    "junctionMat": ("junction", 16, None, False),
    "asphaltMat": ("asphalt", 8, None, False),
    "kerbMat": ("kerb", 1, None, False),
    "pavementMat": ("pavement", 2, None, False),
    "grassMat": ("grass", 8, None, False),
    "yardConcreteMat": ("concrete", 4, None, False),
    "facadeConcreteMat": ("facadeConcrete", FACADE_BAYS * BAY_M, FACADE_STOREYS * STOREY_M, True),
    "facadeBrickMat": ("facadeBrick", FACADE_BAYS * BAY_M, FACADE_STOREYS * STOREY_M, True),
    "roofMat": ("roof", 8, None, False),
    "prisonWallMat": ("prisonWall", 8, 5, False),
    "razorWireMat": ("razorWire", 2, 1, False),
    "gateLeafMat": ("gateLeaf", None, None, False),
    "barrierStripesMat": ("barrierStripes", 1, 1, False),
}
MATERIAL_DIR = os.path.join(ROOT, "assets", "resources", "materials")


def material_text(name):
    tex, width, height, glow = MATERIALS[name]
    floats = {}
    if width:
        floats["_TileWidth"] = width
        if height:
            floats["_TileHeight"] = height
    if glow:
        floats["_GlowMask"] = 1
    doc = {"textures": {"_MainTex": tex}}
    if floats:
        doc = {"floats": floats, **doc}
    return json.dumps(doc) + "\n"


def render(name):
    painter, seed = TEXTURES[name]
    px = painter(np.random.default_rng(seed))
    h, w = px.shape[:2]
    assert h <= 512 and w <= 512 and h & (h - 1) == 0 and w & (w - 1) == 0, name
    return px


def main(argv):
    out = Output("/usr/bin/python3 tools/make_textures.py", "--check" in argv)
    for name in TEXTURES:
        px = render(name)

        def same_pixels(path, px=px):
            # Compared decoded: another zlib may pack the same pixels into other bytes.
            try:
                with Image.open(path) as im:
                    committed = np.asarray(im.convert("RGBA"))
            except OSError:
                return False
            return committed.shape == px.shape and np.array_equal(committed, px)

        buf = io.BytesIO()
        Image.fromarray(px, "RGBA").save(buf, format="PNG", optimize=True)
        path = out.write(os.path.join(OUT, name + ".png"), buf.getvalue(), same=same_pixels)
        if not out.check:
            print("wrote", os.path.relpath(path, ROOT))
    for name in MATERIALS:
        path = out.write(os.path.join(MATERIAL_DIR, name + ".json"), material_text(name))
        if not out.check:
            print("wrote", os.path.relpath(path, ROOT))
    return out.result()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
