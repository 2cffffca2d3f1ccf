"""The building kit: a whole building of shops below and flats or offices above, from a style.

A building stands on y = 0 with its middle at the origin and its shop front facing forward
(game +z). Walls are single quads whose window grid comes from a repeating texture of 4 bays
by 4 storeys (artlib.town_paint); the silhouette gets geometry: ledges between storeys, a
cornice, a parapet with coping, awnings over the shop windows, units on the roof.
"""

import math

from mathutils import Vector

from . import common as C
from . import town_geo as G
from . import town_paint as P

TILE_W = P.TILE_BAYS * P.BAY
TILE_H = P.TILE_FLOORS * P.STOREY
PARAPET = 0.9


def side_frame(normal, half_w, half_d):
    """For one of the four sides: its middle point, length and the unit vector running to the
    right as a viewer facing the wall sees it (all in the game frame)."""
    nb = C.to_blender(*normal)
    rb = (-nb).cross(Vector((0, 0, 1)))
    right = C.from_blender(rb)
    if normal[2]:
        return (0, 0, normal[2] * half_d), 2 * half_w, right
    return (normal[0] * half_w, 0, 0), 2 * half_d, right


def wall_quad(b, normal, half_w, half_d, y0, y1, mat, u_of, v_of, detail=False, out=0.0, inset=(0.0, 0.0)):
    """A wall band from y0 to y1 on one side; u_of(metres from the left corner) and v_of(y) give
    its texture coordinates."""
    (cx, _, cz), length, r = side_frame(normal, half_w, half_d)
    cx += normal[0] * out
    cz += normal[2] * out
    s0, s1 = inset[0], length - inset[1]

    def at(s, y):
        return (cx + r[0] * (s - length / 2), y, cz + r[2] * (s - length / 2))

    return b.quad(at(s0, y0), at(s1, y0), at(s1, y1), at(s0, y1), mat, normal,
                  uv=[(u_of(s0), v_of(y0)), (u_of(s1), v_of(y0)), (u_of(s1), v_of(y1)), (u_of(s0), v_of(y1))],
                  detail=detail)


SIDES = [(0, 0, 1), (1, 0, 0), (0, 0, -1), (-1, 0, 0)]


def ring(b, half_w, half_d, y0, y1, out, mat, detail=True):
    """A band standing `out` metres proud of the walls all round (a ledge, a cornice, coping):
    its faces, top and bottom."""
    w, d = half_w + out, half_d + out
    for n in SIDES:
        wall_quad(b, n, w, d, y0, y1, mat, lambda s: s / 2, lambda y: y / 2, detail=detail)
    # top and bottom as four strips each
    for y, ny in ((y1, 1), (y0, -1)):
        strips = [((-w, -half_d), (w, -d)), ((-w, d), (w, half_d)), ((-w, -half_d), (-half_w, half_d)),
                  ((half_w, -half_d), (w, half_d))]
        for (ax, az), (bx, bz) in strips:
            b.quad((ax, y, az), (bx, y, az), (bx, y, bz), (ax, y, bz), mat, (0, ny, 0),
                   uv=[(ax / 2, az / 2), (bx / 2, az / 2), (bx / 2, bz / 2), (ax / 2, bz / 2)], detail=detail)


def building(name, style, bays=None, width=None, depth=14.0, storeys=4, shops=True, seed=1, roof_units=(),
             ledges="every", awnings=True, canopy=False, ao_size=256):
    """Builds one building object and its materials; returns (object, height)."""
    W = width if width is not None else bays * P.BAY
    hw, hd = W / 2, depth / 2
    top = (P.GROUND + (storeys - 1) * P.STOREY) if shops else storeys * P.STOREY
    lower = P.GROUND if shops else 0.0

    # Materials.
    if style.get("curtain"):
        base, nrm, emit = P.curtain_wall(seed, **style["curtain"])
    else:
        base, nrm, emit = P.facade_wall(seed, **style["wall"])
    wall = P.textured(name + "Wall_Night", P.save_image(name + "_wall", base),
                      P.save_image(name + "_wall_n", nrm[::2, ::2], colour=False),
                      P.save_image(name + "_wall_e", emit), roughness=style.get("roughness", 0.85))
    shop = None
    if shops:
        sb, sn, se = P.shop_front(seed + 7, **style["shop"])
        shop = P.textured(name + "Shop_Night", P.save_image(name + "_shop", sb),
                          P.save_image(name + "_shop_n", sn[::2, ::2], colour=False),
                          P.save_image(name + "_shop_e", se), roughness=0.6)
    trim = C.material(name + "Trim", style.get("trim", (0.78, 0.76, 0.72)), roughness=0.8)
    roof = C.material(name + "Roof", style.get("roof", (0.32, 0.32, 0.33)), roughness=0.95)

    b = G.Builder(name)
    # Walls: the shop floor on the front and both ends, flats (or offices) above and behind.
    for n in SIDES:
        if shops and n != (0, 0, -1):
            wall_quad(b, n, hw, hd, 0, lower, shop, lambda s: s / TILE_W,
                      lambda y: (1 - P.SHOP_ROWS) + P.SHOP_ROWS * y / P.GROUND)
        elif shops:
            wall_quad(b, n, hw, hd, 0, lower, wall, lambda s: s / TILE_W, lambda y: (y - lower) / TILE_H)
        wall_quad(b, n, hw, hd, lower, top, wall, lambda s: s / TILE_W, lambda y: (y - lower) / TILE_H)
        # The parapet's outer face, in the trim colour.
        wall_quad(b, n, hw, hd, top, top + PARAPET, trim, lambda s: s / 2, lambda y: y / 2)
    # Coping on the parapet, and its inner faces down to the roof.
    t = 0.3
    ring(b, hw, hd, top + PARAPET, top + PARAPET + 0.12, 0.06, trim, detail=False)
    for n in SIDES:
        inner = (-n[0], 0, -n[2])
        (cx, _, cz), length, r = side_frame(n, hw - t, hd - t)
        a = (cx + r[0] * -length / 2, 0, cz + r[2] * -length / 2)
        c = (cx + r[0] * length / 2, 0, cz + r[2] * length / 2)
        b.quad((a[0], top, a[2]), (c[0], top, c[2]), (c[0], top + PARAPET, c[2]), (a[0], top + PARAPET, a[2]),
               trim, inner, uv=[(0, 0), (length / 2, 0), (length / 2, 0.45), (0, 0.45)])
    b.quad((-hw + t, top, -hd + t), (hw - t, top, -hd + t), (hw - t, top, hd - t), (-hw + t, top, hd - t), roof,
           (0, 1, 0), uv=[(0, 0), (W / 3, 0), (W / 3, depth / 3), (0, depth / 3)])
    # Ledges: a cornice over the shops, a string course at each storey (or only every other).
    if shops:
        ring(b, hw, hd, lower - 0.05, lower + 0.3, 0.22, trim)
    levels = [lower + k * P.STOREY for k in range(1, int(round((top - lower) / P.STOREY)))]
    if ledges == "alternate":
        levels = levels[1::2]
    elif ledges == "none":
        levels = []
    for y in levels:
        ring(b, hw, hd, y - 0.08, y + 0.08, 0.1, trim)
    ring(b, hw, hd, top - 0.35, top, 0.16, trim)
    # Awnings over the shop bays of the front.
    if shops and awnings:
        nb = int(round(W / P.BAY))
        for k in range(nb):
            s0 = k * P.BAY + 0.25
            s1 = (k + 1) * P.BAY - 0.25
            x0, x1 = hw - s1, hw - s0   # the front's right runs toward -x
            y_top, y_low, out = lower - 0.45, lower - 1.15, 1.4
            z0, z1 = hd, hd + out
            # The sloping cloth (stripes run down it), a valance at its lip, closed ends.
            u0, u1 = s0 / TILE_W, s1 / TILE_W
            b.quad((x1, y_top, z0), (x0, y_top, z0), (x0, y_low, z1), (x1, y_low, z1), shop, (0, 0.9, 0.45),
                   uv=[(u0, 0.24), (u1, 0.24), (u1, 0.02), (u0, 0.02)], detail=True)
            b.quad((x1, y_low - 0.3, z1), (x0, y_low - 0.3, z1), (x0, y_low, z1), (x1, y_low, z1), shop, (0, 0, 1),
                   uv=[(u0, 0.0), (u1, 0.0), (u1, 0.05), (u0, 0.05)], detail=True)
            b.quad((x1, y_low - 0.3, z1), (x1, y_low, z1), (x1, y_top, z0), (x1, y_low - 0.3, z0), shop,
                   (1, 0, 0), uv=[(u0, 0.0), (u0, 0.05), (u0 + 0.05, 0.2), (u0 + 0.05, 0.0)], detail=True)
            b.quad((x0, y_low - 0.3, z0), (x0, y_top, z0), (x0, y_low, z1), (x0, y_low - 0.3, z1), shop,
                   (-1, 0, 0), uv=[(u1, 0.0), (u1, 0.2), (u1 + 0.05, 0.05), (u1 + 0.05, 0.0)], detail=True)
            # The underside, so that it reads from below too.
            b.quad((x0, y_top, z0), (x1, y_top, z0), (x1, y_low, z1), (x0, y_low, z1), trim, (0, -0.9, -0.45),
                   uv=[(0, 0), (1, 0), (1, 1), (0, 1)], detail=True)
    if canopy:
        cw = min(8.0, W * 0.4)
        b.box(-cw / 2, cw / 2, lower - 0.9, lower - 0.6, hd, hd + 3.0, trim, tile=(2, 2), detail=True)
        for x in (-cw / 2 + 0.3, cw / 2 - 0.3):
            b.cylinder((x, hd + 2.7), 0.15, 0, lower - 0.9, trim, segments=8, detail=True, cap=False)
    # Units on the roof: (kind, x, z, w, h, d) in metres from the roof's middle.
    for kind, x, z, w, h, d in roof_units:
        if kind == "tank":
            b.cylinder((x, z), w / 2, top + 1.6, top + 1.6 + h, trim, segments=10, detail=True)
            for lx in (-w / 3, w / 3):
                for lz in (-w / 3, w / 3):
                    b.box(x + lx - 0.08, x + lx + 0.08, top, top + 1.6, z + lz - 0.08, z + lz + 0.08, roof,
                          detail=True, skip=("top", "bottom"))
        else:
            mat = trim if kind == "housing" else roof
            b.box(x - w / 2, x + w / 2, top, top + h, z - d / 2, z + d / 2, mat, tile=(2, 2),
                  detail=kind != "housing", skip=("bottom",))
            if kind == "ac":
                b.cylinder((x, z), min(w, d) * 0.32, top + h, top + h + 0.12, trim, segments=8, detail=True)
    obj = b.build()
    return obj, top + PARAPET


def finish_building(obj, ao_size=256):
    G.ao_uvs(obj)
    P.bake([obj], size=ao_size, samples=32, distance=2.5, ground=True, blur=1, floor=0.35)
    lod = G.finish_lod(obj)
    G.drop_detail_attribute(obj, lod)
    return lod


# The kit: six styles of building. Colours are linear (glTF's base colour factors).
STYLES = {
    "facade_a": dict(bays=4, depth=12, storeys=3, seed=11, ledges="every",
                     style=dict(wall=dict(wall=(0.42, 0.14, 0.09), pattern="brick", frame=(0.85, 0.85, 0.8)),
                                shop=dict(fascias=[(0.05, 0.2, 0.12), (0.05, 0.08, 0.25)],
                                          awning=((0.6, 0.06, 0.05), (0.9, 0.88, 0.82))),
                                trim=(0.72, 0.68, 0.6)),
                     roof_units=[("ac", -3, -2, 1.4, 1.0, 1.0), ("housing", 3.5, -1.5, 2.6, 2.6, 2.6)]),
    "facade_b": dict(bays=6, depth=14, storeys=4, seed=23, ledges="every",
                     style=dict(wall=dict(wall=(0.78, 0.68, 0.5), pattern="plaster", frame=(0.95, 0.95, 0.92),
                                          window=(1.4, 1.9)),
                                shop=dict(fascias=[(0.35, 0.04, 0.08), (0.02, 0.3, 0.32)],
                                          awning=((0.08, 0.35, 0.12), (0.9, 0.86, 0.72))),
                                trim=(0.85, 0.82, 0.74)),
                     roof_units=[("ac", -6, 2, 1.6, 1.1, 1.2), ("ac", -3, 2, 1.6, 1.1, 1.2),
                                 ("housing", 5, -2, 3, 2.6, 3), ("tank", 1, -2, 2.2, 2.4, 0)]),
    "facade_c": dict(bays=5, depth=14, storeys=5, seed=37, ledges="alternate",
                     style=dict(wall=dict(wall=(0.5, 0.5, 0.49), pattern="panels", frame=(0.25, 0.26, 0.28),
                                          window=(2.2, 1.7), glass=(0.1, 0.14, 0.2)),
                                shop=dict(fascias=[(0.75, 0.3, 0.02), (0.12, 0.12, 0.13)],
                                          awning=((0.05, 0.15, 0.5), (0.92, 0.92, 0.92))),
                                trim=(0.6, 0.6, 0.58)),
                     roof_units=[("ac", -4, -3, 2.0, 1.2, 1.4), ("ac", 4, 3, 2.0, 1.2, 1.4),
                                 ("housing", 0, 0, 3, 2.8, 3.2)]),
    "facade_d": dict(bays=4, depth=16, storeys=6, seed=41, ledges="every",
                     style=dict(wall=dict(wall=(0.24, 0.12, 0.07), pattern="brick", frame=(0.9, 0.88, 0.8),
                                          window=(1.3, 2.0), sill=(0.8, 0.76, 0.68)),
                                shop=dict(fascias=[(0.03, 0.03, 0.03), (0.45, 0.33, 0.06)],
                                          awning=((0.04, 0.04, 0.04), (0.85, 0.8, 0.65))),
                                trim=(0.78, 0.74, 0.66)),
                     roof_units=[("tank", -2.5, 3, 2.4, 2.6, 0), ("housing", 3, -3, 2.6, 2.6, 3)]),
    "facade_e": dict(bays=6, depth=18, storeys=8, seed=53, ledges="none", awnings=False, canopy=True,
                     style=dict(curtain=dict(glass=(0.16, 0.28, 0.4), spandrel=(0.42, 0.46, 0.5)),
                                shop=dict(fascias=[(0.1, 0.12, 0.14), (0.1, 0.12, 0.14)], office=True,
                                          wall=(0.25, 0.27, 0.3)),
                                trim=(0.55, 0.58, 0.6), roughness=0.35),
                     roof_units=[("ac", -6, -4, 2.4, 1.4, 2), ("ac", -6, 0, 2.4, 1.4, 2), ("ac", -6, 4, 2.4, 1.4, 2),
                                 ("housing", 4, 0, 5, 3.2, 6)]),
    "facade_f": dict(bays=8, depth=16, storeys=7, seed=67, ledges="alternate",
                     style=dict(wall=dict(wall=(0.7, 0.5, 0.28), pattern="siding", frame=(0.92, 0.92, 0.9),
                                          window=(1.8, 1.6)),
                                shop=dict(fascias=[(0.55, 0.05, 0.04), (0.04, 0.12, 0.45)],
                                          awning=((0.85, 0.6, 0.02), (0.95, 0.93, 0.86))),
                                trim=(0.82, 0.78, 0.7)),
                     roof_units=[("ac", -9, -3, 1.6, 1.1, 1.2), ("ac", -6, -3, 1.6, 1.1, 1.2),
                                 ("ac", -3, -3, 1.6, 1.1, 1.2), ("housing", 8, 2, 3, 2.8, 3.4),
                                 ("tank", 2, 3, 2.6, 2.6, 0)]),
}


def footprint(key):
    """(width, depth, height) of a kit building, in metres (the scene generators' colliders)."""
    s = STYLES[key]
    top = P.GROUND + (s["storeys"] - 1) * P.STOREY
    return s["bays"] * P.BAY, s["depth"], top + PARAPET
