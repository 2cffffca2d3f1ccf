"""The town's buildings and the prison, modelled from code (run by tools/art/build.py):

    blender -b --factory-startup -t 3 -P tools/art/town.py -- OUTDIR [NAME ...]

Writes town/facade_a ... facade_f (the building kit: shops with awnings below, three to eight
storeys of flats or offices above, ledges, parapets and roof units), cell_block, courthouse,
and the prison's pieces: prison_wall_front / _side / _back (walls with coping and razor
wire, exactly as long as the compounds' walls), prison_tower (with floodlights),
gate_post, gate_leaf (hinged at its origin, opening the way the game swings it), gate_booth,
barrier_post and barrier_arm (hinged at its origin), and the garage the menus show
the vehicles in. Every piece stands on y = 0, faces
forward (+z) and has its ambient occlusion baked on the second UV set; pieces of more than a
few hundred triangles also have a _LOD1.
"""

import math
import os
import sys

import bpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from artlib import common as C
from artlib import town_geo as G
from artlib import town_kit as K
from artlib import town_paint as P


def export(name, outdir, objs):
    """Writes the scene as OUTDIR/<name>.glb (with tangents where a normal map needs them)."""
    uses_normals = any(n.type == "NORMAL_MAP" for m in bpy.data.materials if m.node_tree for n in m.node_tree.nodes)
    path = G.export_glb(os.path.join(outdir, name + ".glb"), tangents=uses_normals)
    C.report("town/" + name, path, objs)


def facade(key, outdir):
    C.reset()
    s = dict(K.STYLES[key])
    style = s.pop("style")
    obj, _ = K.building(key, style, **s)
    lod = K.finish_building(obj)
    export(key, outdir, [obj, lod])


def cell_block(outdir):
    """A prison's cell block, 34 x 70 m and three storeys of small barred windows."""
    C.reset()
    style = dict(wall=dict(wall=(0.62, 0.6, 0.55), pattern="panels", frame=(0.2, 0.2, 0.22), window=(0.9, 1.0),
                           glass=(0.08, 0.09, 0.1), lit=0.5, sill=(0.5, 0.5, 0.48), bars=True),
                 trim=(0.55, 0.54, 0.5))
    obj, _ = K.building("cell_block", style, width=70.0, depth=34.0, storeys=3, shops=False, seed=71,
                        ledges="none", awnings=False,
                        roof_units=[("ac", -20, -8, 3, 1.6, 2.5), ("ac", 20, 8, 3, 1.6, 2.5),
                                    ("housing", 0, 0, 5, 2.8, 5), ("ac", -5, 10, 3, 1.6, 2.5)])
    lod = K.finish_building(obj)
    export("cell_block", outdir, [obj, lod])


def office(outdir):
    """The prison's office: two storeys of brick behind a glazed entrance, 30 x 12 m."""
    C.reset()
    style = dict(wall=dict(wall=(0.5, 0.2, 0.12), pattern="brick", frame=(0.9, 0.9, 0.86), window=(1.8, 1.6)),
                 trim=(0.8, 0.78, 0.72))
    obj, _ = K.building("prison_office", style, width=30.0, depth=12.0, storeys=2, shops=False, seed=83,
                        ledges="every", awnings=False, canopy=True,
                        roof_units=[("ac", -8, 0, 2, 1.2, 1.6), ("ac", 8, 0, 2, 1.2, 1.6)])
    lod = K.finish_building(obj)
    export("prison_office", outdir, [obj, lod])


def courthouse(outdir):
    """The courthouse: five storeys of pale stone, 50 x 36 m, tall windows; its portico and
    columns are separate pieces (they carry colliders of their own in the scene)."""
    C.reset()
    style = dict(wall=dict(wall=(0.78, 0.75, 0.68), pattern="panels", frame=(0.3, 0.3, 0.3), window=(1.5, 2.3),
                           lit=0.3, sill=(0.9, 0.88, 0.82)),
                 trim=(0.86, 0.84, 0.78))
    obj, _ = K.building("courthouse", style, width=50.0, depth=36.0, storeys=5, shops=False, seed=97,
                        ledges="alternate", awnings=False,
                        roof_units=[("housing", 0, 0, 8, 3, 8), ("ac", -15, 8, 3, 1.6, 2.5),
                                    ("ac", 15, 8, 3, 1.6, 2.5)])
    lod = K.finish_building(obj)
    export("courthouse", outdir, [obj, lod])


def column(outdir):
    """A courthouse column 12 m tall: base, fluted shaft and capital (1.4 m across)."""
    C.reset()
    stone = C.material("ColumnStone", (0.85, 0.83, 0.77), roughness=0.7)
    b = G.Builder("column")
    b.box(-0.7, 0.7, 0, 0.5, -0.7, 0.7, stone, skip=("bottom",))
    b.cylinder((0, 0), 0.55, 0.5, 11.3, stone, segments=16, cap=False, radius_top=0.48)
    b.cylinder((0, 0), 0.5, 11.3, 11.5, stone, segments=16, cap=False, radius_top=0.66)
    b.box(-0.72, 0.72, 11.5, 12.0, -0.72, 0.72, stone, skip=("bottom",))
    obj = b.build(smooth=True)
    obj.data.use_auto_smooth = True
    obj.data.auto_smooth_angle = math.radians(40)
    G.ao_uvs(obj)
    P.bake([obj], size=64, samples=24, distance=1.0)
    G.drop_detail_attribute(obj)
    export("column", outdir, [obj])


def portico(outdir):
    """The portico the courthouse's columns carry (46 x 3.4 m, a pediment on it) and the steps
    up to the door (48 x 4.6 m)."""
    C.reset()
    stone = C.material("PorticoStone", (0.86, 0.84, 0.78), roughness=0.7)
    step = C.material("PorticoSteps", (0.7, 0.69, 0.66), roughness=0.85)
    b = G.Builder("portico")
    b.box(-23, 23, 12, 13.2, -1.7, 1.7, stone, tile=(2, 2))
    b.box(-23.3, 23.3, 13.2, 13.5, -1.9, 1.9, stone, tile=(2, 2))
    # The pediment: a low triangle over the frieze.
    pts = [(-23.3, 13.5, 1.9), (23.3, 13.5, 1.9), (0, 16.5, 1.9)]
    b.face(pts, [(p[0] / 3, p[1] / 3) for p in pts], stone, (0, 0, 1))
    back = [(-23.3, 13.5, -1.0), (0, 16.5, -1.0), (23.3, 13.5, -1.0)]
    b.face(back, [(p[0] / 3, p[1] / 3) for p in back], stone, (0, 0, -1))
    for sx in (-1, 1):
        b.quad((sx * 23.3, 13.5, 1.9), (0, 16.5, 1.9), (0, 16.5, -1.0), (sx * 23.3, 13.5, -1.0), stone,
               (sx * 0.13, 1, 0), uv=[(0, 0), (8, 0), (8, 1), (0, 1)])
    for k in range(3):
        b.box(-24 + k * 0.3, 24 - k * 0.3, k * 0.1, (k + 1) * 0.1, -2.3, 2.3 - k * 0.4, step, tile=(2, 2),
              skip=("bottom",))
    obj = b.build()
    G.ao_uvs(obj)
    P.bake([obj], size=128, samples=24, distance=2.0)
    G.drop_detail_attribute(obj)
    export("portico", outdir, [obj])


# ---- the prison ----------------------------------------------------------------------------------------

WALL_H = 5.0
WALL_T = 1.0


def prison_materials(prefix):
    base, nrm = P.concrete(5, (0.6, 0.58, 0.54))
    wall = P.textured(prefix + "PrisonConcrete", P.save_image(prefix + "_concrete", base),
                      P.save_image(prefix + "_concrete_n", nrm[::2, ::2], colour=False), roughness=0.9)
    coping = C.material(prefix + "Coping", (0.72, 0.7, 0.66), roughness=0.8)
    wire = P.textured(prefix + "RazorWire", P.save_image(prefix + "_wire", P.razor_wire()), mask=True,
                      roughness=0.4, metallic=0.6, double_sided=True)
    return wall, coping, wire


def prison_wall(name, length, outdir):
    """A wall `length` m long (along x, centred), 5 m high and 1 m thick: cast panels between
    piers, a coping that overhangs, and razor wire on brackets along the top."""
    C.reset()
    wall, coping, wire = prison_materials(name)
    b = G.Builder(name)
    hl, ht = length / 2, WALL_T / 2
    b.box(-hl, hl, 0, WALL_H, -ht, ht, wall, tile=(5, 5), uv_origin=(-hl, 0, -ht), skip=("bottom", "top"))
    n = max(1, int(round(length / 10)))
    for k in range(n + 1):
        x = -hl + length * k / n
        x0, x1 = max(-hl, x - 0.4), min(hl, x + 0.4)
        b.box(x0, x1, 0, WALL_H, -ht - 0.2, ht + 0.2, wall, tile=(5, 5), skip=("bottom", "top"), detail=True)
    b.box(-hl - 0.1, hl + 0.1, WALL_H, WALL_H + 0.3, -ht - 0.3, ht + 0.3, coping, tile=(2, 2))
    # Razor wire: a coil seen from either side and from above, on brackets every 5 m.
    y0, y1 = WALL_H + 0.3, WALL_H + 1.25
    for z in (-0.25, 0.25):
        b.quad((-hl, y0, z), (hl, y0, z), (hl, y1, z), (-hl, y1, z), wire, (0, 0, 1 if z > 0 else -1),
               uv=[(0, 0.5), (length / 1.6, 0.5), (length / 1.6, 1.0), (0, 1.0)])
    ym = (y0 + y1) / 2
    b.quad((-hl, ym, -0.45), (hl, ym, -0.45), (hl, ym, 0.45), (-hl, ym, 0.45), wire, (0, 1, 0),
           uv=[(0, 0.5), (length / 1.6, 0.5), (length / 1.6, 1.0), (0, 1.0)])
    for k in range(int(length // 5) + 1):
        x = -hl + 0.5 + k * 5 if k * 5 + 1 < length else hl - 0.5
        b.tube((x, WALL_H + 0.3, 0), (x, y1 + 0.05, 0), 0.04, coping, segments=4, detail=True)
    obj = b.build()
    G.ao_uvs(obj, margin=0.002)
    P.bake([obj], size=256, samples=32, distance=1.5, ground=True, floor=0.35)
    lod = G.finish_lod(obj)
    G.drop_detail_attribute(obj, lod)
    export(name, outdir, [obj, lod])


def prison_tower(outdir):
    """A watchtower 4 x 4 m: a concrete shaft to 9 m, a glazed cabin with a walkway and
    railing, a roof with an overhang and four floodlights that light at night."""
    C.reset()
    wall, coping, _ = prison_materials("tower")
    glass = C.material("TowerGlass", (0.08, 0.1, 0.13), roughness=0.15, metallic=0.3)
    frame = C.material("TowerFrame", (0.22, 0.23, 0.25), roughness=0.6, metallic=0.4)
    lamp = C.material("Floodlight_Night", (0.9, 0.9, 0.85), roughness=0.3, emission=(1.0, 0.95, 0.8))
    b = G.Builder("prison_tower")
    b.box(-1.6, 1.6, 0, 9.0, -1.6, 1.6, wall, tile=(5, 5), skip=("bottom",))
    b.box(-2.2, 2.2, 9.0, 9.3, -2.2, 2.2, coping, tile=(2, 2))                  # the walkway slab
    b.box(-1.9, 1.9, 9.3, 10.2, -1.9, 1.9, frame, tile=(2, 2), skip=("bottom",))  # the cabin's lower wall
    # Glazing: a band of glass between corner posts.
    b.box(-1.85, 1.85, 10.2, 11.6, -1.85, 1.85, glass, skip=("bottom", "top"))
    for x in (-1.9, 1.9):
        for z in (-1.9, 1.9):
            b.box(x - 0.1, x + 0.1, 10.2, 11.6, z - 0.1, z + 0.1, frame, skip=("bottom", "top"), detail=True)
    b.box(-2.5, 2.5, 11.6, 11.9, -2.5, 2.5, coping, tile=(2, 2))                 # the roof with its overhang
    b.box(-0.8, 0.8, 11.9, 12.3, -0.8, 0.8, frame, detail=True, skip=("bottom",))
    # The railing round the walkway.
    for n in K.SIDES:
        (cx, _, cz), length, r = K.side_frame(n, 2.15, 2.15)
        a = (cx - r[0] * length / 2, 10.3, cz - r[2] * length / 2)
        c = (cx + r[0] * length / 2, 10.3, cz + r[2] * length / 2)
        b.tube(a, c, 0.04, frame, segments=4, detail=True)
        for t in (0.0, 0.5, 1.0):
            p = (a[0] + (c[0] - a[0]) * t, a[2] + (c[2] - a[2]) * t)
            b.tube((p[0], 9.3, p[1]), (p[0], 10.3, p[1]), 0.03, frame, segments=4, detail=True)
    # Floodlights on the roof's corners, pointing out and down.
    for x in (-2.3, 2.3):
        for z in (-2.3, 2.3):
            b.box(x - 0.25, x + 0.25, 11.25, 11.6, z - 0.25, z + 0.25, frame, skip=("top",))
            ox, oz = (0.26 if x > 0 else -0.26), 0
            b.quad((x + ox, 11.28, z - 0.2), (x + ox, 11.28, z + 0.2), (x + ox, 11.55, z + 0.2),
                   (x + ox, 11.55, z - 0.2), lamp, (1 if x > 0 else -1, 0, 0))
            oz = 0.26 if z > 0 else -0.26
            b.quad((x - 0.2, 11.28, z + oz), (x + 0.2, 11.28, z + oz), (x + 0.2, 11.55, z + oz),
                   (x - 0.2, 11.55, z + oz), lamp, (0, 0, 1 if z > 0 else -1))
    obj = b.build()
    G.ao_uvs(obj)
    P.bake([obj], size=128, samples=32, distance=1.5)
    lod = G.finish_lod(obj)
    G.drop_detail_attribute(obj, lod)
    export("prison_tower", outdir, [obj, lod])


def gate_post(outdir):
    """A gate post 1.2 x 6 m with a cap and a lamp facing the road."""
    C.reset()
    wall, coping, _ = prison_materials("post")
    lamp = C.material("PostLamp_Night", (0.9, 0.9, 0.85), emission=(1.0, 0.85, 0.55))
    b = G.Builder("gate_post")
    b.box(-0.6, 0.6, 0, 5.7, -0.6, 0.6, wall, tile=(5, 5), skip=("bottom",))
    b.box(-0.75, 0.75, 5.7, 6.0, -0.75, 0.75, coping)
    b.box(-0.2, 0.2, 4.6, 5.0, -0.85, -0.6, lamp, skip=("back",))
    obj = b.build()
    G.ao_uvs(obj)
    P.bake([obj], size=64, samples=24, distance=1.0)
    G.drop_detail_attribute(obj)
    export("gate_post", outdir, [obj])


def gate_leaf(outdir):
    """One leaf of the compound's gate, 8 x 4 m, hinged at its origin and reaching to +x: a
    steel frame, a solid lower panel, bars above with a cross rail, a warning stripe."""
    C.reset()
    steel = C.material("GateSteel", (0.18, 0.2, 0.24), roughness=0.5, metallic=0.6)
    panel = C.material("GatePanel", (0.24, 0.28, 0.34), roughness=0.6, metallic=0.4)
    stripe = C.material("GateStripe", (0.8, 0.6, 0.04), roughness=0.5)
    b = G.Builder("gate_leaf")
    L = 8.0
    b.box(0, 0.2, 0, 4.0, -0.15, 0.15, steel)             # hinge stile
    b.box(L - 0.2, L, 0, 4.0, -0.15, 0.15, steel)         # closing stile
    b.box(0.2, L - 0.2, 3.8, 4.0, -0.15, 0.15, steel)     # top rail
    b.box(0.2, L - 0.2, 0.05, 1.6, -0.1, 0.1, panel)      # solid lower panel
    b.box(0.2, L - 0.2, 1.6, 1.8, -0.15, 0.15, stripe)    # rail with a stripe
    b.box(0.2, L - 0.2, 2.7, 2.8, -0.12, 0.12, steel)
    for k in range(1, 16):
        x = L * k / 16
        b.box(x - 0.04, x + 0.04, 1.8, 3.8, -0.04, 0.04, steel, detail=True, skip=("top", "bottom"))
        b.box(x - 0.06, x + 0.06, 3.95, 4.3, -0.06, 0.06, steel, detail=True, skip=("bottom",))
    for y in (0.5, 3.2):
        b.box(0.2, 0.35, y, y + 0.3, -0.22, 0.22, steel, detail=True)
    obj = b.build()
    G.ao_uvs(obj)
    P.bake([obj], size=128, samples=24, distance=0.6)
    lod = G.finish_lod(obj)
    G.drop_detail_attribute(obj, lod)
    export("gate_leaf", outdir, [obj, lod])


def gate_booth(outdir):
    """The gate check's booth, 2.4 x 2.6 m: windows on three sides, a door, an overhanging
    roof with a lamp; its windows light at night."""
    C.reset()
    walls = C.material("BoothWalls", (0.82, 0.82, 0.78), roughness=0.7)
    trim = C.material("BoothTrim", (0.1, 0.18, 0.42), roughness=0.5)
    glass = C.material("BoothGlass_Night", (0.1, 0.13, 0.17), roughness=0.1, emission=(0.55, 0.45, 0.28))
    b = G.Builder("gate_booth")
    b.box(-1.2, 1.2, 0, 1.0, -1.2, 1.2, walls, skip=("bottom",), tile=(2, 2))
    b.box(-1.2, 1.2, 2.1, 2.6, -1.2, 1.2, walls, skip=("bottom", "top"), tile=(2, 2))
    for x in (-1.2, 1.2):
        for z in (-1.2, 1.2):
            b.box(x - 0.08, x + 0.08, 1.0, 2.1, z - 0.08, z + 0.08, trim, skip=("top", "bottom"))
    b.box(-1.12, 1.12, 1.0, 2.1, -1.12, 1.12, glass, skip=("top", "bottom", "back"))
    b.box(-0.5, 0.5, 0, 2.1, -1.25, -1.2, trim, skip=("top",))   # the door at the back
    b.box(-1.2, 1.2, 1.0, 2.1, -1.12, -1.05, walls, skip=("top", "bottom", "front"))
    b.box(-1.55, 1.55, 2.6, 2.8, -1.55, 1.55, trim)
    b.box(-1.25, 1.25, 2.8, 2.95, -1.25, 1.25, walls, skip=("bottom",), detail=True)
    b.box(-1.26, 1.26, 0.95, 1.05, -1.26, 1.26, trim, skip=("bottom",), detail=True)  # the counter ledge
    obj = b.build()
    G.ao_uvs(obj)
    P.bake([obj], size=64, samples=24, distance=0.8)
    lod = G.finish_lod(obj)
    G.drop_detail_attribute(obj, lod)
    export("gate_booth", outdir, [obj, lod])


def barrier_post(outdir):
    """The boom barrier's post, 0.5 x 1.2 m, with its red cap and the hinge at 1.1 m."""
    C.reset()
    body = C.material("BarrierPost", (0.88, 0.86, 0.82), roughness=0.6)
    red = C.material("BarrierRed", (0.7, 0.05, 0.04), roughness=0.5)
    b = G.Builder("barrier_post")
    b.box(-0.25, 0.25, 0, 1.2, -0.25, 0.25, body, skip=("bottom",))
    b.box(-0.28, 0.28, 1.2, 1.3, -0.28, 0.28, red)
    b.box(-0.3, 0.3, 0, 0.08, -0.3, 0.3, red, skip=("bottom",))
    obj = b.build()
    G.ao_uvs(obj)
    P.bake([obj], size=64, samples=24, distance=0.5)
    G.drop_detail_attribute(obj)
    export("barrier_post", outdir, [obj])


def barrier_arm(outdir):
    """The boom's arm, 7 m of red and white reaching to -x from the hinge at its origin, and
    the counterweight behind the hinge."""
    C.reset()
    red = C.material("ArmRed", (0.75, 0.05, 0.04), roughness=0.45)
    white = C.material("ArmWhite", (0.92, 0.92, 0.9), roughness=0.45)
    dark = C.material("ArmWeight", (0.15, 0.15, 0.17), roughness=0.6)
    b = G.Builder("barrier_arm")
    n = 7
    for k in range(n):
        x1, x0 = -k * 1.0, -(k + 1) * 1.0
        b.box(x0, x1, -0.07, 0.07, -0.07, 0.07, red if k % 2 else white, skip=("left", "right") if 0 < k < n - 1
              else ())
    b.box(0.15, 0.75, -0.15, 0.15, -0.15, 0.15, dark)
    obj = b.build()
    G.ao_uvs(obj)
    P.bake([obj], size=64, samples=16, distance=0.3, ground=False)
    G.drop_detail_attribute(obj)
    export("barrier_arm", outdir, [obj])


def slats(size=128):
    """A roller shutter: horizontal slats with a shadow line each, a darker bottom rail."""
    import numpy as np
    img = np.ones((size, size, 3)) * np.array([0.55, 0.58, 0.62])
    yy = np.arange(size)[:, None]
    img *= (0.85 + 0.15 * np.sin(yy / size * 2 * np.pi * 16))[:, :, None]
    img[size - 10:] = (0.2, 0.2, 0.22)
    return img


def garage(outdir):
    """The garage the vehicles are shown in: a hall 40 x 30 m and 9 m high, open to the front
    (+z), three roller shutters in the back wall, block walls painted in two tones, a ceiling of
    steel beams with lamps, a polished floor with bay lines."""
    C.reset()
    lower = C.material("GarageWallLower", (0.12, 0.18, 0.3), roughness=0.7)
    upper = C.material("GarageWallUpper", (0.75, 0.76, 0.78), roughness=0.8)
    floor = C.material("GarageFloor", (0.3, 0.31, 0.33), roughness=0.35)
    paint = C.material("GarageLines", (0.85, 0.65, 0.08), roughness=0.5)
    shutter = P.textured("GarageShutter", P.save_image("garage_shutter", slats()), roughness=0.5, metallic=0.5)
    steel = C.material("GarageSteel", (0.2, 0.21, 0.23), roughness=0.5, metallic=0.6)
    lamp = C.material("GarageLamp", (0.95, 0.95, 0.9), emission=(1.0, 0.97, 0.9))
    b = G.Builder("garage")
    W, D, H = 20.0, 15.0, 9.0
    b.quad((-W, 0.01, -D), (W, 0.01, -D), (W, 0.01, D), (-W, 0.01, D), floor, (0, 1, 0),
           uv=[(0, 0), (8, 0), (8, 6), (0, 6)])
    for x in (-7.5, 7.5):
        b.box(x - 0.1, x + 0.1, 0.01, 0.02, -D, D - 2, paint, skip=("bottom",))
    # Walls: the back (with the shutters) and both sides, each a slab with a two-tone inner face.
    for y0, y1, m in ((0, 2.4, lower), (2.4, H, upper)):
        b.box(-W, W, y0, y1, -D - 0.4, -D, m, tile=(4, 4), skip=("top", "bottom", "left", "right"))
        for x in (-W, W):
            xi, xo = (x, x - 0.4) if x < 0 else (x, x + 0.4)
            b.box(min(xi, xo), max(xi, xo), y0, y1, -D - 0.4, D, m, tile=(4, 4), skip=("top", "bottom"))
    b.box(-W - 0.4, W + 0.4, H, H + 0.4, -D - 0.4, D, upper, tile=(4, 4))
    for k, x in enumerate((-12, 0, 12)):
        b.box(x - 4, x + 4, 0, 5.2, -D + 0.01, -D + 0.06, shutter, tile=(8, 5.2), uv_origin=(x - 4, 0, 0),
              skip=("back", "bottom"))
        b.box(x - 4.3, x + 4.3, 5.2, 5.6, -D, -D + 0.4, steel, skip=("back",))
    for z in (-10, -3, 4, 11):
        b.box(-W, W, H - 0.7, H, z - 0.15, z + 0.15, steel, tile=(2, 2), skip=("top",), detail=True)
        for x in (-10, 0, 10):
            b.box(x - 1.2, x + 1.2, H - 0.85, H - 0.7, z - 0.25, z + 0.25, lamp, skip=("top",), detail=True)
    obj = b.build()
    G.ao_uvs(obj)
    P.bake([obj], size=256, samples=32, distance=1.5, ground=False, floor=0.45)
    lod = G.finish_lod(obj)
    G.drop_detail_attribute(obj, lod)
    export("garage", outdir, [obj, lod])


# The lengths of the compounds' walls (tools/scenegen/gameplay.py builds them).
WALLS = {"prison_wall_front": 61.5, "prison_wall_side": 110.0, "prison_wall_back": 141.0}


def main():
    outdir = C.outdir_from_argv()
    argv = sys.argv[sys.argv.index("--") + 2:] if "--" in sys.argv else []
    jobs = {k: (lambda k=k: facade(k, outdir)) for k in K.STYLES}
    jobs.update({
        "cell_block": lambda: cell_block(outdir), "prison_office": lambda: office(outdir),
        "courthouse": lambda: courthouse(outdir), "column": lambda: column(outdir), "portico": lambda: portico(outdir),
        "prison_tower": lambda: prison_tower(outdir), "gate_post": lambda: gate_post(outdir),
        "gate_leaf": lambda: gate_leaf(outdir), "gate_booth": lambda: gate_booth(outdir),
        "barrier_post": lambda: barrier_post(outdir), "barrier_arm": lambda: barrier_arm(outdir),
        "garage": lambda: garage(outdir),
    })
    jobs.update({k: (lambda k=k, L=L: prison_wall(k, L, outdir)) for k, L in WALLS.items()})
    for name in (argv or list(jobs)):
        jobs[name]()


main()
