"""The game's vehicles, modelled from code: the five player vehicles (prison bus, police van,
armoured transporter, police pickup, heavy lorry), the patrol car, the traffic car, the stories'
sports car and three parked cars. Run by tools/art/build.py:

    blender -b --factory-startup -t 3 -P tools/art/vehicles.py -- OUTDIR

Each file vehicles/<name>.glb has its addressable parts as top-level nodes (the scenes name
them as "vehicles/bus:Body" and so on):

    Body, Body_LOD1           the shell and every fixed detail (one palette material, chrome, glass)
    Paint, Paint_LOD1         (traffic car, sports car) the painted panels alone, white, for the scene to tint
    Hood                      (sports car) the bonnet panel, its origin at its centre
    TailLampL, TailLampR      tail lamp lenses (glow softly); L is the vehicle's left (-x)
    BrakeLampL, BrakeLampR    brake lamp lenses over them (bright; the scene shows them while braking)
    HeadLampGlowL, ..R        lit head lamp lenses (the scene shows them with the head lights)
    LightBarRed, LightBarBlue the roof beacons, apart so they flash in turn (white: the scene colours them)
    DoorPanel                 (bus) the passenger door's leaf, at the centre of its shut place
    WheelFL .. WheelRR (+ _LOD1)  tyre with tread and sidewall, rim with spokes; origin at the hub

Every node but the wheels and the door leaf has its origin at the vehicle's origin (on the
ground between the axles, as tools/scenegen/vehicles.py places a body), so the scene puts
them at (0, 0, 0) under the vehicle. The chassis and wheel layout are the driving presets'
(src/platform/vehicle/tuning.cpp): a body fits its collider and its wheels stand where the
simulated ones turn.

Opaque parts share one palette texture ("Body" material): every face's UV sits on a swatch of
one colour, and the number plates and the police lettering are drawn into the same image, so
a vehicle's body costs three draws (palette, chrome, glass).
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bpy  # noqa: E402
import mathutils  # noqa: E402

from artlib import common as C  # noqa: E402

# ---- the driving presets' chassis and wheels (src/platform/vehicle/tuning.cpp) -------------------

LAYOUTS = {
    "bus": {"size": (2.5, 2.4, 11.0), "center": (0, 2.0, -0.8), "wheelbase": 5.8, "track": 2.1, "wheel": 0.5,
            "tyre": 0.4},
    "boxTruck": {"size": (2.2, 2.0, 6.5), "center": (0, 1.7, -0.5), "wheelbase": 3.6, "track": 1.8,
                 "wheel": 0.42, "tyre": 0.36},
    "armoredTruck": {"size": (2.5, 2.3, 8.0), "center": (0, 2.0, -0.4), "wheelbase": 4.6, "track": 2.0,
                     "wheel": 0.55, "tyre": 0.46},
    "pickupTruck": {"size": (2.0, 1.5, 5.4), "center": (0, 1.35, -0.3), "wheelbase": 3.2, "track": 1.7,
                    "wheel": 0.4, "tyre": 0.34},
    "heavyTruck": {"size": (2.55, 2.6, 9.5), "center": (0, 2.2, -0.6), "wheelbase": 5.4, "track": 2.1,
                   "wheel": 0.55, "tyre": 0.46},
}
CAR_WHEELS = (0.92, 1.42, 0.36, 0.26)  # half track, half wheelbase, radius, tyre width
WHEEL_NAMES = ("WheelFL", "WheelFR", "WheelRL", "WheelRR")


def extent(kind):
    lay = LAYOUTS[kind]
    sx, _, sz = lay["size"]
    cz = lay["center"][2]
    hz = lay["wheelbase"] / 2
    return sx / 2, cz + sz / 2, cz - sz / 2, (hz, -hz), lay["wheel"]


# ---- the palette -----------------------------------------------------------------------------------------

SWATCHES = [
    ("White", (0.93, 0.94, 0.96)), ("PoliceBlue", (0.08, 0.18, 0.52)), ("Yellow", (0.98, 0.78, 0.1)),
    ("Dark", (0.07, 0.07, 0.08)), ("Trim", (0.22, 0.23, 0.25)), ("Steel", (0.58, 0.6, 0.63)),
    ("Roof", (0.8, 0.81, 0.83)), ("Interior", (0.035, 0.035, 0.04)), ("Seat", (0.2, 0.22, 0.27)),
    ("Olive", (0.3, 0.35, 0.27)), ("OliveDark", (0.2, 0.24, 0.19)), ("Black", (0.08, 0.08, 0.09)),
    ("TruckBlue", (0.1, 0.22, 0.55)), ("Container", (0.6, 0.62, 0.66)), ("Tyre", (0.05, 0.05, 0.055)),
    ("Sidewall", (0.11, 0.11, 0.115)), ("Rim", (0.72, 0.74, 0.77)), ("Hub", (0.28, 0.29, 0.31)),
    ("Lens", (0.82, 0.82, 0.78)), ("TailRed", (0.5, 0.05, 0.04)), ("Amber", (0.95, 0.55, 0.08)),
    ("Red", (0.6, 0.07, 0.06)), ("Green", (0.14, 0.38, 0.28)), ("Silver", (0.62, 0.64, 0.67)),
    ("Navy", (0.12, 0.16, 0.3)), ("Cream", (0.86, 0.8, 0.66)), ("Reflector", (0.85, 0.2, 0.05)),
    ("Rubber", (0.1, 0.1, 0.1)), ("Cab", (0.9, 0.91, 0.93)), ("Orange", (0.95, 0.42, 0.06)),
    ("PlateWhite", (0.95, 0.95, 0.93)), ("PlateYellow", (0.98, 0.82, 0.15)),
]
SWATCH = {name: k for k, (name, _) in enumerate(SWATCHES)}
ATLAS = 256, 128           # px; swatches in the top band, lettering and plates below
SW_COLS = 32               # swatches 8 px wide, 32 px tall, in the top quarter
# Texture regions (u0, v0, u1, v1), v from the bottom.
REGION_POLICE = (0.0, 0.5, 1.0, 0.75)      # "POLICE" white on police blue
REGION_PLATE_FRONT = (0.0, 0.25, 0.5, 0.5)
REGION_PLATE_REAR = (0.5, 0.25, 1.0, 0.5)
REGION_CHECKS = (0.0, 0.0, 1.0, 0.25)      # two rows of blue and yellow checks (8 across)

FONT = {  # 5x7 glyphs, rows top to bottom
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "2": ["01110", "10001", "00001", "00110", "01000", "10000", "11111"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    " ": ["00000"] * 7,
}


def swatch_uv(name):
    k = SWATCH[name]
    return ((k % SW_COLS) + 0.5) / SW_COLS, 0.875


def build_atlas(plate_front, plate_rear):
    import numpy as np
    w, h = ATLAS
    px = np.zeros((h, w, 4), dtype=np.float32)  # rows top to bottom here; flipped at the end
    px[:, :, 3] = 1
    sw = w // SW_COLS
    for k, (_, rgb) in enumerate(SWATCHES):
        px[0:32, k * sw:(k + 1) * sw, 0:3] = rgb

    def text(y0, x0, x1, s, fg, bg, scale):
        px[y0:y0 + 32, x0:x1, 0:3] = bg
        gw = 6 * scale
        width = len(s) * gw - scale
        cx = x0 + (x1 - x0 - width) // 2
        cy = y0 + (32 - 7 * scale) // 2
        for i, ch in enumerate(s):
            rows = FONT[ch]
            for r, row in enumerate(rows):
                for c, bit in enumerate(row):
                    if bit == "1":  # a bold stroke: each dot a little bigger than its cell
                        yy, xx = cy + r * scale, cx + i * gw + c * scale
                        px[max(0, yy - 1):yy + scale + 1, max(0, xx - 1):xx + scale + 1, 0:3] = fg

    text(32, 0, 256, "POLICE", (0.97, 0.97, 0.97), SWATCHES[SWATCH["PoliceBlue"]][1], 4)
    text(64, 0, 128, plate_front, (0.05, 0.05, 0.05), SWATCHES[SWATCH["PlateWhite"]][1], 3)
    text(64, 128, 256, plate_rear, (0.05, 0.05, 0.05), SWATCHES[SWATCH["PlateYellow"]][1], 3)
    # A border round each plate.
    for x0 in (0, 128):
        px[64:66, x0:x0 + 128, 0:3] = 0.05
        px[94:96, x0:x0 + 128, 0:3] = 0.05
        px[64:96, x0:x0 + 2, 0:3] = 0.05
        px[64:96, x0 + 126:x0 + 128, 0:3] = 0.05
    blue, yellow = SWATCHES[SWATCH["PoliceBlue"]][1], SWATCHES[SWATCH["Yellow"]][1]
    for c in range(8):
        for r in range(2):
            px[96 + r * 16:112 + r * 16, c * 32:(c + 1) * 32, 0:3] = blue if (c + r) % 2 == 0 else yellow
    return C.image("Atlas", w, h, px[::-1].copy())


# ---- the scene's materials -----------------------------------------------------------------------------

class Mats:
    def __init__(self, atlas):
        self.body = C.material("Body", (1, 1, 1), roughness=0.38, texture=atlas)
        self.wheel = C.material("Wheel", (1, 1, 1), roughness=0.75, texture=atlas)
        # Little metalness: with no reflections to show, a metallic surface would read dark.
        self.chrome = C.material("Chrome", (0.8, 0.82, 0.85), roughness=0.25, metallic=0.3)
        # Glass is opaque (dark and glossy): every body is solid behind it, and blending costs a
        # software rasterizer; only the bus's barred windows let the seats behind them show.
        self.glass = C.material("Glass", (0.07, 0.1, 0.14), roughness=0.04)
        self.glass_see = C.material("GlassSeeThrough", (0.08, 0.11, 0.16), roughness=0.04, alpha=0.82)
        self.paint = None
        self.tail = C.material("TailLamp", (0.62, 0.06, 0.04), roughness=0.2, emission=(0.62, 0.05, 0.03))
        self.brake = C.material("BrakeLamp", (0.95, 0.12, 0.08), roughness=0.2, emission=(1.0, 0.16, 0.1))
        self.head = C.material("HeadLampGlow", (1.0, 0.97, 0.88), roughness=0.1, emission=(0.95, 0.92, 0.78))
        # The beacons are white: the scene gives them their red and blue as the renderer's colour
        # (which the stories' Animators key to flash them) and their glow.
        self.red = C.material("BeaconRed", (0.95, 0.95, 0.95), roughness=0.15)
        self.blue = C.material("BeaconBlue", (0.95, 0.95, 0.95), roughness=0.15)


M = None  # the current file's materials


def reset(plates=("CV 2607", "PB 4826")):
    global M
    C.reset()
    M = Mats(build_atlas(*plates))


# ---- parts -----------------------------------------------------------------------------------------------

def sw(obj, name):
    """Gives a part of the palette material one swatch."""
    return C.uv_fill(obj, *swatch_uv(name))


def pbox(name, x, y, z, colour, bevel=0.02, segments=1):
    return sw(C.box(name, x, y, z, M.body, bevel=bevel, segments=segments), colour)


def chrome_box(name, x, y, z, bevel=0.01, segments=1):
    return C.box(name, x, y, z, M.chrome, bevel=bevel, segments=segments)


def glass_box(name, x, y, z, bevel=0.015):
    return C.box(name, x, y, z, M.glass, bevel=bevel, segments=1)


def side_pair(fn, *args, **kw):
    """fn(name_suffix, s) for s = -1 (left), +1 (right); returns both parts."""
    return [fn("L", -1, *args, **kw), fn("R", 1, *args, **kw)]


def xr(s, a, b):
    """The x range (low, high) of a part from a to b metres out from the middle on side s."""
    return (a, b) if s > 0 else (-b, -a)


def arch_points(a, yc, yb, r, n=7):
    """The bottom edge over an arch centred (z=a, y=yc) of radius r, cut into a line y = yb,
    from its rear end to its front end, as (z, y)."""
    alpha = math.asin(max(-0.99, min(0.99, (yb - yc) / r)))
    pts = []
    for k in range(n + 1):
        phi = (math.pi - alpha) + (2 * alpha - math.pi) * k / n
        pts.append((a + r * math.cos(phi), yc + r * math.sin(phi)))
    return pts


def bottom_with_arches(rear, front, yb, axles, yc, r):
    pts = [(rear, yb)]
    for a in sorted(axles):
        pts += arch_points(a, yc, yb, r)
    pts.append((front, yb))
    return pts


def quad(name, corners, uvs, mat):
    """A single face from game-frame corners, wound so that it faces where the corners turn
    anticlockwise as seen from outside, with its UVs."""
    me = bpy.data.meshes.new(name)
    me.from_pydata([tuple(C.to_blender(*p)) for p in corners], [], [(0, 1, 2, 3)])
    me.materials.append(mat)
    layer = me.uv_layers.new(name=C.MAIN_UV)
    for loop, uv in zip(layer.data, uvs):
        loop.uv = uv
    obj = C.link(bpy.data.objects.new(name, me))
    obj["keep_uv"] = True
    return obj


def decal(name, centre, w, h, facing, region, mat=None, flip=False):
    """A textured rectangle w x h on a face: facing "+z" (front), "-z" (rear), "+x" (right side)
    or "-x" (left side), showing `region` of the atlas the right way round."""
    cx, cy, cz = centre
    u0, v0, u1, v1 = region
    if facing == "+z":
        # Seen from ahead the vehicle's right (+x) is on the viewer's left.
        c = [(cx + w / 2, cy - h / 2, cz), (cx - w / 2, cy - h / 2, cz), (cx - w / 2, cy + h / 2, cz),
             (cx + w / 2, cy + h / 2, cz)]
    elif facing == "-z":
        c = [(cx - w / 2, cy - h / 2, cz), (cx + w / 2, cy - h / 2, cz), (cx + w / 2, cy + h / 2, cz),
             (cx - w / 2, cy + h / 2, cz)]
    elif facing == "+x":
        # Seen from the right the front (+z) is on the viewer's right.
        c = [(cx, cy - h / 2, cz - w / 2), (cx, cy - h / 2, cz + w / 2), (cx, cy + h / 2, cz + w / 2),
             (cx, cy + h / 2, cz - w / 2)]
    else:
        c = [(cx, cy - h / 2, cz + w / 2), (cx, cy - h / 2, cz - w / 2), (cx, cy + h / 2, cz - w / 2),
             (cx, cy + h / 2, cz + w / 2)]
    uv = [(u0, v0), (u1, v0), (u1, v1), (u0, v1)]
    if flip:
        uv = [uv[1], uv[0], uv[3], uv[2]]
    # Turn the face outward whatever winding the corners gave it (the UVs follow the corners).
    obj = quad(name, c, uv, mat or M.body)
    me = obj.data
    me.update()
    n = me.polygons[0].normal
    want = {"+z": (0, -1, 0), "-z": (0, 1, 0), "+x": (-1, 0, 0), "-x": (1, 0, 0)}[facing]
    if n.dot(want) < 0:
        me.flip_normals()
    return obj


def plate(name, centre, facing, w=0.52, h=0.13):
    region = REGION_PLATE_FRONT if facing == "+z" else REGION_PLATE_REAR
    d = 0.012 if facing == "+z" else -0.012
    cx, cy, cz = centre
    back = pbox(name + "Back", (cx - w / 2 - 0.02, cx + w / 2 + 0.02), (cy - h / 2 - 0.02, cy + h / 2 + 0.02),
                (min(cz, cz + d), max(cz, cz + d)), "Dark", bevel=0.004, segments=1)
    face = decal(name, (cx, cy, cz + d + (0.001 if d > 0 else -0.001)), w, h, facing, region)
    return [back, face]


def window(name, s, hw, y, z, bars=0, seats=0):
    """A side window on side s: a dark frame round glass, the interior's seats hinted behind
    it and `bars` steel bars in front."""
    parts = []
    x_in = hw - 0.01
    parts.append(pbox(name + "Frame", xr(s, x_in, hw + 0.02), (y[0] - 0.05, y[1] + 0.05), (z[0] - 0.05, z[1] + 0.05),
                      "Trim", bevel=0))
    parts.append(pbox(name + "Inside", xr(s, x_in, hw + 0.021), y, z, "Interior", bevel=0))
    for k in range(seats):
        zc = z[0] + (z[1] - z[0]) * (k + 0.5) / seats
        parts.append(pbox(name + "Seat%d" % k, xr(s, hw + 0.021, hw + 0.024), (y[0], y[0] + (y[1] - y[0]) * 0.55),
                          (zc - 0.16, zc + 0.16), "Seat", bevel=0))
    glass = glass_box(name + "Glass", xr(s, hw + 0.024, hw + 0.032), y, z, bevel=0.0)
    if seats:
        glass.data.materials[0] = M.glass_see
    parts.append(glass)
    for k in range(bars):
        zc = z[0] + (z[1] - z[0]) * (k + 1) / (bars + 1)
        parts.append(chrome_box(name + "Bar%d" % k, xr(s, hw + 0.036, hw + 0.06), y, (zc - 0.022, zc + 0.022),
                                bevel=0))
    return parts


def lamp_housing(name, x, y, z, size, facing, lens_colour="Lens"):
    """A lamp's dark housing and its unlit lens, at (±x, y) on the face at z."""
    w, h, d = size
    f = 1 if facing > 0 else -1
    parts = []
    for s in (-1, 1):
        cx = s * x
        parts.append(pbox(name + "Housing%d" % s, (cx - w / 2 - 0.03, cx + w / 2 + 0.03), (y - h / 2 - 0.03, y + h / 2 + 0.03),
                          sorted((z - f * 0.02, z + f * 0.02)), "Dark", bevel=0.01, segments=1))
        parts.append(pbox(name + "Lens%d" % s, (cx - w / 2, cx + w / 2), (y - h / 2, y + h / 2),
                          sorted((z, z + f * d)), lens_colour, bevel=0.012, segments=1))
    return parts


def lamp_lenses(name, x, y, z, size, facing, mat, grow=1.0, out=0.0):
    """Two lit lenses, the nodes <name>L and <name>R, at (±x, y) proud of the face at z."""
    w, h, d = size[0] * grow, size[1] * grow, size[2]
    f = 1 if facing > 0 else -1
    parts = []
    for side, s in (("L", -1), ("R", 1)):
        cx = s * x
        parts.append(C.box(name + side, (cx - w / 2, cx + w / 2), (y - h / 2, y + h / 2),
                           sorted((z + f * out, z + f * (out + d))), mat, bevel=0.012, segments=1))
    return parts


def mirror(name, s, hw, y, z, drop=0.25):
    """A wing mirror on side s: an arm out from the body and a dark head with a glass face."""
    parts = [pbox(name + "Arm", xr(s, hw - 0.02, hw + 0.16), (y - 0.03, y + 0.03), (z - 0.03, z + 0.03), "Dark",
                  bevel=0.01, segments=1)]
    parts.append(pbox(name + "Head", xr(s, hw + 0.12, hw + 0.24), (y - drop, y + 0.1), (z - 0.04, z + 0.07), "Dark",
                      bevel=0.025, segments=2))
    parts.append(glass_box(name + "Glass", xr(s, hw + 0.13, hw + 0.23), (y - drop + 0.03, y + 0.07),
                           (z - 0.05, z - 0.04), bevel=0))
    return parts


def grille(name, hw, y, z, slats=4, colour="Trim"):
    parts = [pbox(name, (-hw, hw), y, (z - 0.04, z + 0.01), colour, bevel=0.02, segments=1)]
    for k in range(slats):
        yy = y[0] + (y[1] - y[0]) * (k + 0.5) / slats
        parts.append(chrome_box(name + "Slat%d" % k, (-hw + 0.04, hw - 0.04), (yy - 0.018, yy + 0.018),
                                (z, z + 0.025), bevel=0))
    return parts


def light_bar(y, z, width):
    """The bar's dark base (part of the body) and the two beacon nodes (red left, blue right)."""
    base = [pbox("LightBarBase", (-(width + 0.1) / 2, (width + 0.1) / 2), (y, y + 0.08), (z - 0.17, z + 0.17), "Dark",
                 bevel=0.03, segments=2)]
    half = width / 2
    red = C.box("LightBarRed", (-half + 0.02, -0.03), (y + 0.08, y + 0.22), (z - 0.14, z + 0.14), M.red,
                bevel=0.04, segments=2)
    blue = C.box("LightBarBlue", (0.03, half - 0.02), (y + 0.08, y + 0.22), (z - 0.14, z + 0.14), M.blue,
                 bevel=0.04, segments=2)
    mid = pbox("LightBarMid", (-0.03, 0.03), (y + 0.08, y + 0.2), (z - 0.12, z + 0.12), "Steel", bevel=0)
    return base + [mid], [red, blue]


def arch_trim(name, s, hw, a, yc, r, width=0.08, depth=0.1):
    """A dark lip round a wheel arch, proud of the side s."""
    outer = arch_points(a, yc, yc - 0.02, r + width, n=9)
    inner = list(reversed(arch_points(a, yc, yc - 0.02, r, n=9)))
    obj = C.profile(name, outer + inner, xr(s, hw - depth, hw + 0.025), M.body, bevel=0.012, segments=1, angle=60)
    return sw(obj, "Rubber")


def wheel_arch_liners(hw, axles, yc, r):
    """Dark boxes inside each arch so the body's underside is not seen through it."""
    parts = []
    for k, a in enumerate(axles):
        parts.append(pbox("Liner%d" % k, (-hw + 0.05, hw - 0.05), (yc + 0.1, yc + r + 0.05), (a - r - 0.05, a + r + 0.05),
                          "Interior", bevel=0))
    return parts


def bumper(name, hw, y, z, colour="Dark", bevel=0.05):
    return pbox(name, (-hw, hw), y, z, colour, bevel=bevel, segments=2)


def ladder(name, x, y, z, facing=-1):
    """A ladder on the rear face at z: two rails and rungs, on standoffs."""
    f = facing
    zz = sorted((z + f * 0.05, z + f * 0.08))
    parts = [chrome_box(name + "RailL", (x - 0.2, x - 0.17), y, zz, bevel=0),
             chrome_box(name + "RailR", (x + 0.17, x + 0.2), y, zz, bevel=0)]
    n = int((y[1] - y[0]) / 0.3)
    for k in range(n):
        yy = y[0] + 0.15 + k * 0.3
        parts.append(chrome_box(name + "Rung%d" % k, (x - 0.17, x + 0.17), (yy - 0.015, yy + 0.015), zz, bevel=0))
    for yy in (y[0] + 0.1, y[1] - 0.1):
        parts.append(chrome_box(name + "Stand%d" % int(yy * 100), (x - 0.2, x + 0.2), (yy - 0.02, yy + 0.02),
                                sorted((z, z + f * 0.05)), bevel=0))
    return parts


def side_markers(name, hw, y, zs):
    """Small amber marker lamps along both sides at height y."""
    parts = []
    for s in (-1, 1):
        for k, z in enumerate(zs):
            parts.append(pbox("%s%d%d" % (name, k, s), xr(s, hw - 0.01, hw + 0.02), (y - 0.03, y + 0.03),
                              (z - 0.06, z + 0.06), "Amber", bevel=0.008))
    return parts


def push_bar(name, half, y, z):
    """A push bar on the nose at z: two uprights and two rails, standing off the bumper."""
    parts = []
    for s in (-1, 1):
        parts.append(chrome_box(name + "Post%d" % s, (s * half - 0.03, s * half + 0.03), y, (z, z + 0.05)))
        parts.append(chrome_box(name + "Stay%d" % s, (s * half - 0.025, s * half + 0.025), (y[0] + 0.1, y[0] + 0.15),
                                (z - 0.12, z)))
    for yy in (y[0] + 0.12, y[1] - 0.05):
        parts.append(chrome_box(name + "Rail%d" % int(yy * 100), (-half - 0.03, half + 0.03), (yy - 0.025, yy + 0.025),
                                (z + 0.005, z + 0.045)))
    return parts


def handle(name, s, hw, y, z):
    return chrome_box(name, xr(s, hw, hw + 0.03), (y - 0.02, y + 0.02), (z - 0.1, z + 0.1), bevel=0.008)


# ---- wheels ----------------------------------------------------------------------------------------------

def wheel(name, centre, r, w, side, spokes=5, segs=16, grooves=(-0.17, 0.17)):
    """One wheel, its origin at the hub: a tyre with a rounded sidewall and two tread
    grooves, a dished rim with spokes and a hub cap, the rim on the outer face (side ±1)."""
    o = side  # +1: the outer face at +x
    hw = w / 2
    g = 0.018
    rings = [(-hw, 0.62 * r), (-hw, 0.86 * r), (-hw + 0.025, 0.95 * r), (-hw + 0.06, r)]
    for t in grooves:
        zc = t * w
        rings += [(zc - g, r), (zc - g, 0.965 * r), (zc + g, 0.965 * r), (zc + g, r)]
    rings += [(hw - 0.06, r), (hw - 0.025, 0.95 * r), (hw, 0.86 * r), (hw, 0.62 * r)]
    rings = [(o * a, rr) for a, rr in rings]
    if o < 0:
        rings = list(reversed(rings))
    # Closed on the inner face only: the rim fills the outer one.
    tyre = C.lathe(name + "Tyre", centre, rings, M.wheel, axis="x", verts=segs, caps=(o > 0, o < 0))
    cx, cy, cz = centre
    tread = [p for p in tyre.data.polygons]
    me = tyre.data
    layer = me.uv_layers.new(name=C.MAIN_UV)
    # Tread faces (far from the axle) get the tyre black, the sidewalls a lighter rubber.
    tu, su = swatch_uv("Tyre"), swatch_uv("Sidewall")
    for poly in tread:
        nx = abs(poly.normal[0])
        uv = su if nx > 0.6 else tu
        for li in poly.loop_indices:
            layer.data[li].uv = uv
    tyre["keep_uv"] = True
    rim_rings = [(hw - 0.03, 0.63 * r), (hw - 0.05, 0.6 * r), (hw - 0.09, 0.56 * r), (hw - 0.11, 0.3 * r),
                 (hw - 0.1, 0.22 * r), (hw - 0.05, 0.2 * r), (hw - 0.04, 0.0)]
    rim_rings = [(o * a, rr) for a, rr in rim_rings]
    if o < 0:
        rim_rings = list(reversed(rim_rings))
    rim = sw(C.lathe(name + "Rim", centre, rim_rings, M.wheel, axis="x", verts=segs, caps=True), "Rim")
    parts = [tyre, rim]
    for k in range(spokes):
        t = 2 * math.pi * k / spokes
        sp = sw(C.box(name + "Spoke%d" % k, (-0.02, 0.02), (-0.035, 0.035), (0.18 * r, 0.57 * r), M.wheel, bevel=0),
                "Rim")
        # Turn the spoke about the axle (game x) and move it to the rim's dish.
        rot = mathutils.Matrix.Rotation(t, 4, "X")
        sp.data.transform(rot)
        sp.data.transform(mathutils.Matrix.Translation(C.to_blender(cx + o * (hw - 0.075), cy, cz)))
        parts.append(sp)
        nut = sw(C.box(name + "Nut%d" % k, (-0.015, 0.015), (-0.018, 0.018), (-0.018, 0.018), M.wheel, bevel=0), "Hub")
        nut.data.transform(mathutils.Matrix.Translation(C.to_blender(0, 0.13 * r, 0)))
        nut.data.transform(mathutils.Matrix.Rotation(t + math.pi / spokes, 4, "X"))
        nut.data.transform(mathutils.Matrix.Translation(C.to_blender(cx + o * (hw - 0.035), cy, cz)))
        parts.append(nut)
    cap = sw(C.cylinder(name + "Cap", (cx + o * (hw - 0.04), cy, cz), 0.1 * r, 0.03, M.wheel, axis="x", verts=10), "Hub")
    parts.append(cap)
    obj = C.join(parts, name)
    C.set_origin(obj, centre)
    return obj


def wheels_at(layout, small=False):
    """The four wheels; the rear ones share the front ones' meshes (same side, same shape).
    `small`: a car's, with fewer sides and one groove."""
    hx, hz, r, w = layout
    detail = {"segs": 14, "grooves": (0.0,)} if small else {}
    fl = wheel("WheelFL", (-hx, r, hz), r, w, -1, **detail)
    fr = wheel("WheelFR", (hx, r, hz), r, w, 1, **detail)
    out = [fl, fr]
    for name, src, x in (("WheelRL", fl, -hx), ("WheelRR", fr, hx)):
        c = src.copy()  # shares src's mesh
        c.name = name
        C.link(c)
        c.location = C.to_blender(x, r, -hz)
        out.append(c)
    return out


def player_wheels(kind):
    lay = LAYOUTS[kind]
    return wheels_at((lay["track"] / 2, lay["wheelbase"] / 2, lay["wheel"], lay["tyre"]))


# ---- assembling a file -----------------------------------------------------------------------------------

def assemble(name, outdir, body_parts, wheels, lamps, extra_baked=(), lod=0.22, ao=256, paint_parts=None):
    """Joins the body's parts into "Body", bakes its AO (with the door leaf and the painted
    panels if any) and the wheels' (alone), makes the coarse copies and writes the file."""
    body = C.join(body_parts, "Body")
    baked = [body] + list(extra_baked)
    paint = None
    if paint_parts:
        paint = C.join(paint_parts, "Paint")
        baked.append(paint)
    # One AO layout across the body and what shares its materials.
    C.finish(*baked, project=False)
    lamp_objs = [o for o in lamps if o is not None]
    for o in lamp_objs:
        C.finish(o)
    C.bake_ao(baked, size=ao, samples=40, distance=1.0, name=name + "_AO", hide=wheels + lamp_objs)
    if wheels:
        unique = list({w.data.name: w for w in wheels}.values())
        C.finish(*unique, project=False)
        C.bake_ao(wheels, size=128, samples=32, distance=0.3, ground=False, name=name + "_WheelAO",
                  hide=baked + lamp_objs)
    C.make_lod(body, lod)
    if paint:
        C.make_lod(paint, lod)
    lods = {}
    for wobj in wheels:
        if wobj.data.name not in lods:
            lods[wobj.data.name] = C.make_lod(wobj, 0.25)
        else:
            c = lods[wobj.data.name].copy()
            c.name = wobj.name + "_LOD1"
            C.link(c)
            c.matrix_world = wobj.matrix_world.copy()
    path = os.path.join(outdir, name + ".glb")
    C.export_glb(path)
    C.report("vehicles/" + name, path)
    return path


# ---- the prison bus --------------------------------------------------------------------------------------

DOOR_PANEL = (0, 1.62, 0)   # the leaf's centre in the door's pivot (tools/scenegen/vehicles.py)


def bus(outdir):
    reset(("PB 2607", "PB 2607"))
    hw, front, rear, axles, r = extent("bus")
    yc, R = r, r + 0.12
    parts = []
    prof = bottom_with_arches(rear + 0.02, front - 0.02, 0.55, axles, yc, R)
    prof += [(front, 0.6), (front, 1.55), (front - 0.2, 2.95), (front - 0.42, 3.12), (rear + 0.15, 3.12),
             (rear, 2.97), (rear - 0.0, 0.62)]
    parts.append(sw(C.profile("Shell", prof, hw, M.body, bevel=0.08, segments=2, angle=35), "White"))
    # A crowned roof, an air unit and a hatch.
    roof = [(-hw + 0.1, 3.08), (hw - 0.1, 3.08), (hw - 0.25, 3.17), (0, 3.21), (-hw + 0.25, 3.17)]
    parts.append(sw(C.section("Roof", roof, (rear + 0.25, front - 0.5), M.body, bevel=0.03, segments=1), "Roof"))
    parts.append(pbox("AirUnit", (-0.6, 0.6), (3.15, 3.42), (-3.2, -1.8), "Roof", bevel=0.06, segments=2))
    parts.append(pbox("AirGrille", (-0.5, 0.5), (3.42, 3.44), (-3.0, -2.0), "Trim", bevel=0))
    parts.append(pbox("Hatch", (-0.45, 0.45), (3.18, 3.26), (0.5, 1.3), "Trim", bevel=0.02, segments=1))
    # Livery: the blue skirt between the arches, the blue band and the yellow line round the body.
    for k, (z0, z1) in enumerate(gaps(rear + 0.05, front - 0.05, axles, R)):
        parts.append(pbox("Skirt%d" % k, hw + 0.012, (0.55, 0.98), (z0, z1), "PoliceBlue", bevel=0.03))
    parts.append(pbox("Band", hw + 0.012, (1.25, 1.5), (rear - 0.012, front + 0.012), "PoliceBlue", bevel=0.04))
    parts.append(pbox("Line", hw + 0.014, (1.53, 1.59), (rear - 0.014, front + 0.014), "Yellow", bevel=0.02))
    for s in (-1, 1):
        parts.append(decal("Police%d" % s, (s * (hw + 0.018), 1.375, -1.6), 1.8, 0.225, "+x" if s > 0 else "-x",
                           REGION_POLICE))
        # The big word over the windows, on a blue strip the length of the compartment.
        parts.append(pbox("TopBand%d" % s, xr(s, hw - 0.01, hw + 0.008), (2.8, 3.0), (rear + 0.35, front - 1.3),
                          "PoliceBlue", bevel=0))
        parts.append(decal("PoliceTop%d" % s, (s * (hw + 0.01), 2.9, -0.7), 2.6, 0.2, "+x" if s > 0 else "-x",
                           REGION_POLICE))
        for k, a in enumerate(axles):
            parts.append(arch_trim("Arch%d%d" % (k, s), s, hw, a, yc, R))
    parts += wheel_arch_liners(hw, axles, yc, R)
    parts += side_markers("Marker", hw + 0.012, 1.1, (rear + 0.8, -1.2, 0.9, front - 1.6))
    parts.append(pbox("Underbody", 0.95, (0.42, 0.6), (rear + 0.3, front - 0.3), "Dark", bevel=0))
    # The prisoners' windows, barred, seats behind; the cab's windows; the door openings.
    w0, w1 = rear + 0.6, front - 1.75
    n = 6
    step = (w1 - w0) / n
    for s in (-1, 1):
        for k in range(n):
            z0, z1 = w0 + k * step + 0.09, w0 + (k + 1) * step - 0.09
            parts += window("Win%d%d" % (k, s), s, hw, (1.95, 2.72), (z0, z1), bars=3, seats=2)
        parts += window("Cab%d" % s, s, hw, (1.75, 2.72), (front - 0.38, front - 0.22))
        # The passenger door's opening (its leaf is the DoorPanel node).
        parts.append(pbox("Doorway%d" % s, xr(s, hw - 0.02, hw + 0.006), (0.55, 2.75), (front - 1.3, front - 0.3),
                          "Interior", bevel=0))
        parts.append(pbox("DoorStep%d" % s, xr(s, hw - 0.3, hw + 0.01), (0.5, 0.6), (front - 1.28, front - 0.32),
                          "Steel", bevel=0))
        parts += mirror("Mirror%d" % s, s, hw, 2.45, front - 0.12, drop=0.45)
    # The windscreen on the raked front, in a black frame; the wiper.
    screen = ((front, 1.55), (front - 0.2, 2.95), 0.05, 0.95)
    parts.append(slab("ScreenFrame", screen, hw - 0.06, 0.0, 0.016, M.body, "Dark", grow=0.04))
    parts.append(slab("Windscreen", screen, hw - 0.14, 0.016, 0.024, M.glass))
    parts.append(chrome_box("Wiper", (-0.8, 0.1), (1.66, 1.69), (front + 0.0, front + 0.04), bevel=0))
    parts.append(slab("ScreenPillar", screen, 0.035, 0.024, 0.032, M.body, "Dark"))
    parts.append(pbox("Destination", (-0.8, 0.8), (2.62, 2.84), (front - 0.16, front - 0.1), "Dark", bevel=0))
    parts.append(decal("DestinationText", (0, 2.73, front - 0.098), 1.44, 0.18, "+z", REGION_POLICE))
    parts += grille("Grille", 0.7, (0.95, 1.3), front + 0.0, slats=4)
    parts += lamp_housing("HeadLamp", 0.85, 1.12, front, (0.36, 0.2, 0.03), 1)
    parts += lamp_housing("Indicator", 1.08, 1.12, front, (0.1, 0.12, 0.02), 1, "Amber")
    parts.append(bumper("BumperFront", hw + 0.02, (0.45, 0.82), (front - 0.1, front + 0.12)))
    parts += plate("PlateFront", (0, 0.66, front + 0.12), "+z")
    # The back: rear window, tail lamp housings, bumper, plate, ladder, emergency door handle.
    parts.append(pbox("RearFrame", (-0.78, 0.78), (1.98, 2.82), (rear - 0.012, rear + 0.01), "Trim", bevel=0.01))
    parts.append(glass_box("RearWindow", (-0.72, 0.72), (2.03, 2.77), (rear - 0.02, rear - 0.005), bevel=0))
    for k in range(4):
        x = -0.54 + k * 0.36
        parts.append(chrome_box("RearBar%d" % k, (x - 0.02, x + 0.02), (2.03, 2.77), (rear - 0.04, rear - 0.02), bevel=0))
    parts.append(pbox("RearDoorSeam", (-0.01, 0.01), (0.85, 1.98), (rear - 0.014, rear - 0.004), "Trim", bevel=0))
    parts.append(decal("RearPolice", (0.15, 1.375, rear - 0.019), 1.1, 0.18, "-z", REGION_POLICE))
    parts.append(handle("RearHandle", 1, 0.0, 1.4, rear))
    parts += lamp_housing("TailLamp", 0.98, 1.22, rear, (0.26, 0.4, 0.03), -1, "TailRed")
    parts += lamp_housing("RearIndicator", 0.98, 0.88, rear, (0.2, 0.12, 0.02), -1, "Amber")
    parts.append(bumper("BumperRear", hw + 0.02, (0.45, 0.78), (rear - 0.14, rear + 0.1)))
    parts += plate("PlateRear", (0, 0.62, rear - 0.14), "-z")
    parts += ladder("Ladder", -0.75, (1.0, 3.1), rear)
    bar, beacons = light_bar(3.2, front - 1.0, 1.2)
    parts += bar
    tails = lamp_lenses("TailLamp", 0.98, 1.22, rear - 0.03, (0.24, 0.38, 0.015), -1, M.tail)
    brakes = lamp_lenses("BrakeLamp", 0.98, 1.22, rear - 0.03, (0.25, 0.39, 0.02), -1, M.brake, out=0.012)
    heads = lamp_lenses("HeadLampGlow", 0.85, 1.12, front + 0.03, (0.34, 0.18, 0.01), 1, M.head, out=0.002)
    door = bus_door_leaf()
    return assemble("bus", outdir, parts, player_wheels("bus"), tails + brakes + heads + beacons,
                    extra_baked=[door])


def bus_door_leaf():
    """The passenger door's leaf, centred on its origin (0.04 thick, 2.2 tall, 0.92 long): a
    white lower panel, glass above in a dark frame, a handle on both faces."""
    parts = [pbox("LeafFrame", 0.02, (-1.1, 1.1), (-0.46, 0.46), "Trim", bevel=0.015, segments=1),
             pbox("LeafPanel", 0.025, (-1.05, -0.15), (-0.41, 0.41), "White", bevel=0.01, segments=1),
             glass_box("LeafGlass", 0.028, (-0.05, 1.02), (-0.38, 0.38), bevel=0.0),
             pbox("LeafSeam", 0.029, (-0.15, -0.1), (-0.41, 0.41), "PoliceBlue", bevel=0)]
    leaf = C.join(parts, "DoorPanel")
    C.set_origin(leaf, (0, 0, 0))
    # The leaf's node stands where the scene's door pivot puts it (right side, shut).
    hw, front, _, _, _ = extent("bus")
    leaf.location = C.to_blender(hw + 0.02 + DOOR_PANEL[0], DOOR_PANEL[1], front - 0.8)
    return leaf


def slab(name, line, half, off0, off1, mat, colour=None, grow=0.0):
    """A thin plate on the stretch (t0, t1) of the side-profile edge a -> b (line = (a, b, t0,
    t1), (z, y) points), across x = ±half, from off0 to off1 metres out along the edge's
    outward normal (the side away from the body: forward for a windscreen leaning back),
    grown `grow` at the ends."""
    pa, pb, t0, t1 = line
    p0 = (pa[0] + (pb[0] - pa[0]) * t0, pa[1] + (pb[1] - pa[1]) * t0)
    p1 = (pa[0] + (pb[0] - pa[0]) * t1, pa[1] + (pb[1] - pa[1]) * t1)
    dz, dy = p1[0] - p0[0], p1[1] - p0[1]
    ln = math.hypot(dz, dy)
    tz, ty = dz / ln, dy / ln
    nz, ny = ty, -tz  # outward: forward for a windscreen leaning back
    if nz < 0:
        nz, ny = -nz, -ny
    a = (p0[0] - tz * grow, p0[1] - ty * grow)
    b = (p1[0] + tz * grow, p1[1] + ty * grow)
    pts = [(a[0] + nz * off0, a[1] + ny * off0), (b[0] + nz * off0, b[1] + ny * off0),
           (b[0] + nz * off1, b[1] + ny * off1), (a[0] + nz * off1, a[1] + ny * off1)]
    obj = C.profile(name, pts, half, mat, bevel=0.0)
    if colour:
        sw(obj, colour)
    return obj


def gaps(z0, z1, axles, radius, clearance=0.02):
    cuts = sorted((a - radius - clearance, a + radius + clearance) for a in axles)
    out, at = [], z0
    for a, b in cuts:
        if a > at:
            out.append((at, min(a, z1)))
        at = max(at, b)
    if at < z1:
        out.append((at, z1))
    return [(a, b) for a, b in out if b - a > 0.05]


# ---- the police van (box truck) ----------------------------------------------------------------------------

def box_truck(outdir):
    reset(("CV 4826", "CV 4826"))
    hw, front, rear, axles, r = extent("boxTruck")
    yc, R = r, r + 0.1
    parts = []
    cab0 = front - 1.7
    # The cab: a bonnet, a raked windscreen, a rounded roof.
    prof = bottom_with_arches(cab0, front - 0.02, 0.5, [axles[0]], yc, R)
    prof += [(front, 0.55), (front, 1.25), (front - 0.45, 1.42), (front - 0.85, 2.25), (front - 1.05, 2.38),
             (cab0, 2.38)]
    parts.append(sw(C.profile("Cab", prof, hw - 0.04, M.body, bevel=0.08, segments=3, angle=30), "White"))
    # The box behind it, taller and squarer.
    bprof = bottom_with_arches(rear, cab0 - 0.06, 0.55, [axles[1]], yc, R)
    bprof += [(cab0 - 0.06, 2.78), (rear, 2.78)]
    parts.append(sw(C.profile("Box", bprof, hw, M.body, bevel=0.05, segments=2, angle=30), "White"))
    parts.append(pbox("BoxRoof", hw - 0.06, (2.78, 2.82), (rear + 0.1, cab0 - 0.15), "Roof", bevel=0.01))
    parts.append(pbox("CabBack", hw - 0.1, (0.6, 2.3), (cab0 - 0.08, cab0 + 0.02), "Trim", bevel=0))
    # Livery: Battenburg checks along the box, the band and yellow line round the cab.
    parts.append(pbox("Band", hw + 0.01, (1.0, 1.26), (cab0, front + 0.01), "PoliceBlue", bevel=0.03))
    parts.append(pbox("BoxBand", hw + 0.01, (1.0, 1.5), (rear - 0.01, cab0 - 0.06), "Yellow", bevel=0.02))
    for s in (-1, 1):
        length = (cab0 - 0.06) - rear - 0.1
        halves = 2
        seg = length / halves
        for k in range(halves):
            zc = rear + 0.05 + seg * (k + 0.5)
            parts.append(decal("Checks%d%d" % (k, s), (s * (hw + 0.016), 1.25, zc), seg, 0.5,
                               "+x" if s > 0 else "-x", REGION_CHECKS))
        parts.append(decal("Police%d" % s, (s * (hw + 0.008), 2.1, (rear + cab0) / 2), 2.4, 0.3,
                           "+x" if s > 0 else "-x", REGION_POLICE))
        for k, a in enumerate(axles):
            parts.append(arch_trim("Arch%d%d" % (k, s), s, hw if k else hw - 0.04, a, yc, R))
        parts += window("CabWin%d" % s, s, hw - 0.04, (1.5, 2.15), (cab0 + 0.2, front - 0.9))
        parts.append(handle("CabHandle%d" % s, s, hw - 0.04, 1.35, cab0 + 0.5))
        parts += mirror("Mirror%d" % s, s, hw - 0.04, 1.85, front - 0.95, drop=0.35)
    parts += wheel_arch_liners(hw - 0.04, axles, yc, R)
    parts.append(pbox("Chassis", 0.8, (0.42, 0.6), (rear + 0.3, front - 0.3), "Dark", bevel=0))
    screen = ((front - 0.45, 1.42), (front - 0.85, 2.25), 0.08, 0.92)
    parts.append(slab("ScreenFrame", screen, hw - 0.1, 0.0, 0.014, M.body, "Dark", grow=0.04))
    parts.append(slab("Windscreen", screen, hw - 0.16, 0.014, 0.022, M.glass))
    parts += grille("Grille", 0.55, (0.78, 1.15), front, slats=3)
    parts += lamp_housing("HeadLamp", 0.72, 1.05, front, (0.3, 0.16, 0.03), 1)
    parts += lamp_housing("Indicator", 0.95, 1.05, front, (0.08, 0.1, 0.02), 1, "Amber")
    parts.append(bumper("BumperFront", hw - 0.02, (0.42, 0.72), (front - 0.1, front + 0.12)))
    parts += plate("PlateFront", (0, 0.56, front + 0.12), "+z")
    # The back: two doors with hinges and handles, lamps, bumper, plate.
    parts.append(pbox("RearDoors", (-hw + 0.08, hw - 0.08), (0.65, 2.68), (rear - 0.02, rear + 0.01), "Cab", bevel=0.01))
    parts.append(pbox("DoorSeam", (-0.01, 0.01), (0.65, 2.68), (rear - 0.028, rear - 0.018), "Trim", bevel=0))
    for k, y in enumerate((0.9, 1.7, 2.45)):
        for s in (-1, 1):
            parts.append(chrome_box("Hinge%d%d" % (k, s), (s * (hw - 0.12) - 0.05, s * (hw - 0.12) + 0.05),
                                    (y - 0.04, y + 0.04), (rear - 0.04, rear - 0.02), bevel=0))
    for s in (-1, 1):
        parts.append(chrome_box("RearHandle%d" % s, (s * 0.08 - 0.02, s * 0.08 + 0.02), (1.3, 1.6),
                                (rear - 0.05, rear - 0.02), bevel=0))
    parts.append(pbox("RearChecks", (-hw + 0.08, hw - 0.08), (0.7, 0.8), (rear - 0.03, rear - 0.02), "Reflector", bevel=0))
    parts += lamp_housing("TailLamp", 0.9, 1.0, rear, (0.2, 0.34, 0.03), -1, "TailRed")
    parts.append(bumper("BumperRear", hw, (0.42, 0.64), (rear - 0.14, rear + 0.1)))
    parts += plate("PlateRear", (0, 0.53, rear - 0.14), "-z")
    bar, beacons = light_bar(2.38, front - 1.25, 1.1)
    parts += bar
    tails = lamp_lenses("TailLamp", 0.9, 1.0, rear - 0.03, (0.18, 0.32, 0.015), -1, M.tail)
    brakes = lamp_lenses("BrakeLamp", 0.9, 1.0, rear - 0.03, (0.19, 0.33, 0.02), -1, M.brake, out=0.012)
    heads = lamp_lenses("HeadLampGlow", 0.72, 1.05, front + 0.03, (0.28, 0.14, 0.01), 1, M.head, out=0.002)
    return assemble("boxTruck", outdir, parts, player_wheels("boxTruck"), tails + brakes + heads + beacons)


# ---- the armoured transporter ---------------------------------------------------------------------------------

def armored_truck(outdir):
    reset(("AT 7020", "AT 7020"))
    hw, front, rear, axles, r = extent("armoredTruck")
    yc, R = r, r + 0.12
    parts = []
    # The hull with its sloped armoured nose and a chamfered roof edge.
    prof = bottom_with_arches(rear, front - 0.02, 0.62, axles, yc, R)
    prof += [(front, 0.7), (front, 1.45), (front - 0.35, 1.9), (front - 1.25, 2.85), (front - 1.45, 3.0),
             (rear + 0.1, 3.0), (rear, 2.9)]
    hull = C.profile("Hull", prof, hw, M.body, bevel=0.06, segments=2, angle=30)
    # Chamfer the hull's upper sides inward (armour plates lean in).
    C.warp(hull, lambda x, y, z: (x * (1 - 0.07 * max(0.0, (y - 2.1) / 0.9)), y, z))
    parts.append(sw(hull, "Olive"))
    parts.append(pbox("Hatch", 0.45, (3.0, 3.12), (-1.6, -0.7), "OliveDark", bevel=0.03))
    parts.append(pbox("HatchRing", 0.52, (2.98, 3.04), (-1.7, -0.6), "Dark", bevel=0.01))
    for s in (-1, 1):
        # Side skirts over the wheels' tops, bolted plates, vision slits.
        for k, (z0, z1) in enumerate(gaps(rear + 0.05, front - 0.3, axles, R)):
            parts.append(pbox("Skirt%d%d" % (k, s), xr(s, hw - 0.02, hw + 0.03), (0.62, 1.15), (z0, z1), "OliveDark",
                              bevel=0.02))
        for k, a in enumerate(axles):
            parts.append(arch_trim("Arch%d%d" % (k, s), s, hw, a, yc, R, width=0.1))
        parts.append(pbox("Band%d" % s, xr(s, hw - 0.02, hw + 0.012), (1.65, 1.9), (rear - 0.01, front - 1.0), "White",
                          bevel=0.02))
        for k, z in enumerate((-2.9, -1.3, 0.3)):
            parts += window("Slit%d%d" % (k, s), s, hw - 0.12, (2.3, 2.48), (z, z + 0.8), bars=0)
        for k in range(5):
            z = rear + 0.5 + k * 1.6
            for y in (1.3, 2.7):
                parts.append(chrome_box("Bolt%d%d%d" % (k, s, int(y * 10)), xr(s, hw + 0.005, hw + 0.025),
                                        (y - 0.02, y + 0.02), (z - 0.02, z + 0.02), bevel=0))
        parts += mirror("Mirror%d" % s, s, hw, 2.2, front - 1.2, drop=0.3)
        parts.append(pbox("Step%d" % s, xr(s, hw - 0.1, hw + 0.08), (0.72, 0.78), (front - 1.6, front - 1.1), "Steel",
                          bevel=0))
    parts += wheel_arch_liners(hw, axles, yc, R)
    parts.append(pbox("Underbody", 0.9, (0.45, 0.7), (rear + 0.3, front - 0.3), "Dark", bevel=0))
    # The visor on the slope, in a frame, with armoured louvres.
    visor = ((front - 0.35, 1.9), (front - 1.25, 2.85), 0.25, 0.8)
    parts.append(slab("VisorFrame", visor, hw - 0.3, 0.0, 0.018, M.body, "Dark", grow=0.06))
    parts.append(slab("Visor", visor, hw - 0.38, 0.018, 0.026, M.glass))
    parts.append(pbox("Ram", hw + 0.05, (0.62, 1.0), (front - 0.05, front + 0.2), "Dark", bevel=0.04))
    for k in range(4):
        x = -0.9 + k * 0.6
        parts.append(pbox("RamRib%d" % k, (x - 0.04, x + 0.04), (0.62, 1.0), (front + 0.2, front + 0.24), "Steel",
                          bevel=0))
    parts += grille("Grille", 0.6, (1.05, 1.38), front, slats=5, colour="Dark")
    parts += lamp_housing("HeadLamp", 0.85, 1.2, front, (0.22, 0.16, 0.03), 1)
    parts += plate("PlateFront", (0, 0.8, front + 0.24), "+z")
    # The back: heavy doors, hinges, lamps in cages, bumper, plate, steps.
    parts.append(pbox("RearDoors", (-hw + 0.15, hw - 0.15), (1.05, 2.85), (rear - 0.03, rear + 0.01), "OliveDark",
                      bevel=0.02))
    parts.append(pbox("DoorSeam", (-0.01, 0.01), (1.05, 2.85), (rear - 0.04, rear - 0.03), "Dark", bevel=0))
    for s in (-1, 1):
        for k, y in enumerate((1.3, 2.6)):
            parts.append(chrome_box("Hinge%d%d" % (k, s), (s * (hw - 0.18) - 0.06, s * (hw - 0.18) + 0.06),
                                    (y - 0.05, y + 0.05), (rear - 0.06, rear - 0.03), bevel=0))
        parts.append(chrome_box("Bar%d" % s, (s * 0.15 - 0.02, s * 0.15 + 0.02), (1.5, 2.1), (rear - 0.07, rear - 0.03),
                                bevel=0))
    parts.append(pbox("RearStep", (-0.6, 0.6), (0.6, 0.66), (rear - 0.35, rear), "Steel", bevel=0))
    # High-visibility checks across the doors and the word over them, for the car behind.
    parts.append(decal("RearChecks", (0, 1.35, rear - 0.041), 1.5, 0.25, "-z", REGION_CHECKS))
    parts.append(decal("RearPolice", (0, 2.45, rear - 0.041), 1.6, 0.2, "-z", REGION_POLICE))
    parts += lamp_housing("TailLamp", 1.0, 1.3, rear, (0.2, 0.28, 0.03), -1, "TailRed")
    parts.append(bumper("BumperRear", hw, (0.62, 0.95), (rear - 0.14, rear + 0.1)))
    parts += plate("PlateRear", (0, 0.78, rear - 0.14), "-z")
    bar, beacons = light_bar(3.0, front - 1.95, 1.0)
    parts += bar
    tails = lamp_lenses("TailLamp", 1.0, 1.3, rear - 0.03, (0.18, 0.26, 0.015), -1, M.tail)
    brakes = lamp_lenses("BrakeLamp", 1.0, 1.3, rear - 0.03, (0.19, 0.27, 0.02), -1, M.brake, out=0.012)
    heads = lamp_lenses("HeadLampGlow", 0.85, 1.2, front + 0.03, (0.2, 0.14, 0.01), 1, M.head, out=0.002)
    return assemble("armoredTruck", outdir, parts, player_wheels("armoredTruck"), tails + brakes + heads + beacons)


# ---- the police pickup --------------------------------------------------------------------------------------

def pickup_truck(outdir):
    reset(("PK 6208", "PK 6208"))
    hw, front, rear, axles, r = extent("pickupTruck")
    yc, R = r, r + 0.08
    parts = []
    cab0, cab1 = -0.4, 1.05
    prof = bottom_with_arches(rear, front - 0.02, 0.5, axles, yc, R)
    prof += [(front, 0.55), (front, 1.05), (front - 0.1, 1.3), (cab1 + 0.1, 1.36), (rear + 0.05, 1.32),
             (rear, 1.25)]
    lower = C.profile("Lower", prof, hw, M.body, bevel=0.07, segments=3, angle=30)
    parts.append(sw(lower, "Black"))
    # The cabin: raked screen, roof, a white door band.
    cprof = [(cab1 + 0.1, 1.34), (cab1 - 0.38, 1.98), (cab0 + 0.12, 2.0), (cab0, 1.34)]
    cabin = C.profile("Cabin", cprof, hw - 0.06, M.body, bevel=0.06, segments=2, angle=25)
    C.warp(cabin, lambda x, y, z: (x * (1 - 0.09 * max(0.0, (y - 1.34) / 0.66)), y, z))
    parts.append(sw(cabin, "White"))
    for s in (-1, 1):
        parts.append(pbox("Doors%d" % s, xr(s, hw - 0.05, hw + 0.012), (0.72, 1.3), (cab0 + 0.05, cab1 - 0.05), "White",
                          bevel=0.02))
        parts.append(pbox("DoorLine%d" % s, xr(s, hw, hw + 0.016), (0.68, 0.72), (rear + 0.05, front - 0.1), "Yellow",
                          bevel=0))
        parts.append(decal("Police%d" % s, (s * (hw + 0.018), 1.0, (cab0 + cab1) / 2 + 0.02), 1.25, 0.22,
                           "+x" if s > 0 else "-x", REGION_POLICE))
        parts.append(pbox("Pillar%d" % s, xr(s, hw - 0.12, hw - 0.07), (1.36, 1.96), ((cab0 + cab1) / 2 - 0.18,
                          (cab0 + cab1) / 2 - 0.1), "Black", bevel=0))
        # Side glass follows the cabin's lean.
        parts.append(glass_box("SideGlass%d" % s, xr(s, hw - 0.13, hw - 0.06), (1.4, 1.9), (cab0 + 0.12, cab1 - 0.3),
                               bevel=0))
        for k, a in enumerate(axles):
            parts.append(arch_trim("Arch%d%d" % (k, s), s, hw, a, yc, R, width=0.07))
        parts.append(handle("Handle%d" % s, s, hw + 0.012, 1.15, cab0 + 0.55))
        parts += mirror("Mirror%d" % s, s, hw - 0.06, 1.42, cab1 - 0.15, drop=0.18)
        # The bed's sides and the cage over it: rail, posts, mesh of bars.
        parts.append(pbox("BedSide%d" % s, xr(s, hw - 0.08, hw), (1.25, 1.4), (rear + 0.05, cab0 - 0.05), "Black",
                          bevel=0.02))
        parts.append(chrome_box("Rail%d" % s, xr(s, hw - 0.06, hw - 0.01), (1.65, 1.7), (rear + 0.1, cab0 - 0.05)))
        for k, z in enumerate((rear + 0.12, (rear + cab0) / 2, cab0 - 0.07)):
            parts.append(chrome_box("Post%d%d" % (k, s), xr(s, hw - 0.06, hw - 0.01), (1.35, 2.02), (z - 0.03, z + 0.03)))
        for k in range(5):
            z = rear + 0.3 + k * ((cab0 - rear - 0.4) / 5)
            parts.append(chrome_box("Mesh%d%d" % (k, s), xr(s, hw - 0.05, hw - 0.03), (1.4, 1.98), (z - 0.01, z + 0.01),
                                    bevel=0))
    parts.append(chrome_box("CageTop", hw - 0.03, (1.98, 2.04), (rear + 0.1, cab0 - 0.05)))
    parts.append(pbox("Bed", hw - 0.08, (0.95, 1.05), (rear + 0.08, cab0 - 0.05), "Dark", bevel=0))
    parts.append(pbox("Tailgate", (-hw + 0.05, hw - 0.05), (0.8, 1.38), (rear - 0.02, rear + 0.08), "Black", bevel=0.02))
    parts += wheel_arch_liners(hw, axles, yc, R)
    parts.append(pbox("Underbody", 0.65, (0.4, 0.55), (rear + 0.3, front - 0.3), "Dark", bevel=0))
    screen = ((cab1 + 0.1, 1.34), (cab1 - 0.38, 1.98), 0.08, 0.92)
    parts.append(slab("ScreenFrame", screen, hw - 0.14, 0.0, 0.012, M.body, "Dark", grow=0.03))
    parts.append(slab("Windscreen", screen, hw - 0.2, 0.012, 0.02, M.glass))
    back = ((cab0, 1.34), (cab0 + 0.12, 2.0), 0.12, 0.85)
    parts.append(slab("BackGlass", back, hw - 0.3, -0.014, -0.004, M.glass))
    parts += grille("Grille", 0.55, (0.75, 1.12), front, slats=4, colour="Dark")
    parts += push_bar("PushBar", 0.45, (0.5, 1.1), front + 0.14)
    parts += lamp_housing("HeadLamp", 0.72, 1.0, front, (0.3, 0.14, 0.03), 1)
    parts.append(bumper("BumperFront", hw, (0.5, 0.72), (front - 0.1, front + 0.1), "Steel", bevel=0.04))
    parts += plate("PlateFront", (0, 0.6, front + 0.1), "+z")
    parts += lamp_housing("TailLamp", 0.88, 1.08, rear, (0.14, 0.34, 0.03), -1, "TailRed")
    parts.append(bumper("BumperRear", hw, (0.5, 0.72), (rear - 0.12, rear + 0.08), "Steel", bevel=0.04))
    parts += plate("PlateRear", (0, 0.95, rear - 0.02), "-z")
    bar, beacons = light_bar(2.0, (cab0 + cab1) / 2 - 0.05, 1.1)
    parts += bar
    tails = lamp_lenses("TailLamp", 0.88, 1.08, rear - 0.03, (0.12, 0.32, 0.015), -1, M.tail)
    brakes = lamp_lenses("BrakeLamp", 0.88, 1.08, rear - 0.03, (0.13, 0.33, 0.02), -1, M.brake, out=0.012)
    heads = lamp_lenses("HeadLampGlow", 0.72, 1.0, front + 0.03, (0.28, 0.12, 0.01), 1, M.head, out=0.002)
    return assemble("pickupTruck", outdir, parts, player_wheels("pickupTruck"), tails + brakes + heads + beacons)


# ---- the heavy lorry ------------------------------------------------------------------------------------------

def heavy_truck(outdir):
    reset(("HT 8042", "HT 8042"))
    hw, front, rear, axles, r = extent("heavyTruck")
    yc, R = r, r + 0.12
    parts = []
    cab0 = front - 1.9
    # A tall cab with a slightly raked face and a roof fairing.
    prof = bottom_with_arches(cab0, front - 0.02, 0.65, [axles[0]], yc, R)
    prof += [(front, 0.7), (front, 2.2), (front - 0.12, 3.25), (front - 0.3, 3.4), (cab0, 3.4)]
    cab = C.profile("Cab", prof, hw - 0.03, M.body, bevel=0.09, segments=3, angle=30)
    parts.append(sw(cab, "TruckBlue"))
    fair = [(front - 0.35, 3.38), (front - 1.1, 3.78), (cab0 + 0.1, 3.78), (cab0 + 0.1, 3.38)]
    fairing = C.profile("Fairing", fair, hw - 0.12, M.body, bevel=0.06, segments=2, angle=25)
    parts.append(sw(fairing, "TruckBlue"))
    cont = [(rear, 1.3), (cab0 - 0.15, 1.3), (cab0 - 0.15, 3.55), (rear, 3.55)]
    parts.append(sw(C.profile("Container", cont, hw, M.body, bevel=0.04, segments=2), "Container"))
    for k in range(10):
        z = rear + 0.3 + k * ((cab0 - 0.15 - rear - 0.6) / 9)
        for s in (-1, 1):
            parts.append(pbox("Rib%d%d" % (k, s), xr(s, hw - 0.01, hw + 0.02), (1.34, 3.5), (z - 0.03, z + 0.03),
                              "Steel", bevel=0))
    parts.append(pbox("Chassis", 0.45, (0.7, 1.3), (rear + 0.2, cab0), "Dark", bevel=0))
    for s in (-1, 1):
        parts.append(pbox("Band%d" % s, xr(s, hw - 0.01, hw + 0.025), (1.6, 1.85), (rear - 0.01, cab0 - 0.2), "Yellow",
                          bevel=0))
        parts.append(pbox("CabBand%d" % s, xr(s, hw - 0.04, hw - 0.018), (1.6, 1.85), (cab0, front - 0.05), "White",
                          bevel=0))
        parts += window("CabWin%d" % s, s, hw - 0.03, (2.35, 3.1), (front - 0.95, front - 0.25))
        parts.append(handle("Handle%d" % s, s, hw - 0.03, 2.2, front - 1.2))
        for k, a in enumerate(axles):
            parts.append(arch_trim("Arch%d%d" % (k, s), s, hw - 0.03 if k == 0 else hw - 0.25, a, yc, R, width=0.1))
        parts.append(chrome_box("SideGuard%d" % s, xr(s, hw - 0.12, hw - 0.08), (0.85, 1.02),
                                (axles[1] + R + 0.2, axles[0] - R - 0.2)))
        parts.append(pbox("Tank%d" % s, xr(s, hw - 0.6, hw - 0.15), (0.7, 1.15), (cab0 - 1.3, cab0 - 0.3), "Steel",
                          bevel=0.12, segments=3))
        parts += mirror("Mirror%d" % s, s, hw - 0.03, 2.9, front - 0.3, drop=0.55)
        parts.append(pbox("Steps%d" % s, xr(s, hw - 0.2, hw - 0.0), (0.72, 0.8), (front - 1.5, front - 1.0), "Steel",
                          bevel=0))
        # Rear wheels sit under the container: a mudguard over them.
        parts.append(pbox("Mudguard%d" % s, xr(s, hw - 0.6, hw - 0.1), (1.18, 1.28),
                          (axles[1] - R - 0.05, axles[1] + R + 0.05), "Dark", bevel=0.02))
    parts.append(sw(C.cylinder("Exhaust", (hw + 0.06, 2.6, cab0 - 0.12), 0.09, 1.8, M.chrome, axis="y", verts=12),
                    "Steel"))
    parts += wheel_arch_liners(hw - 0.03, [axles[0]], yc, R)
    screen = ((front, 2.2), (front - 0.12, 3.25), 0.1, 0.9)
    parts.append(slab("ScreenFrame", screen, hw - 0.12, 0.0, 0.016, M.body, "Dark", grow=0.05))
    parts.append(slab("Windscreen", screen, hw - 0.2, 0.016, 0.024, M.glass))
    parts.append(pbox("Visor", hw - 0.15, (3.2, 3.28), (front - 0.1, front + 0.18), "Dark", bevel=0.02))
    parts += grille("Grille", 0.78, (1.3, 2.1), front, slats=6)
    parts += lamp_housing("HeadLamp", 0.9, 1.18, front, (0.36, 0.2, 0.03), 1)
    parts += lamp_housing("Indicator", 1.15, 1.18, front, (0.1, 0.12, 0.02), 1, "Amber")
    parts.append(bumper("BumperFront", hw, (0.6, 1.0), (front - 0.08, front + 0.15)))
    parts += plate("PlateFront", (0, 0.8, front + 0.15), "+z")
    # The container's back: doors with lock bars, lamps on the underride bar.
    parts.append(pbox("RearDoors", (-hw + 0.06, hw - 0.06), (1.35, 3.5), (rear - 0.02, rear + 0.01), "Container",
                      bevel=0.01))
    parts.append(pbox("DoorSeam", (-0.01, 0.01), (1.35, 3.5), (rear - 0.03, rear - 0.02), "Trim", bevel=0))
    for x in (-0.8, -0.3, 0.3, 0.8):
        parts.append(chrome_box("LockBar%d" % int(x * 10), (x - 0.025, x + 0.025), (1.4, 3.45), (rear - 0.06, rear - 0.02),
                                bevel=0))
    parts.append(decal("RearChecks", (0, 1.7, rear - 0.061), 2.2, 0.28, "-z", REGION_CHECKS))
    parts.append(pbox("Reflector", (-hw + 0.1, hw - 0.1), (1.38, 1.45), (rear - 0.035, rear - 0.02), "Reflector",
                      bevel=0))
    parts.append(pbox("UnderrideBar", hw - 0.1, (0.62, 0.85), (rear - 0.1, rear + 0.1), "Dark", bevel=0.03))
    parts.append(pbox("LampBar", hw - 0.05, (0.9, 1.12), (rear + 0.0, rear + 0.3), "Dark", bevel=0.02))
    parts += lamp_housing("TailLamp", 1.0, 1.0, rear, (0.3, 0.16, 0.03), -1, "TailRed")
    parts += plate("PlateRear", (0, 0.73, rear - 0.1), "-z")
    bar, beacons = light_bar(3.78, front - 0.9, 1.3)
    parts += bar
    tails = lamp_lenses("TailLamp", 1.0, 1.0, rear - 0.03, (0.28, 0.14, 0.015), -1, M.tail)
    brakes = lamp_lenses("BrakeLamp", 1.0, 1.0, rear - 0.03, (0.29, 0.15, 0.02), -1, M.brake, out=0.012)
    heads = lamp_lenses("HeadLampGlow", 0.9, 1.18, front + 0.03, (0.34, 0.18, 0.01), 1, M.head, out=0.002)
    return assemble("heavyTruck", outdir, parts, player_wheels("heavyTruck"), tails + brakes + heads + beacons)


# ---- cars: the patrol car, the traffic car, the parked cars ------------------------------------------------------

def car_shell(style, hw=0.95, front=2.25, rear=-2.25):
    """A car's painted shell and its glass house, by style: "saloon" (a boot), "hatch" (a
    short car with a steep tail), "estate" (a long roof). Returns (paint parts, other parts)."""
    hx, hz, r, w = CAR_WHEELS
    yc, R = r, r + 0.06
    if style == "hatch":
        front, rear = 1.95, -1.95
    low = bottom_with_arches(rear + 0.05, front - 0.05, 0.32, (hz if style != "hatch" else 1.25,
                                                               -hz if style != "hatch" else -1.25), yc, R)
    if style == "saloon":
        top = [(front, 0.38), (front + 0.02, 0.72), (front - 0.15, 0.9), (0.85, 1.0), (-1.55, 1.02),
               (rear + 0.15, 0.98), (rear - 0.02, 0.8), (rear, 0.42)]
        house = [(0.85, 0.99), (0.1, 1.45), (-0.95, 1.47), (-1.5, 1.0)]
    elif style == "estate":
        top = [(front, 0.38), (front + 0.02, 0.72), (front - 0.15, 0.9), (0.85, 1.0), (rear + 0.1, 1.02),
               (rear - 0.02, 0.8), (rear, 0.42)]
        house = [(0.85, 0.99), (0.1, 1.45), (rear + 0.25, 1.47), (rear + 0.08, 1.0)]
    elif style == "coupe":
        top = [(front, 0.38), (front + 0.02, 0.7), (front - 0.15, 0.84), (0.7, 0.89), (-1.6, 0.93),
               (rear + 0.1, 0.93), (rear - 0.02, 0.76), (rear, 0.42)]
        house = [(0.7, 0.88), (-0.2, 1.24), (-1.0, 1.26), (-1.75, 0.92)]
    else:
        top = [(front, 0.38), (front + 0.02, 0.7), (front - 0.15, 0.88), (0.75, 0.98), (rear + 0.1, 1.02),
               (rear - 0.02, 0.8), (rear, 0.42)]
        house = [(0.75, 0.97), (0.05, 1.42), (rear + 0.3, 1.44), (rear + 0.06, 1.0)]
    shell = C.profile("Shell", low + top, hw, M.paint, bevel=0.1, segments=2, angle=30)
    # Round the nose and tail in plan, and let the sides tuck under a little.
    C.warp(shell, lambda x, y, z: (x * (1 - 0.06 * max(0.0, abs(z) - (front - 0.6)) ** 1.0
                                        - 0.04 * max(0.0, (0.5 - y) / 0.2)), y, z))
    glasshouse = C.profile("House", house, hw - 0.08, M.glass, bevel=0.05, segments=2, angle=20)
    ylo, yhi = house[0][1], house[2][1]

    def tumble(x, y, z):  # the glass house leans in towards the roof
        return x * (1 - 0.14 * max(0.0, (y - ylo) / (yhi - ylo))), y, z
    C.warp(glasshouse, tumble)
    roof_pts = [(house[1][0] - 0.05, house[1][1]), (house[2][0] + 0.05, house[2][1]),
                (house[2][0] + 0.05, house[2][1] + 0.05), (house[1][0] - 0.05, house[1][1] + 0.05)]
    roof = C.profile("RoofPanel", roof_pts, hw - 0.2, M.paint, bevel=0.03, segments=2)
    paint = [shell, roof]
    other = [glasshouse]
    # Pillars between the windows, the sill, mirrors, handles.
    for s in (-1, 1):
        zb = (house[1][0] + house[2][0]) / 2
        pil = pbox("BPillar%d" % s, xr(s, hw - 0.16, hw - 0.065), (ylo, yhi - 0.03), (zb - 0.05, zb + 0.05), "Black",
                   bevel=0)
        C.warp(pil, tumble)
        other.append(pil)
        other += mirror("Mirror%d" % s, s, hw - 0.06, ylo + 0.03, house[0][0] - 0.12, drop=0.1)
        for z in (0.3, -0.75):
            other.append(handle("Handle%d%d" % (s, int(z * 10)), s, hw - 0.005, ylo - 0.12, z))
        other.append(pbox("Sill%d" % s, xr(s, hw - 0.1, hw + 0.005), (0.3, 0.4), (rear + 0.5, front - 0.5), "Dark",
                          bevel=0.02))
        for k, a in enumerate((hz, -hz) if style != "hatch" else (1.25, -1.25)):
            other.append(arch_trim("Arch%d%d" % (k, s), s, hw - 0.03, a, yc, R, width=0.04, depth=0.08))
    other += wheel_arch_liners(hw - 0.05, (hz, -hz) if style != "hatch" else (1.25, -1.25), yc, R)
    other.append(pbox("Underbody", 0.75, (0.22, 0.4), (rear + 0.3, front - 0.3), "Dark", bevel=0))
    other.append(bumper("BumperFront", hw + 0.02, (0.3, 0.52), (front - 0.1, front + 0.08), "Dark", bevel=0.05))
    other.append(bumper("BumperRear", hw + 0.02, (0.3, 0.52), (rear - 0.08, rear + 0.1), "Dark", bevel=0.05))
    other += grille("Grille", 0.45, (0.56, 0.72), front + 0.01, slats=2, colour="Dark")
    other += lamp_housing("HeadLamp", 0.64, 0.78, front - 0.01, (0.3, 0.12, 0.03), 1)
    other += lamp_housing("TailLamp", 0.68, 0.8, rear + 0.01, (0.28, 0.13, 0.03), -1, "TailRed")
    other += plate("PlateFront", (0, 0.42, front + 0.08), "+z", w=0.46, h=0.11)
    other += plate("PlateRear", (0, 0.62, rear - 0.02), "-z", w=0.46, h=0.11)
    return paint, other, front, rear


def car_lamps(front, rear):
    tails = lamp_lenses("TailLamp", 0.68, 0.8, rear + 0.01 - 0.03, (0.26, 0.11, 0.012), -1, M.tail)
    heads = lamp_lenses("HeadLampGlow", 0.64, 0.78, front - 0.01 + 0.03, (0.28, 0.1, 0.01), 1, M.head, out=0.002)
    return tails, heads


def police_car(outdir):
    reset(("PC 2026", "PC 2026"))
    M.paint = M.body
    paint, other, front, rear = car_shell("saloon")
    for o in paint:
        sw(o, "White")
    for s in (-1, 1):
        other.append(pbox("Doors%d" % s, xr(s, 0.9, 0.962), (0.48, 0.86), (-1.25, 0.75), "PoliceBlue", bevel=0.02))
        other.append(pbox("Line%d" % s, xr(s, 0.9, 0.966), (0.86, 0.9), (-2.1, 2.1), "Yellow", bevel=0))
        other.append(decal("Police%d" % s, (s * 0.968, 0.67, -0.25), 1.5, 0.19, "+x" if s > 0 else "-x", REGION_POLICE))
    other += push_bar("PushBar", 0.38, (0.3, 0.78), front + 0.1)
    other.append(decal("RearPolice", (0, 0.74, rear - 0.024), 0.76, 0.095, "-z", REGION_POLICE))
    bar, beacons = light_bar(1.47, -0.45, 1.1)
    other += bar
    tails, heads = car_lamps(front, rear)
    brakes = lamp_lenses("BrakeLamp", 0.68, 0.8, rear + 0.01 - 0.03, (0.27, 0.12, 0.02), -1, M.brake, out=0.012)
    return assemble("policeCar", outdir, paint + other, wheels_at(CAR_WHEELS, small=True), tails + brakes + heads + beacons,
                    ao=256)


def traffic_car(outdir):
    """The town's moving car: its painted panels are the separate node "Paint" in white, so
    one mesh serves every colour (the scene tints it)."""
    reset(("TC 7462", "TC 7462"))
    M.paint = C.material("Paint", (1, 1, 1), roughness=0.28)
    paint, other, front, rear = car_shell("saloon")
    tails, heads = car_lamps(front, rear)
    for o in paint:
        C.finish(o)
    return assemble("trafficCar", outdir, other, wheels_at(CAR_WHEELS, small=True), tails + heads, paint_parts=paint,
                    ao=256)


SPORTS_WHEELS = (0.92, 1.4, 0.34, 0.26)
SPORTS_HOOD = (0, 0.87, 1.45)  # the bonnet panel's centre: its node's origin


def sports_car(outdir):
    """The stories' low coupe: white "Paint" panels for the scene to tint, a spoiler, and its
    bonnet panel apart ("Hood", origin at its centre) so a wreck can bend it up."""
    reset(("SX 4700", "SX 4700"))
    M.paint = C.material("Paint", (1, 1, 1), roughness=0.24)
    paint, other, front, rear = car_shell("coupe", front=2.2, rear=-2.2)
    hood = C.profile("Hood", [(front - 0.2, 0.855), (0.75, 0.9), (0.75, 0.915), (front - 0.2, 0.87)], 0.8, M.paint,
                     bevel=0.006, segments=1)
    C.set_origin(hood, SPORTS_HOOD)
    for s in (-1, 1):
        other.append(pbox("SpoilerPost%d" % s, (s * 0.6 - 0.03, s * 0.6 + 0.03), (0.9, 1.05), (rear + 0.15, rear + 0.25),
                          "Dark", bevel=0))
    other.append(pbox("Spoiler", 0.88, (1.04, 1.09), (rear + 0.05, rear + 0.38), "Dark", bevel=0.02, segments=1))
    tails, heads = car_lamps(front, rear)
    for o in paint + [hood]:
        C.finish(o)
    return assemble("sportsCar", outdir, other, wheels_at(SPORTS_WHEELS, small=True), tails + heads,
                    extra_baked=[hood], paint_parts=paint, ao=256)


def parked_car(outdir, name, style, colour, plates):
    """A parked car in one colour, its lamps dark: a single node "Body" (and its wheels)."""
    reset(plates)
    M.paint = M.body
    paint, other, front, rear = car_shell(style)
    for o in paint:
        sw(o, colour)
    return assemble(name, outdir, paint + other, wheels_at(CAR_WHEELS if style != "hatch" else
                                                           (0.9, 1.25, 0.34, 0.24), small=True), [], ao=128)


def main():
    outdir = C.outdir_from_argv()
    only = sys.argv[sys.argv.index("--") + 2:] if "--" in sys.argv else []
    jobs = [
        ("bus", lambda: bus(outdir)),
        ("boxTruck", lambda: box_truck(outdir)),
        ("armoredTruck", lambda: armored_truck(outdir)),
        ("pickupTruck", lambda: pickup_truck(outdir)),
        ("heavyTruck", lambda: heavy_truck(outdir)),
        ("policeCar", lambda: police_car(outdir)),
        ("trafficCar", lambda: traffic_car(outdir)),
        ("sportsCar", lambda: sports_car(outdir)),
        ("parkedSaloon", lambda: parked_car(outdir, "parkedSaloon", "saloon", "Red", ("KR 2864", "KR 2864"))),
        ("parkedHatch", lambda: parked_car(outdir, "parkedHatch", "hatch", "Navy", ("VY 4072", "VY 4072"))),
        ("parkedEstate", lambda: parked_car(outdir, "parkedEstate", "estate", "Green", ("EL 6820", "EL 6820"))),
    ]
    for name, job in jobs:
        if not only or name in only:
            job()


main()
