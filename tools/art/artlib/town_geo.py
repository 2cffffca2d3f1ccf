"""A small mesh builder for the town's pieces: quads and boxes with their texture coordinates
given in metres, in the game's frame (x right, y up, z forward; artlib.common.to_blender).

Faces added with detail=True are left out of the coarse level (`finish_lod`): ledges,
awnings, roof units, small fittings. A town piece's coarse level is its fine one without
them, so its walls keep their texture coordinates and their baked light.
"""

import math

import bmesh
import bpy
from mathutils import Vector

from . import common as C


class Builder:
    def __init__(self, name):
        self.name = name
        self.bm = bmesh.new()
        self.uv = self.bm.loops.layers.uv.new(C.MAIN_UV)
        # Made before any face: adding a layer later would invalidate the faces held so far.
        self.flag = self.bm.faces.layers.int.new("detail")
        self.mats = []

    def _mat(self, m):
        if m not in self.mats:
            self.mats.append(m)
        return self.mats.index(m)

    def face(self, pts, uvs, mat, normal, detail=False):
        """A polygon through game-frame `pts`; `normal` (game frame) says which side is out."""
        verts = [self.bm.verts.new(C.to_blender(*p)) for p in pts]
        f = self.bm.faces.new(verts)
        f.normal_update()
        want = C.to_blender(*normal)
        if f.normal.dot(want) < 0:
            f.normal_flip()
            uvs = list(uvs)
            # the loops now run the other way round
            order = [verts.index(l.vert) for l in f.loops]
            uvs = [uvs[i] for i in order]
        for loop, uv in zip(f.loops, uvs):
            loop[self.uv].uv = uv
        f.material_index = self._mat(mat)
        f[self.flag] = 1 if detail else 0
        return f

    def quad(self, p0, p1, p2, p3, mat, normal, uv=None, detail=False):
        """p0..p3 round the quad; uv the four texture points (default: the unit square)."""
        uv = uv or [(0, 0), (1, 0), (1, 1), (0, 1)]
        return self.face([p0, p1, p2, p3], uv, mat, normal, detail)

    def box(self, x0, x1, y0, y1, z0, z1, mat, tile=(1.0, 1.0), detail=False, skip=(), uv_origin=(0, 0, 0)):
        """An axis-aligned box; its faces' texture coordinates are metres / `tile` (box
        mapping). `skip` leaves faces out: any of "top", "bottom", "left", "right", "front", "back"."""
        tu, tv = tile
        ox, oy, oz = uv_origin

        def uvs(pts, axes):
            a, b = axes
            return [((p[a] - (ox, oy, oz)[a]) / tu, (p[b] - (ox, oy, oz)[b]) / tv) for p in pts]

        faces = {
            "top": ([(x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)], (0, 1, 0), (0, 2)),
            "bottom": ([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], (0, -1, 0), (0, 2)),
            "front": ([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], (0, 0, 1), (0, 1)),
            "back": ([(x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0)], (0, 0, -1), (0, 1)),
            "right": ([(x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1)], (1, 0, 0), (2, 1)),
            "left": ([(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)], (-1, 0, 0), (2, 1)),
        }
        for key, (pts, n, axes) in faces.items():
            if key in skip:
                continue
            self.face(pts, uvs(pts, axes), mat, n, detail)

    def cylinder(self, centre, radius, y0, y1, mat, segments=10, detail=False, cap=True, radius_top=None, tile=1.0):
        """An upright cylinder (a frustum with `radius_top`) from y0 to y1 about (x, z) = centre."""
        cx, cz = centre
        rt = radius if radius_top is None else radius_top
        ring0 = [(cx + radius * math.cos(2 * math.pi * k / segments), y0,
                  cz + radius * math.sin(2 * math.pi * k / segments)) for k in range(segments)]
        ring1 = [(cx + rt * math.cos(2 * math.pi * k / segments), y1,
                  cz + rt * math.sin(2 * math.pi * k / segments)) for k in range(segments)]
        circ = 2 * math.pi * radius
        for k in range(segments):
            j = (k + 1) % segments
            a = 2 * math.pi * (k + 0.5) / segments
            n = (math.cos(a), 0, math.sin(a))
            u0, u1 = circ * k / segments / tile, circ * (k + 1) / segments / tile
            self.face([ring0[k], ring0[j], ring1[j], ring1[k]],
                      [(u0, y0 / tile), (u1, y0 / tile), (u1, y1 / tile), (u0, y1 / tile)], mat, n, detail)
        if cap:
            self.face(ring1, [((p[0] - cx) / tile, (p[2] - cz) / tile) for p in ring1], mat, (0, 1, 0), detail)

    def tube(self, a, b, radius, mat, segments=6, detail=False, radius_b=None):
        """A capless tube from game-frame point a to b (poles, branches, wire)."""
        a, b = Vector(a), Vector(b)
        axis = (b - a)
        length = axis.length
        axis.normalize()
        helper = Vector((0, 1, 0)) if abs(axis.y) < 0.9 else Vector((1, 0, 0))
        s = axis.cross(helper).normalized()
        t = axis.cross(s).normalized()
        rb = radius if radius_b is None else radius_b
        for k in range(segments):
            t0 = 2 * math.pi * k / segments
            t1 = 2 * math.pi * (k + 1) / segments
            d0 = s * math.cos(t0) + t * math.sin(t0)
            d1 = s * math.cos(t1) + t * math.sin(t1)
            dm = (d0 + d1).normalized()
            pts = [a + d0 * radius, a + d1 * radius, b + d1 * rb, b + d0 * rb]
            self.face([tuple(p) for p in pts], [(k / segments, 0), ((k + 1) / segments, 0),
                                                ((k + 1) / segments, length), (k / segments, length)],
                      mat, tuple(dm), detail)

    def _palettize(self):
        """Plain opaque colours share one material: each gets a swatch of a small palette image
        and its faces' texture coordinates point into it (a sub-mesh is a draw). Textured,
        glowing and see-through materials keep their own."""
        import numpy as np

        def plain(m):
            nt = m.node_tree
            if any(n.type == "TEX_IMAGE" for n in nt.nodes) or m.blend_method != "OPAQUE":
                return False
            bsdf = nt.nodes["Principled BSDF"]
            return tuple(bsdf.inputs["Emission"].default_value[:3]) == (0.0, 0.0, 0.0)

        flat = [m for m in self.mats if plain(m)]
        if len(flat) < 2:
            return
        cell, cols = 8, 4
        rows = (len(flat) + cols - 1) // cols
        img = np.zeros((rows * cell, cols * cell, 3))
        where = {}
        for k, m in enumerate(flat):
            r, c = divmod(k, cols)
            img[r * cell:(r + 1) * cell, c * cell:(c + 1) * cell] = m.node_tree.nodes["Principled BSDF"].inputs[
                "Base Color"].default_value[:3]
            # Blender's v runs up from the image's bottom row.
            where[m] = ((c + 0.5) / cols, 1 - (r + 0.5) / rows)
        from . import town_paint as P
        rough = sum(m.node_tree.nodes["Principled BSDF"].inputs["Roughness"].default_value for m in flat) / len(flat)
        metal = max(m.node_tree.nodes["Principled BSDF"].inputs["Metallic"].default_value for m in flat)
        pal = P.textured(self.name + "Palette", P.save_image(self.name + "_palette", img, levels=256),
                         roughness=rough, metallic=min(metal, 0.5))
        for n in pal.node_tree.nodes:
            if n.type == "TEX_IMAGE":
                n.interpolation = "Closest"
        index = self._mat(pal)
        for f in self.bm.faces:
            m = self.mats[f.material_index]
            if m in where:
                for loop in f.loops:
                    loop[self.uv].uv = where[m]
                f.material_index = index
        used = sorted({f.material_index for f in self.bm.faces})
        remap = {old: new for new, old in enumerate(used)}
        for f in self.bm.faces:
            f.material_index = remap[f.material_index]
        self.mats = [self.mats[i] for i in used]
        for m in flat:
            if m.users == 0:
                bpy.data.materials.remove(m)

    def build(self, smooth=False, palette=True):
        """The mesh object (origin at the game frame's origin), with an integer face attribute
        "detail" marking the faces the coarse level leaves out; with `palette`, its plain
        colours share one palette material."""
        if palette:
            self._palettize()
        # Polygons of more than four corners (caps of cylinders) become triangles: the exporter
        # cannot give tangents to a mesh with any, and the normal maps need them.
        big = [f for f in self.bm.faces if len(f.verts) > 4]
        if big:
            bmesh.ops.triangulate(self.bm, faces=big)  # the new triangles keep their face's flag
        me = bpy.data.meshes.new(self.name)
        self.bm.to_mesh(me)  # the flag layer becomes the mesh's face attribute "detail"
        self.bm.free()
        for m in self.mats:
            me.materials.append(m)
        me.polygons.foreach_set("use_smooth", [smooth] * len(me.polygons))
        obj = bpy.data.objects.new(self.name, me)
        return C.link(obj)


def ao_uvs(obj, margin=0.004):
    """Adds the AO uv set (TEXCOORD_1): every face its own place, by Blender's smart projection."""
    me = obj.data
    if C.AO_UV not in me.uv_layers:
        me.uv_layers.new(name=C.AO_UV)
    C._select_only([obj])
    me.uv_layers.active = me.uv_layers[C.AO_UV]
    bpy.ops.object.mode_set(mode="EDIT")
    bpy.ops.mesh.select_all(action="SELECT")
    bpy.ops.uv.smart_project(angle_limit=math.radians(66), island_margin=margin, area_weight=0.0,
                             correct_aspect=True, scale_to_bounds=True)
    bpy.ops.object.mode_set(mode="OBJECT")
    me.uv_layers.active = me.uv_layers[C.MAIN_UV]
    me.uv_layers[C.MAIN_UV].active_render = True
    return obj


def finish_lod(obj, suffix="_LOD1", keep_ratio=None):
    """The coarse level beside `obj`: a copy without its detail faces (and, with `keep_ratio`,
    keeping only that share of the detail faces, evenly: a tree's thinner crown)."""
    c = obj.copy()
    c.data = obj.data.copy()
    c.name = obj.name + suffix
    c.data.name = obj.data.name + suffix
    C.link(c)
    bm = bmesh.new()
    bm.from_mesh(c.data)
    layer = bm.faces.layers.int.get("detail")
    drop = []
    n = 0
    for f in bm.faces:
        if f[layer]:
            n += 1
            if keep_ratio is None or (n * keep_ratio) % 1.0 >= keep_ratio:
                drop.append(f)
    bmesh.ops.delete(bm, geom=drop, context="FACES")
    bm.to_mesh(c.data)
    bm.free()
    return c


def drop_detail_attribute(*objs):
    for o in objs:
        a = o.data.attributes.get("detail")
        if a is not None:
            o.data.attributes.remove(a)


def export_glb(path, tangents=True):
    """artlib.common.export_glb, with the tangents the normal maps need (the renderer reads
    them from the file) unless `tangents` is off."""
    if not tangents:
        return C.export_glb(path)
    import os
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    if bpy.context.object and bpy.context.object.mode != "OBJECT":
        bpy.ops.object.mode_set(mode="OBJECT")
    bpy.ops.export_scene.gltf(
        filepath=path, export_format="GLB", export_yup=True, export_apply=True,
        export_texcoords=True, export_normals=True, export_tangents=True, export_colors=False,
        export_attributes=False, export_materials="EXPORT", export_image_format="AUTO",
        export_cameras=False, export_lights=False, export_extras=False, use_selection=False,
        use_visible=False, use_renderable=False, export_draco_mesh_compression_enable=False,
        export_animations=False, export_skins=False, export_morph=False)
    return path
