"""Textures painted with numpy for the town, props and trees, and the materials that wear them.

Arrays are painted top row first, (H, W, C) floats in 0..1; `save_image` writes them as PNG
files that the exporter embeds byte for byte. All
randomness comes from a seeded numpy generator, so a rebuild paints the same pixels.
"""

import os
import struct
import tempfile
import zlib

import bpy
import numpy as np

from . import common as C

_TMP = tempfile.mkdtemp(prefix="town_tex_")


def rng(seed):
    return np.random.default_rng(seed)


def noise(r, h, w, scale=8, amount=1.0):
    """Smooth value noise: random values on a coarse grid, interpolated."""
    gh, gw = max(2, h // scale + 2), max(2, w // scale + 2)
    g = r.random((gh, gw))
    ys = np.linspace(0, gh - 1.001, h)
    xs = np.linspace(0, gw - 1.001, w)
    y0, x0 = ys.astype(int), xs.astype(int)
    fy, fx = (ys - y0)[:, None], (xs - x0)[None, :]
    a = g[y0][:, x0]
    b = g[y0][:, x0 + 1]
    c = g[y0 + 1][:, x0]
    d = g[y0 + 1][:, x0 + 1]
    v = a * (1 - fx) * (1 - fy) + b * fx * (1 - fy) + c * (1 - fx) * fy + d * fx * fy
    return (v - 0.5) * amount


def fill(img, x0, y0, x1, y1, colour):
    """Fills the pixel rectangle [x0, x1) x [y0, y1) (rows from the top)."""
    h, w = img.shape[:2]
    x0, x1 = max(0, int(round(x0))), min(w, int(round(x1)))
    y0, y1 = max(0, int(round(y0))), min(h, int(round(y1)))
    if x1 > x0 and y1 > y0:
        img[y0:y1, x0:x1] = colour


def vgrad(h, top, bottom):
    t = np.linspace(0, 1, h)[:, None]
    return np.array(top)[None, :] * (1 - t) + np.array(bottom)[None, :] * t


def _png_bytes(arr):
    """PNG bytes of an (H, W, C) uint8 array (C 3 or 4), every row filtered the way that
    leaves it smallest (none, sub, up, average, paeth) and deflated at level 9."""
    h, w, ch = arr.shape
    raw = arr.astype(np.int16)
    left = np.zeros_like(raw)
    left[:, 1:] = raw[:, :-1]
    up = np.zeros_like(raw)
    up[1:] = raw[:-1]
    ul = np.zeros_like(raw)
    ul[1:, 1:] = raw[:-1, :-1]
    p = left + up - ul
    pa, pb, pc = np.abs(p - left), np.abs(p - up), np.abs(p - ul)
    paeth = np.where((pa <= pb) & (pa <= pc), left, np.where(pb <= pc, up, ul))
    cands = [raw, raw - left, raw - up, raw - (left + up) // 2, raw - paeth]
    cands = [(c % 256).astype(np.uint8).reshape(h, w * ch) for c in cands]
    cost = np.stack([np.abs(c.astype(np.int8).astype(np.int32)).sum(axis=1) for c in cands])
    best = cost.argmin(axis=0)
    rows = np.empty((h, w * ch + 1), np.uint8)
    rows[:, 0] = best
    for k, c in enumerate(cands):
        sel = best == k
        rows[sel, 1:] = c[sel]
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6 if ch == 4 else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(rows.tobytes(), 9)) +
            chunk(b"IEND", b""))


def save_image(name, arr, colour=True, levels=48):
    """Writes `arr` (H, W, 3 or 4 floats, top row first) as a small PNG (each channel kept to
    `levels` steps, which the eye does not see in a texture but the compressor does) and loads
    it back packed, so the .glb holds that file's own bytes."""
    arr = np.clip(arr, 0, 1)
    q = np.round(arr * (levels - 1)) / (levels - 1)
    data = _png_bytes(np.round(q * 255).astype(np.uint8))
    path = os.path.join(_TMP, name + ".png")
    with open(path, "wb") as f:
        f.write(data)
    out = bpy.data.images.load(path)
    out.name = name
    if not colour:
        out.colorspace_settings.name = "Non-Color"
    out.pack()
    return out


def normal_from_height(hgt, strength=2.0):
    """A tangent-space normal map (OpenGL convention, +Y up) from a height field painted top row first."""
    up = hgt[::-1]
    gy, gx = np.gradient(up)
    n = np.stack([-gx * strength, -gy * strength, np.ones_like(up)], axis=2)
    n /= np.linalg.norm(n, axis=2, keepdims=True)
    return (n * 0.5 + 0.5)[::-1]


def textured(name, base=None, normal=None, emissive=None, color=(1, 1, 1), roughness=0.8, metallic=0.0,
             mask=False, emission=None, double_sided=False):
    """A glTF material with image slots: base colour (alpha as a cut-out when `mask`), a normal
    map and an emissive image (name it "..._Night" to glow only at night)."""
    m = C.material(name, color, roughness=roughness, metallic=metallic, emission=emission)
    nt = m.node_tree
    bsdf = nt.nodes["Principled BSDF"]
    uv = nt.nodes.new("ShaderNodeUVMap")
    uv.uv_map = C.MAIN_UV

    def tex(img):
        t = nt.nodes.new("ShaderNodeTexImage")
        t.image = img
        nt.links.new(uv.outputs["UV"], t.inputs["Vector"])
        return t

    if base is not None:
        t = tex(base)
        if tuple(color) != (1, 1, 1):
            mix = nt.nodes.new("ShaderNodeMixRGB")
            mix.blend_type = "MULTIPLY"
            mix.inputs["Fac"].default_value = 1.0
            mix.inputs["Color2"].default_value = (color[0], color[1], color[2], 1)
            nt.links.new(t.outputs["Color"], mix.inputs["Color1"])
            nt.links.new(mix.outputs["Color"], bsdf.inputs["Base Color"])
        else:
            nt.links.new(t.outputs["Color"], bsdf.inputs["Base Color"])
        if mask:
            nt.links.new(t.outputs["Alpha"], bsdf.inputs["Alpha"])
            m.blend_method = "CLIP"
            m.alpha_threshold = 0.5
    if normal is not None:
        t = tex(normal)
        nm = nt.nodes.new("ShaderNodeNormalMap")
        nt.links.new(t.outputs["Color"], nm.inputs["Color"])
        nt.links.new(nm.outputs["Normal"], bsdf.inputs["Normal"])
    if emissive is not None:
        t = tex(emissive)
        nt.links.new(t.outputs["Color"], bsdf.inputs["Emission"])
        bsdf.inputs["Emission Strength"].default_value = 1.0
    m.use_backface_culling = not double_sided
    return m


# ---- facades -------------------------------------------------------------------------------------------

BAY = 3.5        # metres: one window's bay
STOREY = 3.2     # metres: an upper storey
GROUND = 4.2     # metres: the shop floor
TILE_BAYS = 4    # the wall texture repeats every 4 bays ...
TILE_FLOORS = 4  # ... and every 4 storeys


def _window(base, hgt, emit, r, x0, y0, x1, y1, frame, glass_tint, lit_p, frame_px=3, mullion=True):
    """One window in pixels: a frame, glass with a sky reflection, blinds or curtains, and
    (sometimes) a warm light behind it for the night image."""
    fill(base, x0 - 1, y0 - 1, x1 + 1, y1 + 1, np.array(frame) * 0.6)
    fill(hgt, x0 - 1, y0 - 1, x1 + 1, y1 + 1, 0.2)
    fill(base, x0, y0, x1, y1, frame)
    fill(hgt, x0, y0, x1, y1, 0.35)
    gx0, gy0 = int(round(x0 + frame_px)), int(round(y0 + frame_px))
    gx1, gy1 = int(round(x1 - frame_px)), int(round(y1 - frame_px))
    gh, gw = gy1 - gy0, gx1 - gx0
    if gh <= 0 or gw <= 0:
        return
    g = vgrad(gh, np.array(glass_tint) * 1.9 + 0.05, np.array(glass_tint) * 0.7)
    g = np.repeat(g[:, None, :], gw, axis=1)
    # A diagonal sheen of the sky.
    yy, xx = np.mgrid[0:gh, 0:gw]
    sheen = ((xx + yy * 0.8) % (gw * 1.6) < gw * 0.35) * 0.08
    g = g + sheen[:, :, None]
    kind = r.random()
    inside = np.zeros((gh, gw, 3))
    if kind < 0.3:  # blinds half down
        drop = int(gh * r.uniform(0.2, 0.7))
        stripes = ((yy[:drop] // 2) % 2) * 0.05
        g[:drop] = np.array([0.78, 0.76, 0.7]) * 0.7 + stripes[:, :, None]
        inside[:drop] = 0.55
    elif kind < 0.55:  # curtains at the sides
        cc = r.choice([[0.7, 0.3, 0.25], [0.85, 0.8, 0.6], [0.3, 0.45, 0.6], [0.6, 0.65, 0.5]])
        cw = max(2, int(gw * r.uniform(0.15, 0.3)))
        folds = 0.85 + 0.15 * np.sin(xx[:, :cw] * 1.7)
        g[:, :cw] = np.array(cc)[None, None, :] * 0.6 * folds[:, :, None]
        g[:, gw - cw:] = np.array(cc)[None, None, :] * 0.6 * folds[:, :cw, None]
        inside[:, :cw] = np.array(cc) * 0.8
        inside[:, gw - cw:] = np.array(cc) * 0.8
    base[int(gy0):int(gy1), int(gx0):int(gx1)] = g
    hgt[int(gy0):int(gy1), int(gx0):int(gx1)] = 0.0
    if mullion and gw > 24:
        mx = int((gx0 + gx1) / 2)
        fill(base, mx - 1, gy0, mx + 1, gy1, frame)
        fill(hgt, mx - 1, gy0, mx + 1, gy1, 0.35)
        ty = int(gy0 + gh * 0.3)
        fill(base, gx0, ty - 1, gx1, ty + 1, frame)
        fill(hgt, gx0, ty - 1, gx1, ty + 1, 0.35)
    if r.random() < lit_p:
        warm = np.array(r.choice([[1.0, 0.78, 0.45], [1.0, 0.86, 0.6], [0.95, 0.9, 0.8], [1.0, 0.7, 0.4]]))
        k = r.uniform(0.35, 0.75)
        light = vgrad(gh, warm * k * 0.8, warm * k)
        light = np.repeat(light[:, None, :], gw, axis=1)
        light = np.where(inside.sum(axis=2, keepdims=True) > 0, light * 0.55 * (0.5 + inside), light)
        emit[int(gy0):int(gy1), int(gx0):int(gx1)] = light


def facade_wall(seed, wall, pattern="plaster", frame=(0.9, 0.9, 0.88), glass=(0.12, 0.16, 0.22), window=(1.6, 1.8),
                lit=0.35, size=512, sill=(0.85, 0.83, 0.78), lintel=True, bars=False):
    """The upper floors' texture: 4 bays by 4 storeys of wall and windows. Returns the colour,
    normal and night images' arrays (H, W, 3)."""
    r = rng(seed)
    H = W = size
    ppm_x = W / (TILE_BAYS * BAY)
    ppm_y = H / (TILE_FLOORS * STOREY)
    base = np.ones((H, W, 3)) * np.array(wall)[None, None, :]
    base *= (1 + noise(r, H, W, 24, 0.12))[:, :, None]
    base *= (1 + noise(r, H, W, 4, 0.03))[:, :, None]
    hgt = np.full((H, W), 0.6)
    yy, xx = np.mgrid[0:H, 0:W]
    if pattern == "brick":
        course = max(3, int(round(0.075 * ppm_y)))
        row = yy // course
        brick = max(6, int(round(0.23 * ppm_x)))
        joint = ((xx + (row % 2) * brick // 2) % brick == 0) | (yy % course == 0)
        tone = rng(seed + 1).random((H // course + 2, W // brick + 3))
        t = tone[row, (xx + (row % 2) * brick // 2) // brick]
        base *= (0.88 + 0.24 * t)[:, :, None]
        base[joint] = np.array([0.72, 0.7, 0.66])
        hgt[joint] = 0.45
    elif pattern == "panels":
        pw, ph = int(BAY * ppm_x / 2), int(STOREY * ppm_y / 2)
        joint = (xx % pw == 0) | (yy % ph == 0)
        base[joint] *= 0.75
        hgt[joint] = 0.45
    elif pattern == "siding":
        joint = (yy % max(3, int(0.2 * ppm_y)) == 0)
        base[joint] *= 0.8
        hgt[joint] = 0.5
    emit = np.zeros((H, W, 3))
    ww, wh = window
    for f in range(TILE_FLOORS):
        for b in range(TILE_BAYS):
            cx = (b + 0.5) * BAY * ppm_x
            top = f * STOREY * ppm_y  # the storey's top edge
            y1 = top + (STOREY - 0.9) * ppm_y      # sill level
            y0 = y1 - wh * ppm_y
            x0, x1 = cx - ww / 2 * ppm_x, cx + ww / 2 * ppm_x
            if lintel and pattern == "brick":
                fill(base, x0 - 4, y0 - 7, x1 + 4, y0 - 1, np.array(sill) * 0.95)
                fill(hgt, x0 - 4, y0 - 7, x1 + 4, y0 - 1, 0.8)
            _window(base, hgt, emit, r, x0, y0, x1, y1, frame, glass, lit)
            if bars:  # a cell's window: steel bars across it, dark against the light behind
                for bx in np.arange(x0 + 4, x1 - 2, 6):
                    fill(base, bx, y0, bx + 2, y1, (0.08, 0.08, 0.09))
                    fill(emit, bx, y0, bx + 2, y1, 0)
                    fill(hgt, bx, y0, bx + 2, y1, 0.5)
            fill(base, x0 - 5, y1 + 1, x1 + 5, y1 + 5, sill)
            fill(base, x0 - 5, y1 + 5, x1 + 5, y1 + 7, np.array(sill) * 0.5)
            fill(hgt, x0 - 5, y1 + 1, x1 + 5, y1 + 6, 1.0)
    # Grime running down from the sills, and a darker band at each floor line.
    streak = noise(r, H, W, 3, 1.0)
    base *= (1 - 0.05 * np.clip(streak, 0, 1))[:, :, None]
    return base, normal_from_height(hgt, 3.0), emit


def curtain_wall(seed, glass=(0.2, 0.32, 0.42), spandrel=(0.55, 0.58, 0.6), mullion=(0.7, 0.72, 0.75), lit=0.45,
                 size=512):
    """An office's glass front: floor-high glazing between spandrel bands, mullions every half bay."""
    r = rng(seed)
    H = W = size
    ppm_x = W / (TILE_BAYS * BAY)
    ppm_y = H / (TILE_FLOORS * STOREY)
    base = np.ones((H, W, 3)) * np.array(spandrel)
    base *= (1 + noise(r, H, W, 16, 0.08))[:, :, None]
    hgt = np.full((H, W), 0.6)
    emit = np.zeros((H, W, 3))
    for f in range(TILE_FLOORS):
        top = f * STOREY * ppm_y
        y0, y1 = top + 0.35 * ppm_y, top + (STOREY - 0.55) * ppm_y
        for b in range(TILE_BAYS * 2):
            x0 = b * BAY / 2 * ppm_x + 2
            x1 = (b + 1) * BAY / 2 * ppm_x - 2
            _window(base, hgt, emit, r, x0, y0, x1, y1, mullion, glass, lit, frame_px=1, mullion=False)
        fill(base, 0, y1, W, y1 + 3, np.array(spandrel) * 0.7)
    return base, normal_from_height(hgt, 2.0), emit


SHOP_ROWS = 0.75  # the shop front fills the texture's upper three quarters; the awning's stripes the rest


def shop_front(seed, fascias, awning=((0.75, 0.12, 0.1), (0.95, 0.93, 0.88)), wall=(0.35, 0.33, 0.32), size=512,
               office=False):
    """The ground floor's texture: two shops over 4 bays (a fascia with lettering, display
    windows with goods, a glazed door), and below them the awning's stripes."""
    r = rng(seed)
    W, H = size, size // 2
    front_h = int(H * SHOP_ROWS)
    ppm_x = W / (TILE_BAYS * BAY)
    ppm_y = front_h / GROUND
    base = np.ones((H, W, 3)) * np.array(wall)
    base *= (1 + noise(r, H, W, 8, 0.1))[:, :, None]
    hgt = np.full((H, W), 0.6)
    emit = np.zeros((H, W, 3))
    half = W // 2
    for s in range(2):
        sx0 = s * half
        fascia = np.array(fascias[s % len(fascias)])
        fy1 = 0.85 * ppm_y
        fill(base, sx0 + 3, 4, sx0 + half - 3, fy1, fascia)
        fill(hgt, sx0 + 3, 4, sx0 + half - 3, fy1, 0.9)
        # Lettering: pale blocks of varied widths, centred.
        letters = r.integers(4, 8)
        lw = int(0.32 * ppm_x)
        total = letters * (lw + 3)
        lx = sx0 + half // 2 - total // 2
        light = np.array([0.98, 0.96, 0.88]) if fascia.mean() < 0.55 else np.array([0.12, 0.12, 0.14])
        for k in range(letters):
            w_k = lw + int(r.integers(-2, 3))
            fill(base, lx, 10, lx + w_k, fy1 - 6, light)
            fill(emit, lx, 10, lx + w_k, fy1 - 6, light * 0.9 if fascia.mean() < 0.55 else 0)
            lx += w_k + 3
        # The door in one bay, display glass in the rest.
        door_bay = r.integers(0, 2)
        for b in range(2):
            bx0 = sx0 + b * BAY * ppm_x
            bx1 = bx0 + BAY * ppm_x
            if b == door_bay:
                dx0, dx1 = bx0 + 0.9 * ppm_x, bx1 - 0.9 * ppm_x
                fill(base, dx0 - 3, fy1 + 5, dx1 + 3, front_h, np.array(fascia) * 0.6)
                fill(base, dx0, fy1 + 8, dx1, front_h - 2, (0.1, 0.12, 0.14))
                fill(hgt, dx0, fy1 + 8, dx1, front_h, 0.05)
                fill(base, dx0 + 3, fy1 + 11, dx1 - 3, front_h - 8, (0.2, 0.25, 0.3))
                fill(emit, dx0 + 3, fy1 + 11, dx1 - 3, front_h - 8, (0.45, 0.35, 0.2))
                fill(base, dx1 - 8, front_h * 0.62, dx1 - 5, front_h * 0.7, (0.8, 0.8, 0.75))
            else:
                gx0, gx1 = bx0 + 5, bx1 - 5
                gy0, gy1 = fy1 + 8, front_h - 0.55 * ppm_y
                gx0, gx1, gy0, gy1 = int(gx0), int(gx1), int(gy0), int(gy1)
                fill(base, gx0 - 3, gy0 - 3, gx1 + 3, gy1 + 3, (0.15, 0.15, 0.16))
                gh, gw = gy1 - gy0, gx1 - gx0
                g = vgrad(gh, (0.3, 0.36, 0.42), (0.12, 0.13, 0.15))
                g = np.repeat(g[:, None, :], gw, axis=1)
                # Goods on shelves behind the glass.
                for shelf in range(3):
                    sy = int(gh * (0.35 + 0.22 * shelf))
                    g[sy:sy + 2] = (0.55, 0.5, 0.42)
                    x = 2
                    while x < gw - 6:
                        iw = int(r.integers(4, 10))
                        ih = int(r.integers(5, 12))
                        col = r.random(3) * 0.6 + 0.25
                        g[max(0, sy - ih):sy, x:x + iw] = col
                        x += iw + int(r.integers(1, 4))
                base[int(gy0):int(gy0) + gh, int(gx0):int(gx0) + gw] = g
                hgt[int(gy0):int(gy0) + gh, int(gx0):int(gx0) + gw] = 0.0
                glow = np.clip(g * 0.85 + np.array([0.18, 0.14, 0.07]), 0, 1)
                emit[int(gy0):int(gy0) + gh, int(gx0):int(gx0) + gw] = glow
                # The stall riser under the glass.
                fill(base, gx0 - 3, gy1 + 3, gx1 + 3, front_h, np.array(fascia) * 0.45)
                fill(hgt, gx0 - 3, gy1 + 3, gx1 + 3, front_h, 0.75)
        # Pilasters between the shops.
        fill(base, sx0, 0, sx0 + 4, front_h, np.array(wall) * 1.3)
        fill(hgt, sx0, 0, sx0 + 4, front_h, 0.9)
    if office:
        base[:front_h] = base[:front_h] * 0.7 + 0.3 * np.array(wall)
    # Awning stripes: the lower quarter, stripes running down the awning.
    a, b = np.array(awning[0]), np.array(awning[1])
    xx = np.arange(W)[None, :]
    stripe = ((xx // 16) % 2 == 0)
    aw = np.where(stripe[:, :, None], a, b) * np.ones((H - front_h, 1, 1))
    aw *= (1 + noise(r, H - front_h, W, 6, 0.08))[:, :, None]
    base[front_h:] = aw
    hgt[front_h:] = 0.6 + 0.1 * np.sin(np.arange(W) / 16 * np.pi)[None, :]
    return base, normal_from_height(hgt, 2.5), emit


def concrete(seed, colour=(0.62, 0.6, 0.56), size=256, joints=4, stains=0.12):
    """Cast concrete panels with joints and rain stains (the prison's walls and towers)."""
    r = rng(seed)
    base = np.ones((size, size, 3)) * np.array(colour)
    base *= (1 + noise(r, size, size, 20, 0.15))[:, :, None]
    base *= (1 + noise(r, size, size, 3, 0.08))[:, :, None]
    hgt = np.full((size, size), 0.6)
    yy, xx = np.mgrid[0:size, 0:size]
    joint = (xx % (size // joints) < 2) | (yy % (size // 2) < 2)
    base[joint] *= 0.72
    hgt[joint] = 0.3
    # Dark streaks running down from the top.
    streak = np.clip(noise(r, 1, size, 6, 2.0), 0, 1)[0]
    fade = np.linspace(1, 0, size)[:, None] ** 2
    base *= (1 - stains * streak[None, :] * fade)[:, :, None]
    return base, normal_from_height(hgt, 2.0)


def razor_wire(size=128):
    """Coils of wire seen from the side: ellipses of thin bright wire with barbs, alpha cut."""
    h, w = size // 2, size
    img = np.zeros((h, w, 4))
    yy, xx = np.mgrid[0:h, 0:w].astype(float)
    cy = h / 2
    for k in range(8):
        cx = k * w / 8 + w / 16
        d = np.sqrt(((xx - cx) / (w / 7.0)) ** 2 + ((yy - cy) / (h * 0.42)) ** 2)
        ring = np.abs(d - 1.0) < 0.07
        for ox in (-w, w):
            d2 = np.sqrt(((xx - cx - ox) / (w / 7.0)) ** 2 + ((yy - cy) / (h * 0.42)) ** 2)
            ring |= np.abs(d2 - 1.0) < 0.07
        shade = 0.6 + 0.35 * np.sin(xx / 3 + k)
        img[ring, :3] = (shade[ring, None] * np.array([0.8, 0.82, 0.85]))
        img[ring, 3] = 1
    # Barbs: short ticks along the coils.
    ticks = (((xx.astype(int) * 7 + yy.astype(int) * 3) % 23) < 1) & (img[:, :, 3] > 0)
    for dy in (-1, 1):
        sh = np.roll(ticks, dy, axis=0)
        img[sh, :3] = 0.9
        img[sh, 3] = 1
    return img


def leaves(seed, tint=(0.25, 0.45, 0.16), size=256, count=420, needles=False):
    """A cluster of leaves (or fir needles) on a transparent card, darker toward its middle."""
    r = rng(seed)
    img = np.zeros((size, size, 4))
    yy, xx = np.mgrid[0:size, 0:size].astype(float)
    c = size / 2
    for _ in range(count):
        ang = r.uniform(0, 2 * np.pi)
        rad = (r.random() ** 0.6) * size * 0.44
        px, py = c + np.cos(ang) * rad, c + np.sin(ang) * rad * 0.9
        if needles:
            L, Wd = r.uniform(10, 18), 1.3
        else:
            L, Wd = r.uniform(7, 13), r.uniform(3.2, 5.5)
        th = r.uniform(0, np.pi)
        x0, x1 = int(max(0, px - L)), int(min(size, px + L + 1))
        y0, y1 = int(max(0, py - L)), int(min(size, py + L + 1))
        if x1 <= x0 or y1 <= y0:
            continue
        dx, dy = xx[y0:y1, x0:x1] - px, yy[y0:y1, x0:x1] - py
        u = dx * np.cos(th) + dy * np.sin(th)
        v = -dx * np.sin(th) + dy * np.cos(th)
        inside = (u / L) ** 2 + (v / Wd) ** 2 < 1
        shade = (0.7 + 0.5 * r.random()) * (0.8 + 0.25 * (u / L))  # lit along one edge, a midrib's fall
        col = np.array(tint) * (1 + (r.random(3) - 0.5) * 0.25)
        blk = img[y0:y1, x0:x1]
        blk[inside, :3] = shade[inside][:, None] * col[None, :]
        blk[inside, 3] = 1
    # Thin twigs toward the middle.
    for k in range(6):
        ang = k / 6 * 2 * np.pi + r.uniform(-0.3, 0.3)
        for t in np.linspace(0, size * 0.38, 80):
            x, y = int(c + np.cos(ang) * t), int(c + np.sin(ang) * t)
            if img[y, x, 3] == 0:
                img[y:y + 2, x:x + 2, :3] = (0.3, 0.22, 0.14)
                img[y:y + 2, x:x + 2, 3] = 1
    return img


def bark(seed, size=128, colour=(0.33, 0.25, 0.18)):
    r = rng(seed)
    base = np.ones((size, size, 3)) * np.array(colour)
    xx = np.arange(size)[None, :]
    ridges = 0.5 + 0.5 * np.sin(xx / size * 2 * np.pi * 6 + noise(r, size, size, 10, 6.0))
    base *= (0.7 + 0.45 * ridges)[:, :, None]
    base *= (1 + noise(r, size, size, 3, 0.15))[:, :, None]
    return base


def bake(objs, levels=32, **kw):
    """artlib.common.bake_ao, its image then written again as a small PNG (RGB, `levels` steps):
    the baked light is smooth, and so compresses to a fraction of Blender's own PNG."""
    img = C.bake_ao(objs, **kw)
    w, h = img.size
    px = np.empty(w * h * 4, np.float32)
    img.pixels.foreach_get(px)
    arr = px.reshape(h, w, 4)[::-1, :, :3]
    small = save_image(img.name + "_png", arr, colour=False, levels=levels)
    for m in bpy.data.materials:
        if m.node_tree:
            for n in m.node_tree.nodes:
                if n.type == "TEX_IMAGE" and n.image == img:
                    n.image = small
    bpy.data.images.remove(img)
    small.name = small.name.replace("_png", "")
    return small
