"""Trees with leaf cards, modelled from code (run by tools/art/build.py):

    blender -b --factory-startup -t 3 -P tools/art/trees.py -- OUTDIR [NAME ...]

Writes trees/broadleaf, trees/broadleaf_round (two crowns of leaf clusters on a branching
trunk) and trees/fir (tiers of drooping needle cards round a straight trunk). Each stands on
y = 0 with its trunk at the origin, its crown about 4 m across and 7 m high (inside the
scene's colliders: a trunk 3 m high, a crown sphere at 4.2 m). The cards' normals point out
of the crown, so it is lit as one soft mass; the coarse level keeps a third of the cards.
"""

import math
import os
import sys

import bmesh
import numpy as np
from mathutils import Vector

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from artlib import common as C
from artlib import town_geo as G
from artlib import town_paint as P


def card(b, centre, normal, size, mat, rng, detail=True):
    """A square leaf card at `centre`, facing `normal` (turned at random about it)."""
    n = Vector(normal).normalized()
    helper = Vector((0, 1, 0)) if abs(n.y) < 0.9 else Vector((1, 0, 0))
    s = n.cross(helper).normalized()
    t = n.cross(s).normalized()
    a = rng.uniform(0, 2 * math.pi)
    u = s * math.cos(a) + t * math.sin(a)
    v = n.cross(u).normalized()
    c = Vector(centre)
    h = size / 2
    pts = [c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h]
    return b.quad(*[tuple(p) for p in pts], mat, tuple(n), uv=[(0, 0), (1, 0), (1, 1), (0, 1)], detail=detail)


def hull(b, centre, radius, mat, rng, squash=0.85, detail=False):
    """A lumpy closed crown of leaves (an icosphere pushed in and out at random): opaque, so
    it hides what is behind it at the cost of one texture lookup, and carries most of the
    crown; a few cards round it break its outline."""
    tmp = bmesh.new()
    bmesh.ops.create_icosphere(tmp, subdivisions=1, radius=1.0)
    cx, cy, cz = centre
    pts = {}
    for v in tmp.verts:
        d = Vector(v.co).normalized()
        k = radius * rng.uniform(0.82, 1.08)
        pts[v.index] = (cx + d.x * k, cy + d.z * k * squash, cz + d.y * k)
    for f in tmp.faces:
        ps = [pts[v.index] for v in f.verts]
        mid = Vector([sum(p[i] for p in ps) / 3 for i in range(3)]) - Vector(centre)
        uvs = [((math.atan2(p[0] - cx, p[2] - cz) / math.pi + 1) * 2, (p[1] - cy) / radius + 1) for p in ps]
        b.face(ps, uvs, mat, tuple(mid.normalized()), detail)
    tmp.free()


def outward_normals(obj, centres):
    """Custom normals: each card vertex's normal points away from its crown's middle (nearest
    of `centres`), the trunk keeps its own."""
    me = obj.data
    leaf = {i for i, m in enumerate(me.materials) if m.name.endswith("Leaves") or m.name.endswith("Foliage")}
    me.use_auto_smooth = True
    normals = [None] * len(me.loops)
    for poly in me.polygons:
        for li in poly.loop_indices:
            if poly.material_index in leaf:
                co = Vector(me.vertices[me.loops[li].vertex_index].co)
                centre = min(centres, key=lambda c: (co - Vector(c)).length)
                d = (co - Vector(centre))
                d.z *= 0.6
                normals[li] = tuple((d.normalized() * 0.8 + poly.normal * 0.2).normalized())
            else:
                normals[li] = tuple(poly.normal)
    me.polygons.foreach_set("use_smooth", [True] * len(me.polygons))
    me.normals_split_custom_set(normals)


def finish(name, obj, outdir, centres, keep=0.0):
    G.ao_uvs(obj, margin=0.003)
    P.bake([obj], size=128, samples=24, distance=1.2, ground=True, floor=0.4)
    outward_normals(obj, [C.to_blender(*c) for c in centres])
    lod = G.finish_lod(obj, keep_ratio=keep)
    outward_normals(lod, [C.to_blender(*c) for c in centres])
    G.drop_detail_attribute(obj, lod)
    path = C.export_glb(os.path.join(outdir, name + ".glb"))
    C.report("trees/" + name, path, [obj, lod])


def materials(name, seed, tint, needles=False):
    bark = P.textured(name + "Bark", P.save_image(name + "_bark", P.bark(seed)), roughness=0.9)
    leaves = P.textured(name + "Leaves", P.save_image(name + "_leaves", P.leaves(seed, tint, needles=needles)),
                        mask=True, roughness=0.8, double_sided=True)
    tex = P.leaves(seed, tint, needles=needles)
    under = np.array(tint) * 0.45
    solid = tex[:, :, :3] * tex[:, :, 3:4] + under[None, None, :] * (1 - tex[:, :, 3:4])
    foliage = P.textured(name + "Foliage", P.save_image(name + "_foliage", solid), roughness=0.85)
    return bark, leaves, foliage


def broadleaf(name, seed, tint, clusters, outdir):
    """A trunk forking into a few boughs, each ending in a cluster of leaf cards; `clusters`
    lists (x, y, z, radius) of the crown's lobes."""
    C.reset()
    rng = np.random.default_rng(seed)
    bark, leaves, foliage = materials(name, seed, tint)
    b = G.Builder(name)
    fork = (0, 2.6, 0)
    b.tube((0, 0, 0), fork, 0.2, bark, segments=7, radius_b=0.15)
    for x, y, z, r in clusters:
        mid = (x * 0.5, (fork[1] + y) / 2, z * 0.5)
        b.tube(fork, mid, 0.13, bark, segments=5, radius_b=0.08)
        b.tube(mid, (x, y, z), 0.08, bark, segments=4, radius_b=0.03)
    for x, y, z, r in clusters:
        hull(b, (x, y, z), r * 0.8, foliage, rng)
        n = int(9 * r * r / 2.0) + 2
        for k in range(n):
            # points on the lobe's surface, denser toward its top, cards facing out
            d = Vector(rng.normal(size=3))
            d.normalize()
            if d.y < -0.4:
                d.y = -d.y * 0.5
            depth = rng.uniform(0.8, 1.05)
            c = (x + d.x * r * depth, y + d.y * r * depth * 0.85, z + d.z * r * depth)
            card(b, c, (d.x, d.y + 0.3, d.z), rng.uniform(1.1, 1.6), leaves, rng)
    obj = b.build()
    finish(name, obj, outdir, [(x, y, z) for x, y, z, _ in clusters])


def fir(name, seed, outdir):
    """A straight trunk with tiers of needle cards drooping out and down, narrowing upward."""
    C.reset()
    rng = np.random.default_rng(seed)
    bark, leaves, foliage = materials(name, seed, (0.12, 0.28, 0.14), needles=True)
    b = G.Builder(name)
    b.tube((0, 0, 0), (0, 7.4, 0), 0.18, bark, segments=6, radius_b=0.04)
    # The solid cone of needles inside the cards.
    b.cylinder((0, 0), 1.9, 1.25, 7.1, foliage, segments=9, cap=True, radius_top=0.12, tile=1.5)
    tiers = 7
    centres = []
    for t in range(tiers):
        y = 1.6 + t * 0.8
        radius = 2.1 * (1 - t / tiers) + 0.35
        centres.append((0, y, 0))
        n = max(3, int(5 * radius / 2.1) + 1)
        for k in range(n):
            a = 2 * math.pi * (k + rng.uniform(-0.2, 0.2)) / n + t * 0.4
            dx, dz = math.cos(a), math.sin(a)
            c = (dx * radius * 0.55, y - 0.15, dz * radius * 0.55)
            card(b, c, (dx * 0.5, 1.0, dz * 0.5), radius * 1.05 + 0.4, leaves, rng)

    card(b, (0, 7.2, 0), (1, 0.2, 0), 1.0, leaves, rng, detail=False)
    card(b, (0, 7.2, 0), (0, 0.2, 1), 1.0, leaves, rng, detail=False)
    obj = b.build()
    finish(name, obj, outdir, centres)


def main():
    outdir = C.outdir_from_argv()
    argv = sys.argv[sys.argv.index("--") + 2:] if "--" in sys.argv else []
    jobs = {
        "broadleaf": lambda: broadleaf("broadleaf", 3, (0.2, 0.42, 0.12),
                                       [(0, 5.0, 0, 1.7), (1.1, 4.2, 0.5, 1.2), (-1.0, 4.4, -0.4, 1.25),
                                        (0.2, 4.0, -1.1, 1.1), (-0.3, 4.1, 1.1, 1.1)], outdir),
        "broadleaf_round": lambda: broadleaf("broadleaf_round", 5, (0.3, 0.46, 0.1),
                                             [(0, 4.6, 0, 1.9), (0.6, 5.6, 0.3, 1.2), (-0.7, 3.9, -0.2, 1.2)],
                                             outdir),
        "fir": lambda: fir("fir", 7, outdir),
    }
    for name in (argv or list(jobs)):
        jobs[name]()


main()
