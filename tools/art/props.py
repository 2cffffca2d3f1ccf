"""Street furniture, modelled from code (run by tools/art/build.py):

    blender -b --factory-startup -t 3 -P tools/art/props.py -- OUTDIR [NAME ...]

Writes props/street_lamp (its head lights at night), traffic_light, bench, bin, bus_stop,
fence (a 2.5 m bay) and fence_run (eight bays), cone, bollard, police_barrier and the road signs sign_stop, sign_no_entry,
sign_parking, sign_speed. Each stands on y = 0 at its origin and faces forward (+z): the
lamp's and the traffic light's arms reach forward over the road. Ambient occlusion is baked
on the second UV set; pieces of more than a few hundred triangles also have a _LOD1.
"""

import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from artlib import common as C
from artlib import town_geo as G
from artlib import town_paint as P

METAL = (0.16, 0.17, 0.19)
GALV = (0.55, 0.57, 0.6)


def done(name, obj, outdir, ao=64, distance=0.5, lod=False, ground=True):
    G.ao_uvs(obj)
    P.bake([obj], size=ao, samples=24, distance=distance, ground=ground, floor=0.35)
    objs = [obj]
    if lod is True:
        objs.append(G.finish_lod(obj))
    elif lod:
        # A decimated copy for the distance (thin poles and slats collapse under it: only
        # for pieces that keep their shape).
        objs.append(C.make_lod(obj, lod))
    G.drop_detail_attribute(*objs)
    path = C.export_glb(os.path.join(outdir, name + ".glb"))
    C.report("props/" + name, path, objs)


def smooth(obj, angle=45):
    me = obj.data
    me.polygons.foreach_set("use_smooth", [True] * len(me.polygons))
    me.use_auto_smooth = True
    me.auto_smooth_angle = math.radians(angle)
    return obj


def street_lamp(outdir):
    """A 6.5 m pole on a base, its arm curving out 1.7 m over the road to a flat lantern."""
    C.reset()
    pole = C.material("LampPole", METAL, roughness=0.45, metallic=0.7)
    head = C.material("LampHead", (0.22, 0.23, 0.25), roughness=0.4, metallic=0.6)
    glow = C.material("LampGlass_Night", (0.9, 0.88, 0.8), roughness=0.2, emission=(1.0, 0.85, 0.55))
    b = G.Builder("street_lamp")
    b.cylinder((0, 0), 0.16, 0, 0.9, pole, segments=10)
    b.cylinder((0, 0), 0.09, 0.9, 6.2, pole, segments=8, cap=False, radius_top=0.065)
    # The arm: a few straight pieces round a bend, up and out toward +z.
    pts = [(0, 6.2, 0)]
    for k in range(1, 5):
        a = k / 4 * math.pi / 2
        pts.append((0, 6.2 + 0.35 * math.sin(a), 0.35 * (1 - math.cos(a))))
    pts.append((0, 6.55, 1.6))
    for p, q in zip(pts, pts[1:]):
        b.tube(p, q, 0.05, pole, segments=6)
    # The lantern: a tapered hood over a glowing lens.
    b.box(-0.28, 0.28, 6.42, 6.6, 1.25, 2.05, head)
    b.box(-0.22, 0.22, 6.34, 6.42, 1.33, 1.97, glow, skip=("top",))
    obj = smooth(b.build())
    done("street_lamp", obj, outdir, distance=0.8)


def traffic_light(outdir):
    """A signal pole at the corner with a head on the pole and a mast arm reaching 5 m over the
    road (+x) with a second head; both face forward (+z), the green lamp lit."""
    C.reset()
    pole = C.material("SignalPole", (0.2, 0.21, 0.22), roughness=0.5, metallic=0.6)
    housing = C.material("SignalHousing", (0.08, 0.08, 0.09), roughness=0.5)
    red = C.material("SignalRed", (0.25, 0.03, 0.02), roughness=0.2)
    amber = C.material("SignalAmber", (0.25, 0.15, 0.02), roughness=0.2)
    green = C.material("SignalGreen", (0.1, 0.8, 0.35), roughness=0.2, emission=(0.15, 1.0, 0.45))
    b = G.Builder("traffic_light")
    b.cylinder((0, 0), 0.18, 0, 0.4, pole, segments=10)
    b.cylinder((0, 0), 0.1, 0.4, 5.8, pole, segments=8, radius_top=0.085)
    b.tube((0, 5.5, 0), (5.2, 5.6, 0), 0.07, pole, segments=6)
    b.tube((0, 4.6, 0), (1.8, 5.5, 0), 0.04, pole, segments=4, detail=True)

    def head(x, y, z):
        b.box(x - 0.2, x + 0.2, y - 1.0, y, z - 0.15, z + 0.15, housing)
        b.box(x - 0.3, x + 0.3, y - 1.1, y + 0.1, z - 0.2, z - 0.15, housing, detail=True)  # the back plate
        for k, m in enumerate((red, amber, green)):
            cy = y - 0.18 - k * 0.32
            ring = [(x + 0.12 * math.cos(2 * math.pi * i / 10), cy + 0.12 * math.sin(2 * math.pi * i / 10), z + 0.16)
                    for i in range(10)]
            b.face(ring, [(0.5 + 0.5 * math.cos(2 * math.pi * i / 10), 0.5 + 0.5 * math.sin(2 * math.pi * i / 10))
                          for i in range(10)], m, (0, 0, 1))
            b.box(x - 0.15, x + 0.15, cy + 0.12, cy + 0.15, z + 0.15, z + 0.32, housing, detail=True,
                  skip=("bottom",))  # visor
    head(0.3, 3.6, 0.0)
    head(4.6, 5.5, 0.0)
    b.box(-0.14, 0.14, 1.1, 1.4, 0.08, 0.2, housing, detail=True)  # the push-button box
    obj = smooth(b.build(), 30)
    done("traffic_light", obj, outdir, distance=0.6, lod=True)


def bench(outdir):
    """A park bench 1.8 m long: wooden slats on two cast iron frames, facing forward."""
    C.reset()
    wood = C.material("BenchWood", (0.42, 0.24, 0.12), roughness=0.75)
    iron = C.material("BenchIron", (0.08, 0.09, 0.09), roughness=0.5, metallic=0.6)
    b = G.Builder("bench")
    for k in range(4):
        z = 0.22 - k * 0.13
        b.box(-0.9, 0.9, 0.42, 0.46, z - 0.05, z + 0.05, wood, tile=(1, 1))
    for k in range(3):
        y = 0.58 + k * 0.14
        b.box(-0.9, 0.9, y, y + 0.1, -0.25 - k * 0.03, -0.22 - k * 0.03, wood, tile=(1, 1))
    for x in (-0.75, 0.75):
        b.box(x - 0.03, x + 0.03, 0, 0.42, 0.18, 0.24, iron, skip=("bottom",))
        b.box(x - 0.03, x + 0.03, 0, 0.95, -0.3, -0.24, iron, skip=("bottom",))
        b.box(x - 0.03, x + 0.03, 0.38, 0.42, -0.26, 0.24, iron)
        b.box(x - 0.04, x + 0.04, 0.6, 0.64, -0.26, 0.3, iron, detail=True)  # the armrest
    obj = b.build()
    done("bench", obj, outdir, distance=0.4)


def bin_(outdir):
    """A litter bin 1 m high: a green drum on a post with a domed lid."""
    C.reset()
    drum = C.material("BinDrum", (0.05, 0.22, 0.12), roughness=0.5, metallic=0.3)
    lid = C.material("BinLid", (0.1, 0.1, 0.1), roughness=0.5, metallic=0.5)
    b = G.Builder("bin")
    b.cylinder((0, 0), 0.06, 0, 0.35, lid, segments=6, cap=False)
    b.cylinder((0, 0), 0.26, 0.3, 0.9, drum, segments=12, radius_top=0.28)
    b.cylinder((0, 0), 0.3, 0.9, 0.96, lid, segments=12, radius_top=0.26)
    b.cylinder((0, 0), 0.26, 0.96, 1.02, lid, segments=12, radius_top=0.12)
    b.box(-0.12, 0.12, 0.75, 0.85, 0.27, 0.3, lid, detail=True)  # the slot's lip
    obj = smooth(b.build())
    done("bin", obj, outdir, distance=0.3)


def bus_stop(outdir):
    """A bus shelter 4 x 1.5 x 2.5 m open to the road (+z): glass back and ends in steel frames,
    a roof, a bench, a lit timetable panel, and the stop's flag on a pole."""
    C.reset()
    frame = C.material("ShelterFrame", (0.25, 0.27, 0.3), roughness=0.45, metallic=0.7)
    glass = C.material("ShelterGlass", (0.55, 0.65, 0.7), roughness=0.05, alpha=0.35)
    roof = C.material("ShelterRoof", (0.85, 0.86, 0.88), roughness=0.5)
    panel = C.material("ShelterPanel_Night", (0.9, 0.9, 0.85), roughness=0.3, emission=(0.8, 0.8, 0.75))
    flag = C.material("StopFlag", (0.05, 0.2, 0.6), roughness=0.4)
    seat = C.material("ShelterSeat", (0.55, 0.57, 0.6), roughness=0.4, metallic=0.6)
    b = G.Builder("bus_stop")
    for x in (-2, 2):
        for z in (-0.7, 0.7):
            b.box(x - 0.05, x + 0.05, 0, 2.4, z - 0.05, z + 0.05, frame, skip=("bottom",))
    b.box(-2.1, 2.1, 2.4, 2.55, -0.85, 0.85, roof, tile=(2, 2))
    b.box(-1.95, 1.95, 0.15, 2.3, -0.73, -0.71, glass, skip=("top", "bottom", "left", "right"))
    for x in (-2, 2):
        b.box(x - 0.01, x + 0.01, 0.15, 2.3, -0.65, 0.2, glass, skip=("top", "bottom", "front", "back"))
    b.box(-2, 2, 2.2, 2.3, -0.75, -0.69, frame, detail=True)
    b.box(-2, 2, 0.1, 0.18, -0.75, -0.69, frame, detail=True)
    b.box(-1.5, 1.5, 0.45, 0.5, -0.62, -0.3, seat, detail=True)
    for x in (-1.3, 1.3):
        b.box(x - 0.03, x + 0.03, 0, 0.45, -0.5, -0.44, seat, detail=True, skip=("bottom",))
    b.box(1.3, 1.9, 0.8, 2.0, -0.69, -0.65, panel, skip=("back",))  # the lit timetable
    # The stop's flag: a pole beside the shelter with a round sign.
    b.cylinder((2.6, 0.5), 0.04, 0, 2.9, frame, segments=6, cap=False)
    b.box(2.35, 2.85, 2.5, 3.0, 0.46, 0.5, flag)
    obj = b.build()
    done("bus_stop", obj, outdir, ao=128, distance=0.8, lod=True)


def fence(outdir):
    """A 2.5 m bay of park railing 1.1 m high: two posts, rails and pointed bars (place end to end)."""
    C.reset()
    iron = C.material("FenceIron", (0.06, 0.07, 0.07), roughness=0.45, metallic=0.6)
    b = G.Builder("fence")
    for x in (-1.25, 1.25):
        b.box(x - 0.05, x + 0.05, 0, 1.2, -0.05, 0.05, iron, skip=("bottom",))
    for y in (0.15, 0.95):
        b.box(-1.2, 1.2, y, y + 0.04, -0.02, 0.02, iron)
    for k in range(1, 12):
        x = -1.25 + 2.5 * k / 12
        b.box(x - 0.012, x + 0.012, 0.05, 1.05, -0.012, 0.012, iron, skip=("top", "bottom"), detail=True)
        b.face([(x - 0.03, 1.05, 0), (x + 0.03, 1.05, 0), (x, 1.13, 0)], [(0, 0), (1, 0), (0.5, 1)], iron, (0, 0, 1),
               detail=True)
        b.face([(x - 0.03, 1.05, 0), (x, 1.13, 0), (x + 0.03, 1.05, 0)], [(0, 0), (0.5, 1), (1, 0)], iron, (0, 0, -1),
               detail=True)
    obj = b.build()
    done("fence", obj, outdir, distance=0.3, lod=True)


def fence_run(outdir):
    """Eight bays of the railing in one piece, 20 m along x (a long run costs one object)."""
    C.reset()
    iron = C.material("FenceRunIron", (0.06, 0.07, 0.07), roughness=0.45, metallic=0.6)
    b = G.Builder("fence_run")
    L = 20.0
    for k in range(9):
        x = -L / 2 + k * 2.5
        b.box(x - 0.05, x + 0.05, 0, 1.2, -0.05, 0.05, iron, skip=("bottom",))
    for y in (0.15, 0.95):
        b.box(-L / 2, L / 2, y, y + 0.04, -0.02, 0.02, iron)
    for k in range(1, 80):
        if k % 10 == 0:
            continue
        x = -L / 2 + L * k / 80
        b.box(x - 0.012, x + 0.012, 0.05, 1.05, -0.012, 0.012, iron, skip=("top", "bottom", "left", "right"),
              detail=True)
    obj = b.build()
    done("fence_run", obj, outdir, ao=128, distance=0.3, lod=True)


def cone(outdir):
    """A traffic cone 0.7 m high: orange with two reflective white bands on a square foot."""
    C.reset()
    orange = C.material("ConeOrange", (0.9, 0.25, 0.02), roughness=0.5)
    white = C.material("ConeBand", (0.92, 0.92, 0.9), roughness=0.3)
    foot = C.material("ConeFoot", (0.1, 0.1, 0.1), roughness=0.7)
    b = G.Builder("cone")
    b.box(-0.2, 0.2, 0, 0.04, -0.2, 0.2, foot, skip=("bottom",))
    rs = [(0.04, 0.16), (0.3, 0.115), (0.38, 0.1), (0.5, 0.078), (0.58, 0.064), (0.7, 0.03)]
    mats = [orange, white, orange, white, orange]
    for (y0, r0), (y1, r1), m in zip(rs, rs[1:], mats):
        b.cylinder((0, 0), r0, y0, y1, m, segments=12, cap=y1 == 0.7, radius_top=r1)
    obj = smooth(b.build(), 60)
    done("cone", obj, outdir, distance=0.2)


def bollard(outdir):
    """A steel bollard 1 m high with a domed cap and a reflective band."""
    C.reset()
    steel = C.material("BollardSteel", (0.12, 0.12, 0.13), roughness=0.4, metallic=0.7)
    band = C.material("BollardBand", (0.95, 0.95, 0.92), roughness=0.3)
    b = G.Builder("bollard")
    b.cylinder((0, 0), 0.11, 0, 0.78, steel, segments=12, cap=False)
    b.cylinder((0, 0), 0.11, 0.78, 0.86, band, segments=12, cap=False)
    b.cylinder((0, 0), 0.11, 0.86, 0.95, steel, segments=12, cap=False)
    b.cylinder((0, 0), 0.11, 0.95, 1.0, steel, segments=12, radius_top=0.06)
    obj = smooth(b.build(), 60)
    done("bollard", obj, outdir, distance=0.2)


def stripes_image(name):
    w, h = 128, 32
    xx = np.arange(w)[None, :] + np.arange(h)[:, None]
    img = np.where(((xx // 16) % 2 == 0)[:, :, None], np.array([0.8, 0.05, 0.04]), np.array([0.95, 0.95, 0.93]))
    return P.save_image(name, img)


def police_barrier(outdir):
    """A police road barrier 2.5 m wide: a red and white striped board on two folding legs."""
    C.reset()
    board = P.textured("BarrierBoard", stripes_image("barrier_stripes"), roughness=0.4)
    legs = C.material("BarrierLegs", (0.85, 0.85, 0.83), roughness=0.5, metallic=0.3)
    feet = C.material("BarrierFeet", (0.1, 0.1, 0.1), roughness=0.8)
    b = G.Builder("police_barrier")
    b.box(-1.25, 1.25, 0.65, 0.95, -0.04, 0.04, board, tile=(2.5, 0.3), uv_origin=(-1.25, 0.65, 0))
    for x in (-1.1, 1.1):
        for z0, z1 in ((-0.3, -0.02), (0.02, 0.3)):
            top, bot = (x, 0.97, (z0 + z1) / 2 * 0.1), (x, 0.0, z1 if z1 > 0 else z0)
            b.tube(bot, top, 0.025, legs, segments=4)
        b.box(x - 0.06, x + 0.06, 0, 0.05, -0.32, 0.32, feet, skip=("bottom",), detail=True)
    obj = b.build()
    done("police_barrier", obj, outdir, distance=0.4)


def sign_face(kind, size=128):
    """The painted face of a road sign, with its colours and symbol (alpha: the plate's outline)."""
    img = np.zeros((size, size, 4))
    yy, xx = np.mgrid[0:size, 0:size].astype(float)
    c = (size - 1) / 2
    r = np.hypot(xx - c, yy - c) / c
    white, red, blue = np.array([0.95, 0.95, 0.95]), np.array([0.75, 0.04, 0.05]), np.array([0.05, 0.2, 0.6])
    if kind == "stop":
        ang = np.arctan2(yy - c, xx - c) + math.pi / 8
        sector = np.cos((ang % (math.pi / 4)) - math.pi / 8)
        d = r * sector
        img[d < 0.98, :3] = white
        img[d < 0.98, 3] = 1
        img[d < 0.9, :3] = red
        # block letters, drawn as bars
        for k, x0 in enumerate(np.linspace(0.18, 0.7, 4) * size):
            img[int(0.42 * size):int(0.58 * size), int(x0):int(x0 + 0.1 * size), :3] = white
            if k % 2:
                img[int(0.46 * size):int(0.54 * size), int(x0):int(x0 + 0.1 * size), :3] = red
    elif kind == "no_entry":
        img[r < 0.98, :3] = red
        img[r < 0.98, 3] = 1
        img[(np.abs(yy - c) < size * 0.1) & (np.abs(xx - c) < size * 0.36), :3] = white
    elif kind == "parking":
        box = (np.abs(xx - c) < c * 0.96) & (np.abs(yy - c) < c * 0.96)
        img[box, :3] = white
        img[box, 3] = 1
        inner = (np.abs(xx - c) < c * 0.88) & (np.abs(yy - c) < c * 0.88)
        img[inner, :3] = blue
        # the letter P: a stem and a bowl
        img[int(0.2 * size):int(0.8 * size), int(0.32 * size):int(0.44 * size), :3] = white
        bowl = (np.hypot(xx - 0.5 * size, yy - 0.38 * size) < 0.2 * size) & (xx > 0.4 * size)
        hole = (np.hypot(xx - 0.5 * size, yy - 0.38 * size) < 0.09 * size) & (xx > 0.44 * size)
        img[bowl & ~hole, :3] = white
    else:  # a speed limit: a red ring round a white disc with "30"
        img[r < 0.98, :3] = red
        img[r < 0.98, 3] = 1
        img[r < 0.78, :3] = white
        ink = np.array([0.05, 0.05, 0.05])
        for x0 in (0.3, 0.52):
            x0 *= size
            img[int(0.32 * size):int(0.68 * size), int(x0):int(x0 + 0.18 * size), :3] = ink
            img[int(0.38 * size):int(0.62 * size), int(x0 + 0.05 * size):int(x0 + 0.13 * size), :3] = white
        img[int(0.45 * size):int(0.55 * size), int(0.3 * size):int(0.41 * size), :3] = ink
        img[int(0.38 * size):int(0.45 * size), int(0.3 * size):int(0.35 * size), :3] = white
        img[int(0.55 * size):int(0.62 * size), int(0.3 * size):int(0.35 * size), :3] = white
    return img


def road_sign(kind, outdir):
    """A road sign: a 0.75 m plate on a 2.6 m galvanised post, its face to the front (+z)."""
    C.reset()
    name = "sign_" + kind
    face = P.textured(name + "Face", P.save_image(name + "_face", sign_face(kind)), mask=True, roughness=0.35)
    back = C.material(name + "Back", GALV, roughness=0.5, metallic=0.7)
    b = G.Builder(name)
    b.cylinder((0, 0), 0.035, 0, 2.6, back, segments=8)
    s = 0.375
    y0, y1 = 2.6 - 2 * s + 0.2, 2.6 + 0.2
    b.quad((s, y0, 0.06), (-s, y0, 0.06), (-s, y1, 0.06), (s, y1, 0.06), face, (0, 0, 1),
           uv=[(0, 0), (1, 0), (1, 1), (0, 1)])
    b.box(-s * 0.96, s * 0.96, y0 + 0.02, y1 - 0.02, 0.035, 0.055, back, skip=("front",))
    b.box(-0.06, 0.06, y0 + 0.1, y1 - 0.1, 0.0, 0.035, back, detail=True)  # the clamp rail
    obj = b.build()
    done(name, obj, outdir, distance=0.2)


SIGNS = ("stop", "no_entry", "parking", "speed")


def main():
    outdir = C.outdir_from_argv()
    argv = sys.argv[sys.argv.index("--") + 2:] if "--" in sys.argv else []
    jobs = {"street_lamp": street_lamp, "traffic_light": traffic_light, "bench": bench, "bin": bin_,
            "bus_stop": bus_stop, "fence": fence, "fence_run": fence_run, "cone": cone, "bollard": bollard, "police_barrier": police_barrier}
    jobs.update({"sign_" + k: (lambda out, k=k: road_sign(k, out)) for k in SIGNS})
    for name in (argv or list(jobs)):
        jobs[name](outdir)


main()
