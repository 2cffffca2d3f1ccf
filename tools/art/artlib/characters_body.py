"""The story characters' body: a skeleton and one skinned mesh lofted from rings.

Every part is a tube of rings (a cross-section at a point along a bone) or a small
ellipsoid, with its skin weights set per ring, so the weights are exact and the whole
body is one mesh with one material: each face's UVs point at one cell of the
outfit's palette texture (characters_outfits). `detail` 1 is the full mesh, 0 the
coarse copy for the far level of detail (fewer sides and rings, no small face parts).

Frame: P(side, fwd, up) in metres, side to the character's own left, fwd the way he
faces, up from the ground he stands on; Blender's frame is (side, -fwd, up), which the
exporter turns into glTF's +Z forward.
"""

import math

import bpy
from mathutils import Matrix, Vector

from artlib import characters_outfits as O


def P(side, fwd, up):
    return Vector((side, -fwd, up))


# ---- the skeleton ----------------------------------------------------------------------------------

# name: (parent, head, tail) in the character frame.
BONES = {
    "Hips": (None, (0, 0, 0.95), (0, 0, 1.05)),
    "Torso": ("Hips", (0, 0, 1.05), (0, 0, 1.44)),
    "Neck": ("Torso", (0, 0.005, 1.47), (0, 0.01, 1.56)),
    "Head": ("Neck", (0, 0.01, 1.56), (0, 0.01, 1.78)),
}
for _s, _x in (("L", 1), ("R", -1)):
    BONES.update({
        "Arm" + _s: ("Torso", (0.19 * _x, 0.0, 1.42), (0.215 * _x, -0.02, 1.14)),
        "Forearm" + _s: ("Arm" + _s, (0.215 * _x, -0.02, 1.14), (0.235 * _x, 0.01, 0.895)),
        "Hand" + _s: ("Forearm" + _s, (0.235 * _x, 0.01, 0.895), (0.24 * _x, 0.015, 0.73)),
        "Leg" + _s: ("Hips", (0.095 * _x, 0.0, 0.92), (0.1 * _x, 0.012, 0.5)),
        "Shin" + _s: ("Leg" + _s, (0.1 * _x, 0.012, 0.5), (0.1 * _x, -0.02, 0.09)),
        "Foot" + _s: ("Shin" + _s, (0.1 * _x, -0.02, 0.09), (0.1 * _x, 0.1, 0.03)),
        "Toe" + _s: ("Foot" + _s, (0.1 * _x, 0.1, 0.03), (0.1 * _x, 0.18, 0.03)),
    })
BONE_ORDER = ["Hips", "Torso", "Neck", "Head", "ArmL", "ForearmL", "HandL", "ArmR", "ForearmR", "HandR",
              "LegL", "ShinL", "FootL", "ToeL", "LegR", "ShinR", "FootR", "ToeR"]


def make_armature(name="Rig"):
    arm = bpy.data.armatures.new(name)
    obj = bpy.data.objects.new(name, arm)
    bpy.context.scene.collection.objects.link(obj)
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.mode_set(mode="EDIT")
    edit = {}
    for b in BONE_ORDER:
        parent, head, tail = BONES[b]
        eb = arm.edit_bones.new(b)
        eb.head = P(*head)
        eb.tail = P(*tail)
        # Roll so that every bone's local X is the character's side axis: then a turn about
        # local X swings a limb forward or back.
        eb.align_roll(Vector((0, -1, 0)) if abs(eb.vector.normalized().y) < 0.7 else Vector((0, 0, 1)))
        if parent:
            eb.parent = edit[parent]
            eb.use_connect = False
        edit[b] = eb
    bpy.ops.object.mode_set(mode="OBJECT")
    return obj


# ---- mesh building ---------------------------------------------------------------------------------------

class Builder:
    """Vertices, faces with a palette cell each, and per-vertex skin weights."""

    def __init__(self):
        self.verts = []
        self.weights = []
        self.faces = []
        self.cells = []

    def vert(self, co, w):
        self.verts.append(Vector(co))
        self.weights.append(dict(w))
        return len(self.verts) - 1

    def face(self, idx, cell, inside):
        """A face on palette `cell`, wound so that its front looks away from the point `inside`
        (the materials are single-sided)."""
        idx = tuple(idx)
        pts = [self.verts[i] for i in idx]
        n = Vector()
        for a, b in zip(pts, pts[1:] + pts[:1]):  # Newell's normal
            n += Vector(((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)))
        centre = sum(pts, Vector()) / len(pts)
        if n.dot(centre - Vector(inside)) < 0:
            idx = tuple(reversed(idx))
        self.faces.append(idx)
        self.cells.append(O.cell(cell) if isinstance(cell, str) else cell)


def ring_points(centre, u, v, ru, rv, sides, power=2.0, phase=0.0):
    pts = []
    for k in range(sides):
        a = 2 * math.pi * (k + phase) / sides
        c, s = math.cos(a), math.sin(a)
        e = 2.0 / power
        pu = math.copysign(abs(c) ** e, c)
        pv = math.copysign(abs(s) ** e, s)
        pts.append(centre + u * (ru * pu) + v * (rv * pv))
    return pts


def tube(b, rings, sides, cap0=True, cap1=True, power=2.0, u=None, v=None):
    """rings: list of (centre Vector, ru, rv, weights, cell of the band above it); u, v the
    cross-section axes (default: side and forward, for an upright tube). Cross-sections turn
    with the tube's direction between rings."""
    loops = []
    for i, (c, ru, rv, w, _cell) in enumerate(rings):
        if u is None:
            # Axes from the tube's local direction: side stays side, the other axis follows.
            prev = rings[max(0, i - 1)][0]
            nxt = rings[min(len(rings) - 1, i + 1)][0]
            d = (nxt - prev).normalized()
            uu = Vector((1, 0, 0))
            if abs(d.dot(uu)) > 0.9:
                uu = Vector((0, 0, 1))
            vv = d.cross(uu).normalized()
            uu = vv.cross(d).normalized()
        else:
            uu, vv = u, v
        loops.append([b.vert(p, w) for p in ring_points(c, uu, vv, ru, rv, sides, power)])
    for i in range(len(loops) - 1):
        la, lb = loops[i], loops[i + 1]
        cell = rings[i][4]
        for k in range(sides):
            j = (k + 1) % sides
            b.face((la[k], la[j], lb[j], lb[k]), cell, (rings[i][0] + rings[i + 1][0]) / 2)
    if cap0:
        c, _, _, w, cell = rings[0]
        d = (rings[0][0] - rings[1][0]).normalized()
        ci = b.vert(c + d * 0.25 * min(rings[0][1], rings[0][2]), w)
        la = loops[0]
        for k in range(sides):
            b.face((la[(k + 1) % sides], la[k], ci), cell, rings[1][0])
    if cap1:
        c, _, _, w, cell = rings[-1]
        d = (rings[-1][0] - rings[-2][0]).normalized()
        ci = b.vert(c + d * 0.3 * min(rings[-1][1], rings[-1][2]), w)
        lb = loops[-1]
        cell = rings[-2][4] if cell is None else cell
        for k in range(sides):
            b.face((lb[k], lb[(k + 1) % sides], ci), cell, rings[-2][0])
    return loops


def ellipsoid(b, centre, radii, w, cell, seg=8, rings=6, clip=None):
    """A small ellipsoid (eyes, ears, the nose's tip); `clip(point)` drops faces it rejects."""
    top = b.vert(centre + Vector((0, 0, radii[2])), w)
    bottom = b.vert(centre - Vector((0, 0, radii[2])), w)
    loops = []
    for r in range(1, rings):
        phi = math.pi * r / rings
        z = math.cos(phi)
        s = math.sin(phi)
        loop = []
        for k in range(seg):
            a = 2 * math.pi * k / seg
            loop.append(b.vert(centre + Vector((radii[0] * s * math.cos(a), radii[1] * s * math.sin(a),
                                                radii[2] * z)), w))
        loops.append(loop)

    def keep(idx):
        if clip is None:
            return True
        c = sum((b.verts[i] for i in idx), Vector()) / len(idx)
        return clip(c)

    for k in range(seg):
        j = (k + 1) % seg
        f = (top, loops[0][k], loops[0][j])
        if keep(f):
            b.face(f, cell, centre)
        f = (bottom, loops[-1][j], loops[-1][k])
        if keep(f):
            b.face(f, cell, centre)
    for la, lb in zip(loops, loops[1:]):
        for k in range(seg):
            j = (k + 1) % seg
            f = (la[k], lb[k], lb[j], la[j])
            if keep(f):
                b.face(f, cell, centre)


def box(b, centre, size, w, cell, rot=None):
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    m = rot.to_matrix() if rot is not None else Matrix.Identity(3)
    corners = [centre + m @ Vector((sx * hx, sy * hy, sz * hz)) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
    v = [b.vert(c, w) for c in corners]
    for f in ((0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)):
        b.face([v[i] for i in f], cell, centre)


def lerp_w(a, b, t):
    """Weights blended from bone a to bone b by t."""
    if t <= 0:
        return {a: 1.0}
    if t >= 1:
        return {b: 1.0}
    return {a: 1 - t, b: t}


# ---- the body's parts ---------------------------------------------------------------------------------------

def torso(b, o, d):
    sides = 16 if d else 10
    trousers, shirt = "trousers", ("vest" if o["vest"] else "shirt")
    # (up, half-width, half-depth, fwd offset of the centre, weights, band cell)
    rows = [
        (0.84, 0.1, 0.085, 0.0, {"Hips": 1}, trousers),
        (0.9, 0.155, 0.11, 0.0, {"Hips": 1}, trousers),
        (0.96, 0.168, 0.115, 0.0, {"Hips": 1}, trousers),
        (1.01, 0.162, 0.11, 0.004, lerp_w("Hips", "Torso", 0.3), shirt),
        (1.09, 0.158, 0.108, 0.008, lerp_w("Hips", "Torso", 0.7), shirt),
        (1.18, 0.168, 0.115, 0.01, {"Torso": 1}, shirt),
        (1.27, 0.182, 0.122, 0.012, {"Torso": 1}, shirt),
        (1.35, 0.19, 0.122, 0.008, {"Torso": 1}, shirt),
        (1.415, 0.188, 0.11, 0.0, {"Torso": 1}, shirt),
        (1.455, 0.145, 0.085, -0.004, {"Torso": 1}, "shirt_dark" if o["body"] == "uniform" else shirt),
        (1.475, 0.05, 0.05, 0.0, lerp_w("Torso", "Neck", 0.3), "skin"),  # tucked in under the neck
    ]
    if not d:
        rows = [rows[i] for i in (0, 1, 2, 4, 6, 8, 9, 10)]
    rings = [(P(0, f, z), hw, hd, w, c) for z, hw, hd, f, w, c in rows]
    tube(b, rings, sides, cap0=True, cap1=False, power=2.4, u=Vector((1, 0, 0)), v=Vector((0, -1, 0)))
    if o["vest"] and d:
        # The vest's reflective band and its edge over the shirt.
        for z in (1.2,):
            tube(b, [(P(0, 0.01, z), 0.174, 0.119, {"Torso": 1}, "silver"),
                     (P(0, 0.011, z + 0.04), 0.178, 0.121, {"Torso": 1}, "silver")],
                 sides, cap0=False, cap1=False, power=2.4, u=Vector((1, 0, 0)), v=Vector((0, -1, 0)))


def belt(b, o, d):
    if not o["belt"]:
        return
    sides = 16 if d else 10
    tube(b, [(P(0, 0.003, 0.975), 0.171, 0.118, {"Hips": 1}, "belt"),
             (P(0, 0.004, 1.025), 0.168, 0.115, lerp_w("Hips", "Torso", 0.3), "belt")],
         sides, cap0=False, cap1=False, power=2.4, u=Vector((1, 0, 0)), v=Vector((0, -1, 0)))
    box(b, P(0, 0.122, 1.0), (0.05, 0.012, 0.04), {"Hips": 1}, "silver")


def uniform_details(b, o, d):
    if o.get("tie"):
        # A shirt front and a tie down the chest (the "vest" cell holds the tie's colour).
        box(b, P(0, 0.118, 1.4), (0.07, 0.012, 0.1), {"Torso": 1}, "eye")
        box(b, P(0, 0.126, 1.43), (0.03, 0.012, 0.03), {"Torso": 1}, "vest")
        box(b, P(0, 0.132, 1.3), (0.036, 0.012, 0.2), {"Torso": 1}, "vest",
            rot=Matrix.Rotation(math.radians(-6), 3, "X").to_euler())
    if o["body"] != "uniform":
        return
    # The badge on the left of the chest, the holster on the right hip, the collar points.
    box(b, P(0.085, 0.133, 1.33), (0.04, 0.01, 0.05), {"Torso": 1}, "gold")
    if d and not o["vest"]:
        # Breast pocket flaps, shoulder straps and a radio on the left shoulder.
        for x in (-0.085, 0.085):
            box(b, P(x, 0.128, 1.295 if x > 0 else 1.3), (0.075, 0.01, 0.022), {"Torso": 1}, "shirt_dark")
        for x in (-0.125, 0.125):
            box(b, P(x, 0.0, 1.432 - 0.0), (0.085, 0.05, 0.012), {"Torso": 1}, "shirt_dark",
                rot=Matrix.Rotation(math.radians(14 if x < 0 else -14), 3, "Y").to_euler())
        box(b, P(0.12, 0.105, 1.4), (0.03, 0.022, 0.055), {"Torso": 1}, "sole")
    box(b, P(-0.185, 0.0, 0.93), (0.045, 0.09, 0.16), {"Hips": 1}, "belt")
    if d:
        box(b, P(-0.165, 0.03, 0.97), (0.02, 0.07, 0.05), {"Hips": 1}, "sole")
        for x in (-0.035, 0.035):
            box(b, P(x, 0.075, 1.465), (0.045, 0.012, 0.035), {"Torso": 1}, "shirt_dark",
                rot=Matrix.Rotation(math.radians(25 if x > 0 else -25), 3, "Y").to_euler())


def neck_and_head(b, o, d):
    sides = 16 if d else 10
    tube(b, [(P(0, 0.0, 1.44), 0.058, 0.062, {"Torso": 1}, "skin"),
             (P(0, 0.005, 1.52), 0.054, 0.058, {"Neck": 1}, "skin"),
             (P(0, 0.01, 1.6), 0.05, 0.055, {"Head": 1}, "skin")],
         12 if d else 8, cap0=False, cap1=False, u=Vector((1, 0, 0)), v=Vector((0, -1, 0)))
    rows = [
        (1.548, 0.035, 0.03, 0.05),
        (1.567, 0.062, 0.066, 0.03),
        (1.592, 0.076, 0.086, 0.016),
        (1.622, 0.083, 0.1, 0.006),
        (1.662, 0.088, 0.106, 0.0),
        (1.702, 0.09, 0.108, -0.004),
        (1.742, 0.083, 0.1, -0.01),
        (1.772, 0.064, 0.079, -0.012),
        (1.792, 0.036, 0.045, -0.012),
    ]
    if not d:
        rows = [rows[i] for i in (0, 2, 4, 6, 8)]
    rings = [(P(0, f, z), hw, hd, {"Head": 1}, "skin") for z, hw, hd, f in rows]
    tube(b, rings, sides, cap0=True, cap1=True, power=2.15, u=Vector((1, 0, 0)), v=Vector((0, -1, 0)))
    H = {"Head": 1}
    # Ears.
    for x in (-1, 1):
        ellipsoid(b, P(0.088 * x, -0.006, 1.655), (0.014, 0.024, 0.031), H, "skin", seg=8 if d else 6,
                  rings=5 if d else 3)
    # The nose: a wedge from the brow to its tip.
    top, tip = P(0, 0.104, 1.684), P(0, 0.126, 1.636)
    l, r = P(0.017, 0.105, 1.628), P(-0.017, 0.105, 1.628)
    base = P(0, 0.103, 1.625)
    nv = [b.vert(p, H) for p in (top, tip, l, r, base)]
    inside = P(0, 0.08, 1.65)
    b.face((nv[0], nv[2], nv[1]), "skin", inside)
    b.face((nv[0], nv[1], nv[3]), "skin", inside)
    b.face((nv[1], nv[2], nv[4]), "skin", inside)
    b.face((nv[1], nv[4], nv[3]), "skin", inside)
    if d:
        for x in (-1, 1):
            # Eye white, iris, and the brow above.
            ellipsoid(b, P(0.036 * x, 0.094, 1.664), (0.016, 0.009, 0.011), H, "eye", seg=8, rings=4)
            ellipsoid(b, P(0.036 * x, 0.1015, 1.663), (0.0085, 0.003, 0.009), H, "pupil", seg=6, rings=3)
            box(b, P(0.038 * x, 0.103, 1.689), (0.032, 0.008, 0.008), H, "brow",
                rot=Matrix.Rotation(math.radians(-9 * x), 3, "Y").to_euler())
        box(b, P(0, 0.099, 1.6045), (0.038, 0.01, 0.008), H, "lips")
    else:
        for x in (-1, 1):
            box(b, P(0.036 * x, 0.1, 1.664), (0.022, 0.01, 0.016), H, "pupil")


def hair(b, o, d):
    """A shell over the skull, cut higher at the forehead than at the nape."""
    sides = 16 if d else 10
    scale = 1.075

    def cut(p):
        fwd = -p.y
        t = max(0.0, min(1.0, (fwd + 0.06) / 0.14))  # 0 at the back, 1 at the front
        limit = 1.615 + t * 0.1
        return p.z > limit

    rows = [(1.6, 0.081, 0.094, -0.004), (1.642, 0.087, 0.104, -0.002), (1.682, 0.09, 0.108, -0.004),
            (1.722, 0.088, 0.105, -0.008), (1.758, 0.076, 0.092, -0.012), (1.785, 0.052, 0.064, -0.013),
            (1.803, 0.022, 0.027, -0.013)]
    if not d:
        rows = [rows[i] for i in (0, 2, 4, 6)]
    # Build as a tube then drop the faces under the hairline (the vertices stay; unused ones go later).
    start = len(b.faces)
    rings = [(P(0, f, z), hw * scale, hd * scale, {"Head": 1}, "hair") for z, hw, hd, f in rows]
    tube(b, rings, sides, cap0=False, cap1=True, power=2.15, u=Vector((1, 0, 0)), v=Vector((0, -1, 0)))
    keep_f, keep_c = b.faces[:start], b.cells[:start]
    for f, c in zip(b.faces[start:], b.cells[start:]):
        centre = sum((b.verts[i] for i in f), Vector()) / len(f)
        if cut(centre):
            keep_f.append(f)
            keep_c.append(c)
    b.faces, b.cells = keep_f, keep_c


def cap(b, o, d):
    sides = 16 if d else 10
    H = {"Head": 1}
    tube(b, [(P(0, -0.004, 1.705), 0.097, 0.116, H, "hat"), (P(0, -0.01, 1.76), 0.102, 0.122, H, "hat"),
             (P(0, -0.012, 1.8), 0.116, 0.134, H, "hat"), (P(0, -0.012, 1.822), 0.112, 0.13, H, "hat")],
         sides, cap0=False, cap1=True, power=2.2, u=Vector((1, 0, 0)), v=Vector((0, -1, 0)))
    # Band and badge.
    tube(b, [(P(0, -0.004, 1.71), 0.1, 0.119, H, "sole"),
             (P(0, -0.006, 1.735), 0.101, 0.12, H, "sole")],
         sides, cap0=False, cap1=False, power=2.2, u=Vector((1, 0, 0)), v=Vector((0, -1, 0)))
    box(b, P(0, 0.127, 1.765), (0.024, 0.01, 0.026), H, "gold")
    # The visor: a curved plate over the brow, tilted down.
    n = 7 if d else 4
    front = []
    for k in range(n + 1):
        a = math.pi * (0.15 + 0.7 * k / n)
        x = 0.098 * math.cos(a)
        inner = P(x, 0.105 * math.sin(a) - 0.004, 1.712)
        outer = P(x * 1.05, 0.105 * math.sin(a) + 0.058 * math.sin(a) ** 0.6, 1.692)
        front.append((inner, outer))
    top = [(b.vert(i, H), b.vert(o_, H)) for i, o_ in front]
    low = [(b.vert(i - Vector((0, 0, 0.008)), H), b.vert(o_ - Vector((0, 0, 0.008)), H)) for i, o_ in front]
    head = P(0, 0, 1.7)
    for k in range(n):
        mid = (front[k][1] + front[k + 1][1] + front[k][0] + front[k + 1][0]) / 4
        b.face((top[k][0], top[k][1], top[k + 1][1], top[k + 1][0]), "sole", mid - Vector((0, 0, 1)))
        b.face((low[k + 1][0], low[k + 1][1], low[k][1], low[k][0]), "sole", mid + Vector((0, 0, 1)))
        b.face((top[k][1], low[k][1], low[k + 1][1], top[k + 1][1]), "sole", head)


def beanie(b, o, d):
    """A knitted hat pulled down at the back, its folded brim above the brows."""
    sides = 16 if d else 10
    H = {"Head": 1}
    tilt = math.radians(16)
    u, v = Vector((1, 0, 0)), Vector((0, -math.cos(tilt), math.sin(tilt)))
    rows = [(1.682, 0.099, 0.118), (1.71, 0.1, 0.12), (1.73, 0.097, 0.117), (1.768, 0.09, 0.108),
            (1.802, 0.07, 0.086), (1.826, 0.04, 0.05)]
    tube(b, [(P(0, -0.012, z), hw, hd, H, "hat") for z, hw, hd in rows], sides, cap0=False, cap1=True,
         power=2.15, u=u, v=v)
    if d:
        tube(b, [(P(0, -0.012, 1.682), 0.102, 0.121, H, "shirt_dark"), (P(0, -0.012, 1.71), 0.104, 0.124, H, "hat")],
             sides, cap0=False, cap1=False, power=2.15, u=u, v=v)


def arm(b, o, d, s):
    x = 1 if s == "L" else -1
    sides = 12 if d else 7
    A, F, Hd = "Arm" + s, "Forearm" + s, "Hand" + s
    sh = P(*BONES[A][1])
    el = P(*BONES[F][1])
    wr = P(*BONES[Hd][1])
    sleeve = "shirt"
    short = o["sleeves"] == "short"
    up = (el - sh)
    lo = (wr - el)
    rows = [
        (sh + Vector((-0.035 * x, 0, 0.018)), 0.045, 0.05, lerp_w("Torso", A, 0.3), sleeve),
        (sh + Vector((0.0 * x, 0, -0.02)), 0.058, 0.06, lerp_w("Torso", A, 0.6), sleeve),
        (sh + up * 0.3, 0.054, 0.056, {A: 1}, sleeve),
        (sh + up * 0.55, 0.05, 0.053 if not short else 0.054, {A: 1}, "shirt_dark" if short else sleeve),
        (sh + up * 0.62, (0.047 if not short else 0.044), 0.05, {A: 1}, "skin" if short else sleeve),
        (el, 0.04, 0.043, lerp_w(A, F, 0.5), "skin" if short else sleeve),
        (el + lo * 0.3, 0.043, 0.045, {F: 1}, "skin" if short else sleeve),
        (el + lo * 0.85, 0.032, 0.034, {F: 1}, "skin" if short else ("shirt_dark")),
        (wr, 0.03, 0.031, lerp_w(F, Hd, 0.5), "skin"),
        (wr + (wr - el).normalized() * 0.02, 0.024, 0.03, {Hd: 1}, "skin"),
    ]
    if not d:
        rows = [rows[i] for i in (0, 1, 3, 5, 7, 8)]
    tube(b, rows, sides, cap0=True, cap1=False)
    hand(b, d, s)


def hand(b, d, s):
    """A mitten hand, palm to the body, fingers a little curled, and a thumb in front."""
    x = 1 if s == "L" else -1
    Hd = "Hand" + s
    W = {Hd: 1}
    wr = P(*BONES[Hd][1])
    down = (P(*BONES[Hd][2]) - wr).normalized()
    inward = Vector((-x, 0, 0))
    fwd = Vector((0, -1, 0))
    rows = []
    # (along, curl toward the palm, half-thickness, half-width)
    prof = [(0.012, 0.0, 0.017, 0.026), (0.04, 0.002, 0.02, 0.04), (0.085, 0.006, 0.019, 0.044),
            (0.12, 0.013, 0.016, 0.041), (0.15, 0.024, 0.014, 0.034), (0.168, 0.034, 0.011, 0.024)]
    if not d:
        prof = [prof[i] for i in (0, 2, 4, 5)]
    for t, curl, th, wd in prof:
        rows.append((wr + down * t + inward * curl, th, wd, W, "skin"))
    tube(b, rows, 10 if d else 6, cap0=False, cap1=True, u=inward, v=fwd)
    # Thumb.
    base = wr + down * 0.035 + fwd * 0.028 + inward * 0.008
    tip_dir = (down * 0.8 + fwd * 0.35 + inward * 0.35).normalized()
    tube(b, [(base, 0.014, 0.016, W, "skin"), (base + tip_dir * 0.035, 0.013, 0.013, W, "skin"),
             (base + tip_dir * 0.062, 0.01, 0.01, W, "skin")], 8 if d else 5, cap0=True, cap1=True)


def leg(b, o, d, s):
    sides = 12 if d else 8
    Lg, Sh, Ft = "Leg" + s, "Shin" + s, "Foot" + s
    hip = P(*BONES[Lg][1])
    knee = P(*BONES[Sh][1])
    ankle = P(*BONES[Ft][1])
    th = knee - hip
    sh = ankle - knee
    tr = "trousers"
    rows = [
        (hip + Vector((0.0, 0, 0.07)), 0.082, 0.09, {"Hips": 1}, tr),
        (hip + th * 0.12, 0.088, 0.094, lerp_w("Hips", Lg, 0.65), tr),
        (hip + th * 0.45, 0.077, 0.082, {Lg: 1}, tr),
        (hip + th * 0.8, 0.062, 0.066, {Lg: 1}, tr),
        (knee, 0.056, 0.06, lerp_w(Lg, Sh, 0.5), tr),
        (knee + sh * 0.25 + Vector((0, 0.008, 0)), 0.058, 0.063, {Sh: 1}, tr),
        (knee + sh * 0.6, 0.05, 0.054, {Sh: 1}, tr),
        (knee + sh * 0.92, 0.053, 0.058, {Sh: 1}, tr),
        (ankle + Vector((0, 0, 0.005)), 0.054, 0.06, lerp_w(Sh, Ft, 0.3), tr),
    ]
    if not d:
        rows = [rows[i] for i in (0, 1, 3, 4, 6, 8)]
    tube(b, rows, sides, cap0=False, cap1=True)
    shoe(b, d, s)


def shoe(b, d, s):
    x = 1 if s == "L" else -1
    Ft, Tt = "Foot" + s, "Toe" + s
    cx = 0.1 * x
    # (fwd, half-width, height, weights)
    prof = [(-0.065, 0.036, 0.07, {Ft: 1}), (-0.045, 0.045, 0.095, {Ft: 1}), (0.0, 0.048, 0.11, {Ft: 1}),
            (0.06, 0.052, 0.085, lerp_w(Ft, Tt, 0.3)), (0.11, 0.05, 0.065, lerp_w(Ft, Tt, 0.7)),
            (0.16, 0.043, 0.052, {Tt: 1}), (0.19, 0.028, 0.038, {Tt: 1})]
    if not d:
        prof = [prof[i] for i in (0, 2, 4, 6)]
    rows = [(P(cx, f, h / 2), wd, h / 2, w, "shoes") for f, wd, h, w in prof]
    sides = 12 if d else 8
    start = len(b.faces)
    tube(b, rows, sides, cap0=True, cap1=True, power=3.0, u=Vector((1, 0, 0)), v=Vector((0, 0, 1)))
    # Soles: the faces that look down.
    for i in range(start, len(b.faces)):
        f = b.faces[i]
        if len(f) >= 3:
            a, bb, c = (b.verts[j] for j in f[:3])
            n = (bb - a).cross(c - a)
            if n.length > 0 and n.normalized().z < -0.7:
                b.cells[i] = O.cell("sole")
            elif max(b.verts[j].z for j in f) < 0.018:
                b.cells[i] = O.cell("sole")


def build(outfit, detail=1):
    """The Builder of one outfit's body at a level of detail."""
    o = O.OUTFITS[outfit]
    b = Builder()
    torso(b, o, detail)
    belt(b, o, detail)
    uniform_details(b, o, detail)
    neck_and_head(b, o, detail)
    if o["hat"] == "cap":
        hair(b, o, detail)
        cap(b, o, detail)
    elif o["hat"] == "beanie":
        beanie(b, o, detail)
    else:
        hair(b, o, detail)
    for s in ("L", "R"):
        arm(b, o, detail, s)
        leg(b, o, detail, s)
    return b


def palette_image(outfit, name):
    cells = O.palette(outfit)
    px_per = 8
    size = O.GRID * px_per
    px = [0.0] * (size * size * 4)
    for idx, c in enumerate(cells):
        col, row = idx % O.GRID, idx // O.GRID
        for yy in range(px_per):
            y = size - 1 - (row * px_per + yy)  # rows from the bottom
            for xx in range(px_per):
                xpix = col * px_per + xx
                k = (y * size + xpix) * 4
                px[k:k + 4] = [c[0], c[1], c[2], 1.0]
    img = bpy.data.images.new(name, size, size, alpha=False)
    img.colorspace_settings.name = "sRGB"
    img.pixels.foreach_set(px)
    img.pack()
    return img


def outfit_material(outfit):
    mat = bpy.data.materials.new("Outfit_" + outfit)
    mat.use_nodes = True
    mat.use_backface_culling = True
    nt = mat.node_tree
    bsdf = nt.nodes["Principled BSDF"]
    bsdf.inputs["Roughness"].default_value = 0.72
    bsdf.inputs["Specular"].default_value = 0.35
    tex = nt.nodes.new("ShaderNodeTexImage")
    tex.image = palette_image(outfit, "Palette_" + outfit)
    tex.interpolation = "Closest"
    nt.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
    return mat


def mesh_object(name, builder, mat, rig):
    # Drop vertices no face uses (the hairline's cut leaves some).
    used = sorted({i for f in builder.faces for i in f})
    remap = {old: new for new, old in enumerate(used)}
    verts = [builder.verts[i] for i in used]
    faces = [tuple(remap[i] for i in f) for f in builder.faces]
    me = bpy.data.meshes.new(name)
    me.from_pydata([tuple(v) for v in verts], [], faces)
    me.validate()
    me.polygons.foreach_set("use_smooth", [True] * len(me.polygons))
    me.materials.append(mat)
    uv = me.uv_layers.new(name="UVMap")
    for poly, cell in zip(me.polygons, builder.cells):
        u, v = O.cell_uv(cell)
        for li in poly.loop_indices:
            uv.data[li].uv = (u, v)
    obj = bpy.data.objects.new(name, me)
    bpy.context.scene.collection.objects.link(obj)
    groups = {n: obj.vertex_groups.new(name=n) for n in BONE_ORDER}
    for new, old in enumerate(used):
        for bone, w in builder.weights[old].items():
            groups[bone].add([new], w, "REPLACE")
    obj.parent = rig
    mod = obj.modifiers.new("Armature", "ARMATURE")
    mod.object = rig
    return obj
