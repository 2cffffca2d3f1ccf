"""Shared Blender helpers for the art scripts (run inside Debian's blender 3.4).

    import sys, os
    sys.path.insert(0, os.path.join(os.path.dirname(__file__)))      # tools/art
    from artlib import common as C

    C.reset()
    paint = C.material("Paint", (0.93, 0.94, 0.96), roughness=0.35)
    body = C.box("Body", x=(-1, 1), y=(0.5, 2.0), z=(-3, 3), mat=paint, bevel=0.06)
    C.finish(body)                        # smooth shading, UVMap + AO uv sets
    C.bake_ao([body])                     # Cycles AO into a small texture on TEXCOORD_1
    C.make_lod(body, 0.4)                 # Body_LOD1 beside Body
    C.export_glb(os.path.join(outdir, "thing.glb"))

Coordinates: every helper takes the game's frame, in metres: x to the right, y up, z forward
(the vehicle frame of tools/scenegen). `to_blender` turns that into Blender's frame (front
-Y, up +Z, right -X) so that the exporter's "+Y up" output faces glTF +Z, as the engine's
loader expects. Anything built with these helpers is therefore placed by the same numbers
as the scene generators use.

Materials are glTF metallic-roughness: `material()` makes a Principled BSDF that the
exporter writes as baseColor / roughness / metallic / emissive factors, alpha BLEND when
`alpha` < 1. A name ending in "_Night" marks an emissive material that glows only at night.
"""

import math
import os

import bmesh
import bpy
from mathutils import Matrix, Vector

AO_UV = "AO"        # the second UV set (TEXCOORD_1) that the AO texture uses
MAIN_UV = "UVMap"   # the first UV set (TEXCOORD_0)
GLTF_GROUP = "glTF Material Output"


# ---- frames -------------------------------------------------------------------------------------

def to_blender(x, y, z):
    """Game frame (x right, y up, z forward) to Blender's (front -Y, up +Z, right -X)."""
    return Vector((-x, -z, y))


def from_blender(v):
    return (-v[0], v[2], -v[1])


# ---- scene ----------------------------------------------------------------------------------------

def reset():
    """An empty scene: no objects, meshes, materials, images or node groups left over."""
    if bpy.context.object and bpy.context.object.mode != "OBJECT":
        bpy.ops.object.mode_set(mode="OBJECT")
    for coll in (bpy.data.objects, bpy.data.meshes, bpy.data.materials, bpy.data.images,
                 bpy.data.node_groups, bpy.data.cameras, bpy.data.lights, bpy.data.curves,
                 bpy.data.armatures, bpy.data.actions):
        for block in list(coll):
            coll.remove(block)
    scene = bpy.context.scene
    scene.unit_settings.system = "METRIC"
    scene.unit_settings.scale_length = 1.0
    return scene


def link(obj, parent=None):
    bpy.context.scene.collection.objects.link(obj)
    if parent is not None:
        obj.parent = parent
    return obj


def node(name, pos=(0, 0, 0), parent=None):
    """An empty: a named node of the exported hierarchy at a game-frame position."""
    e = bpy.data.objects.new(name, None)
    e.empty_display_size = 0.2
    e.location = to_blender(*pos)
    return link(e, parent)


def set_origin(obj, pos):
    """Moves `obj`'s origin to the game-frame point `pos`, the geometry staying where it is."""
    target = to_blender(*pos)
    shift = obj.matrix_world.inverted() @ target
    obj.data.transform(Matrix.Translation(-shift))
    obj.matrix_world = obj.matrix_world @ Matrix.Translation(shift)
    return obj


def parent_keep(child, parent):
    """Parents `child` to `parent` keeping its place in the world."""
    world = child.matrix_world.copy()
    child.parent = parent
    child.matrix_world = world
    return child


# ---- materials ------------------------------------------------------------------------------------

def _gltf_group():
    g = bpy.data.node_groups.get(GLTF_GROUP)
    if g is None:
        g = bpy.data.node_groups.new(GLTF_GROUP, "ShaderNodeTree")
        g.inputs.new("NodeSocketFloat", "Occlusion")
        g.nodes.new("NodeGroupOutput")
        g.nodes.new("NodeGroupInput")
    return g


def material(name, color, roughness=0.5, metallic=0.0, emission=None, alpha=1.0, texture=None, mask=False):
    """A glTF material. `color` RGB in 0..1 (linear, as glTF stores it); `emission` an RGB glow
    (end the name in "_Night" for one that lights only at night); `alpha` < 1 makes it
    BLEND (glass), `mask` makes the texture's alpha a cut-out (MASK); `texture` a bpy image
    used as base colour (multiplied by `color`) on the first UV set."""
    m = bpy.data.materials.get(name)
    if m is not None:
        return m
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    nt = m.node_tree
    bsdf = nt.nodes["Principled BSDF"]
    rgba = (color[0], color[1], color[2], 1.0)
    bsdf.inputs["Base Color"].default_value = rgba
    bsdf.inputs["Roughness"].default_value = roughness
    bsdf.inputs["Metallic"].default_value = metallic
    bsdf.inputs["Specular"].default_value = 0.5
    if emission is not None:
        bsdf.inputs["Emission"].default_value = (emission[0], emission[1], emission[2], 1.0)
        bsdf.inputs["Emission Strength"].default_value = 1.0
    if texture is not None:
        tex = nt.nodes.new("ShaderNodeTexImage")
        tex.image = texture
        tex.interpolation = "Linear"
        uv = nt.nodes.new("ShaderNodeUVMap")
        uv.uv_map = MAIN_UV
        nt.links.new(uv.outputs["UV"], tex.inputs["Vector"])
        if tuple(color) != (1, 1, 1) and tuple(color) != (1.0, 1.0, 1.0):
            mix = nt.nodes.new("ShaderNodeMixRGB")
            mix.blend_type = "MULTIPLY"
            mix.inputs["Fac"].default_value = 1.0
            mix.inputs["Color2"].default_value = rgba
            nt.links.new(tex.outputs["Color"], mix.inputs["Color1"])
            nt.links.new(mix.outputs["Color"], bsdf.inputs["Base Color"])
        else:
            nt.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
        if mask:
            nt.links.new(tex.outputs["Alpha"], bsdf.inputs["Alpha"])
            m.blend_method = "CLIP"
            m.alpha_threshold = 0.5
    if alpha < 1.0:
        bsdf.inputs["Alpha"].default_value = alpha
        m.blend_method = "BLEND"
        m.shadow_method = "NONE"
        m.use_backface_culling = True
    m.use_backface_culling = True  # closed meshes: single-sided in glTF
    m.diffuse_color = rgba
    return m


def image(name, width, height, pixels):
    """A packed RGBA image from a flat list or numpy array of width*height*4 floats in 0..1,
    rows from the bottom; the exporter embeds it in the .glb as a PNG."""
    img = bpy.data.images.new(name, width, height, alpha=True)
    img.pixels.foreach_set(list(pixels) if not hasattr(pixels, "ravel") else pixels.ravel().tolist())
    img.pack()
    return img


# ---- shapes ------------------------------------------------------------------------------------------

def _mesh_object(name, bm, mat, parent=None):
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces[:])
    me = bpy.data.meshes.new(name)
    bm.to_mesh(me)
    bm.free()
    obj = bpy.data.objects.new(name, me)
    if mat is not None:
        if isinstance(mat, (list, tuple)):
            for m in mat:
                me.materials.append(m)
        else:
            me.materials.append(mat)
    return link(obj, parent)


def _bevel(obj, width, segments, angle=40):
    if width <= 0:
        return obj
    mod = obj.modifiers.new("Bevel", "BEVEL")
    mod.width = width
    mod.segments = segments
    mod.limit_method = "ANGLE"
    mod.angle_limit = math.radians(angle)
    mod.profile = 0.5
    mod.use_clamp_overlap = True
    mod.harden_normals = False
    return apply_modifiers(obj)


def apply_modifiers(obj):
    """Bakes `obj`'s modifier stack into its mesh (no operators, so it works headless)."""
    if not obj.modifiers:
        return obj
    deps = bpy.context.evaluated_depsgraph_get()
    me = bpy.data.meshes.new_from_object(obj.evaluated_get(deps), preserve_all_data_layers=True,
                                         depsgraph=deps)
    old = obj.data
    obj.modifiers.clear()
    obj.data = me
    me.name = old.name
    if old.users == 0:
        bpy.data.meshes.remove(old)
    return obj


def box(name, x, y, z, mat, bevel=0.03, segments=2, parent=None):
    """A box between game-frame corners given per axis as (low, high) (a single number for x
    is a half-width about the middle), its edges bevelled `bevel` metres in `segments`."""
    if not isinstance(x, (tuple, list)):
        x = (-x, x)
    bm = bmesh.new()
    lo = to_blender(x[0], y[0], z[0])
    hi = to_blender(x[1], y[1], z[1])
    mn = Vector((min(lo[i], hi[i]) for i in range(3)))
    mx = Vector((max(lo[i], hi[i]) for i in range(3)))
    bmesh.ops.create_cube(bm, size=1.0)
    for v in bm.verts:
        v.co = Vector((mn[i] + (v.co[i] + 0.5) * (mx[i] - mn[i]) for i in range(3)))
    obj = _mesh_object(name, bm, mat, parent)
    small = min(mx[i] - mn[i] for i in range(3))
    return _bevel(obj, min(bevel, small * 0.45), segments)


def profile(name, points, x, mat, bevel=0.03, segments=2, parent=None, angle=40):
    """A solid from a side profile: `points` a closed polygon of game-frame (z, y) pairs
    (forward, up), extruded across x = (low, high) (a number: a half-width). Gives the
    raked windscreens, bonnet lines and sloped noses."""
    if not isinstance(x, (tuple, list)):
        x = (-x, x)
    bm = bmesh.new()
    a = [bm.verts.new(to_blender(x[0], yy, zz)) for zz, yy in points]
    b = [bm.verts.new(to_blender(x[1], yy, zz)) for zz, yy in points]
    bm.faces.new(a)
    bm.faces.new(list(reversed(b)))
    n = len(points)
    for i in range(n):
        j = (i + 1) % n
        bm.faces.new((a[i], a[j], b[j], b[i]))
    obj = _mesh_object(name, bm, mat, parent)
    return _bevel(obj, bevel, segments, angle)


def section(name, points, z, mat, bevel=0.03, segments=2, parent=None, angle=40):
    """A solid from a cross-section: `points` a closed polygon of game-frame (x, y) pairs,
    extruded along z = (low, high): a roof that is not flat, a tapered cab."""
    bm = bmesh.new()
    a = [bm.verts.new(to_blender(xx, yy, z[0])) for xx, yy in points]
    b = [bm.verts.new(to_blender(xx, yy, z[1])) for xx, yy in points]
    bm.faces.new(a)
    bm.faces.new(list(reversed(b)))
    n = len(points)
    for i in range(n):
        j = (i + 1) % n
        bm.faces.new((a[i], a[j], b[j], b[i]))
    obj = _mesh_object(name, bm, mat, parent)
    return _bevel(obj, bevel, segments, angle)


def cylinder(name, centre, radius, length, mat, axis="x", verts=20, bevel=0.0, segments=2, parent=None,
             radius2=None):
    """A cylinder (a cone frustum with `radius2`) of `length` along a game-frame axis."""
    bm = bmesh.new()
    bmesh.ops.create_cone(bm, cap_ends=True, cap_tris=False, segments=verts, radius1=radius,
                          radius2=radius if radius2 is None else radius2, depth=length)
    # create_cone is along Blender +Z: turn it onto the asked game axis.
    rot = {"x": Matrix.Rotation(math.radians(90), 4, "Y"),
           "y": Matrix.Identity(4),
           "z": Matrix.Rotation(math.radians(90), 4, "X")}[axis]
    # Blender +Z is game +y; game x is Blender -X and game z is Blender -Y.
    bmesh.ops.transform(bm, matrix=rot, verts=bm.verts)
    bmesh.ops.translate(bm, vec=to_blender(*centre), verts=bm.verts)
    obj = _mesh_object(name, bm, mat, parent)
    return _bevel(obj, bevel, segments)


def lathe(name, centre, rings, mat, axis="x", verts=24, parent=None, caps=True):
    """A solid of revolution about a game-frame axis through `centre`: `rings` a list of
    (offset along the axis, radius) from one end to the other (a tyre's sidewall and tread,
    a rim's dish, a lamp's lens). `caps` closes both ends, or (first, last) each."""
    bm = bmesh.new()
    loops = []
    for off, r in rings:
        loop = []
        for k in range(verts):
            t = 2 * math.pi * k / verts
            loop.append(bm.verts.new(Vector((r * math.cos(t), r * math.sin(t), off))))
        loops.append(loop)
    for la, lb in zip(loops, loops[1:]):
        for k in range(verts):
            j = (k + 1) % verts
            bm.faces.new((la[k], la[j], lb[j], lb[k]))
    first, last = caps if isinstance(caps, (tuple, list)) else (caps, caps)
    if first and rings[0][1] > 1e-6:
        bm.faces.new(list(reversed(loops[0])))
    if last and rings[-1][1] > 1e-6:
        bm.faces.new(loops[-1])
    bmesh.ops.remove_doubles(bm, verts=bm.verts, dist=1e-6)
    # Blender +Z onto game +x (Blender -X), +y (Blender +Z) or +z (Blender -Y).
    rot = {"x": Matrix.Rotation(math.radians(-90), 4, "Y"),
           "y": Matrix.Identity(4),
           "z": Matrix.Rotation(math.radians(90), 4, "X")}[axis]
    bmesh.ops.transform(bm, matrix=rot, verts=bm.verts)
    bmesh.ops.translate(bm, vec=to_blender(*centre), verts=bm.verts)
    return _mesh_object(name, bm, mat, parent)


def warp(obj, fn):
    """Moves every vertex of `obj` (world = its mesh's frame, origin untouched) by `fn`, a
    function of a game-frame point (x, y, z) giving the new point: tapers, tumblehome, crowns."""
    me = obj.data
    for v in me.vertices:
        x, y, z = from_blender(v.co)
        v.co = to_blender(*fn(x, y, z))
    me.update()
    return obj


def uv_fill(obj, u, v):
    """Puts every corner of `obj`'s UVMap on (u, v): a face that takes one swatch of a palette
    texture. Marks the object keep_uv so `finish` leaves it."""
    me = obj.data
    layer = me.uv_layers.get(MAIN_UV) or me.uv_layers.new(name=MAIN_UV)
    layer.data.foreach_set("uv", [u, v] * len(layer.data))
    obj["keep_uv"] = True
    return obj


def join(objs, name=None):
    """Joins mesh objects into the first one (materials kept per face); returns it."""
    objs = [o for o in objs if o is not None]
    first = objs[0]
    if len(objs) > 1:
        bpy.ops.object.select_all(action="DESELECT")
        for o in objs:
            o.select_set(True)
        bpy.context.view_layer.objects.active = first
        bpy.ops.object.join()
    if name:
        first.name = name
        first.data.name = name
    return first


def mirror_x(obj):
    """A copy of `obj` mirrored left to right (game x -> -x), named with L/R swapped."""
    c = obj.copy()
    c.data = obj.data.copy()
    c.data.transform(Matrix.Scale(-1, 4, Vector((1, 0, 0))))
    c.data.flip_normals()
    link(c, obj.parent)
    return c


# ---- finishing: shading, UV sets, AO, levels of detail ----------------------------------------------------

def _select_only(objs, active=None):
    if bpy.context.object and bpy.context.object.mode != "OBJECT":
        bpy.ops.object.mode_set(mode="OBJECT")
    bpy.ops.object.select_all(action="DESELECT")
    for o in objs:
        o.select_set(True)
    bpy.context.view_layer.objects.active = active or objs[0]


def finish(*objs, smooth_angle=35, project=True):
    """Smooth shading with sharp edges past `smooth_angle` (so bevels catch the light) and the
    two UV sets: UVMap (box-projected, for textures; kept as it is when `project` is False or
    on objects marked obj["keep_uv"] = True) and AO (unique across all objs, for the baked light)."""
    meshes = [o for o in objs if o.type == "MESH"]
    for o in meshes:
        me = o.data
        me.polygons.foreach_set("use_smooth", [True] * len(me.polygons))
        me.use_auto_smooth = True
        me.auto_smooth_angle = math.radians(smooth_angle)
        while len(me.uv_layers) < 2:
            me.uv_layers.new(name=MAIN_UV if len(me.uv_layers) == 0 else AO_UV)
        me.uv_layers[0].name = MAIN_UV
        me.uv_layers[1].name = AO_UV
    if not meshes:
        return
    cube = [o for o in meshes if project and not o.get("keep_uv")]
    if cube:
        _select_only(cube)
        bpy.ops.object.mode_set(mode="EDIT")
        bpy.ops.mesh.select_all(action="SELECT")
        for o in cube:
            o.data.uv_layers.active = o.data.uv_layers[MAIN_UV]
        bpy.ops.uv.cube_project(cube_size=1.0, correct_aspect=False, scale_to_bounds=False)
        bpy.ops.object.mode_set(mode="OBJECT")
    _select_only(meshes)
    bpy.ops.object.mode_set(mode="EDIT")
    bpy.ops.mesh.select_all(action="SELECT")
    for o in meshes:
        o.data.uv_layers.active = o.data.uv_layers[AO_UV]
    bpy.ops.uv.smart_project(angle_limit=math.radians(60), island_margin=0.01, area_weight=0.0,
                             correct_aspect=True, scale_to_bounds=False)
    bpy.ops.object.mode_set(mode="OBJECT")
    for o in meshes:
        o.data.uv_layers.active = o.data.uv_layers[MAIN_UV]
        o.data.uv_layers[MAIN_UV].active_render = True


def bake_ao(objs, size=256, samples=48, distance=1.2, ground=True, name=None, blur=1, floor=0.25, hide=()):
    """Bakes ambient occlusion of `objs` (together, into one size x size image on their AO UV
    sets, which `finish` made; finish them together) with Cycles, and wires the image into
    every material of theirs as the glTF occlusionTexture on TEXCOORD_1. Everything in the
    scene occludes; `ground` adds a floor at y = 0 for the bake. Debian's Cycles has no
    denoiser: `blur` box-blurs the result that many times instead. `floor` is the darkest
    value kept, so creases read as shade rather than black holes. `hide` lists objects left
    out of the bake (they neither receive nor cast occlusion: a wheel baked without its body).
    The materials of `objs` must not also be used by other objects (their UVs would not match
    the image)."""
    objs = [o for o in objs if o.type == "MESH"]
    mats = {m for o in objs for m in o.data.materials if m}
    others = [o for o in bpy.context.scene.objects if o.type == "MESH" and o not in objs]
    for o in others:
        shared = mats.intersection(o.data.materials)
        if shared:
            raise RuntimeError("bake_ao: material %s is also used by %s" % (sorted(m.name for m in shared), o.name))
    scene = bpy.context.scene
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = samples
    scene.cycles.use_denoising = False
    scene.render.bake.margin = 4
    if scene.world is None:
        scene.world = bpy.data.worlds.new("World")
    scene.world.light_settings.distance = distance
    img = bpy.data.images.new(name or (objs[0].name + "_AO"), size, size, alpha=False)
    img.generated_color = (1, 1, 1, 1)
    nodes = {}
    for m in mats:
        tex = m.node_tree.nodes.new("ShaderNodeTexImage")
        tex.image = img
        tex.interpolation = "Linear"
        m.node_tree.nodes.active = tex
        nodes[m] = tex
    plane = None
    if ground:
        bm = bmesh.new()
        bmesh.ops.create_grid(bm, x_segments=1, y_segments=1, size=60)
        plane = _mesh_object("_AOGround", bm, None)
    for o in objs:
        o.data.uv_layers.active = o.data.uv_layers[AO_UV]
    hidden = [o for o in hide if not o.hide_render]
    for o in hidden:
        o.hide_render = True
    _select_only(objs)
    bpy.ops.object.bake(type="AO", margin=4, use_clear=True, uv_layer=AO_UV)
    for o in hidden:
        o.hide_render = False
    for o in objs:
        o.data.uv_layers.active = o.data.uv_layers[MAIN_UV]
    if plane is not None:
        me = plane.data
        bpy.data.objects.remove(plane)
        bpy.data.meshes.remove(me)
    _postprocess(img, size, blur, floor)
    for m, tex in nodes.items():
        nt = m.node_tree
        uv = nt.nodes.new("ShaderNodeUVMap")
        uv.uv_map = AO_UV
        nt.links.new(uv.outputs["UV"], tex.inputs["Vector"])
        grp = nt.nodes.new("ShaderNodeGroup")
        grp.node_tree = _gltf_group()
        nt.links.new(tex.outputs["Color"], grp.inputs["Occlusion"])
    return img


def _postprocess(img, size, blur, floor):
    import numpy as np
    px = np.empty(size * size * 4, dtype=np.float32)
    img.pixels.foreach_get(px)
    a = px.reshape(size, size, 4)[:, :, 0].copy()
    for _ in range(blur):
        p = np.pad(a, 1, mode="edge")
        a = sum(p[dy:dy + size, dx:dx + size] for dy in range(3) for dx in range(3)) / 9.0
    a = floor + (1 - floor) * np.clip(a, 0, 1)
    out = np.empty((size, size, 4), dtype=np.float32)
    out[:, :, 0] = a
    out[:, :, 1] = a
    out[:, :, 2] = a
    out[:, :, 3] = 1
    img.pixels.foreach_set(out.ravel())
    img.pack()


def make_lod(obj, ratio=0.4, suffix="_LOD1"):
    """A coarser copy of `obj` named <name>_LOD1 beside it (same parent and place), made by
    Blender's Decimate (collapse) keeping UVs and materials."""
    c = obj.copy()
    c.data = obj.data.copy()
    c.name = obj.name + suffix
    c.data.name = obj.data.name + suffix
    link(c, None)
    c.parent = obj.parent
    c.matrix_world = obj.matrix_world.copy()
    mod = c.modifiers.new("Decimate", "DECIMATE")
    mod.decimate_type = "COLLAPSE"
    mod.ratio = ratio
    mod.use_collapse_triangulate = True
    apply_modifiers(c)
    for ch in obj.children:
        if ch.type == "MESH" and not ch.name.endswith(suffix):
            sub = make_lod(ch, ratio, suffix)
            sub.parent = c
            sub.matrix_world = ch.matrix_world.copy()
    return c


def triangles(obj):
    """Triangles of a mesh object (after its modifiers are applied)."""
    me = obj.data
    me.calc_loop_triangles()
    return len(me.loop_triangles)


def count_triangles(objs, lod=""):
    return sum(triangles(o) for o in objs if o.type == "MESH" and
               (o.name.endswith(lod) if lod else "_LOD" not in o.name))


# ---- export ---------------------------------------------------------------------------------------------

def export_glb(path, animations=False, skins=False):
    """Writes the whole scene as a binary glTF: +Y up, modifiers applied, normals and both UV
    sets, materials with their embedded PNG textures; no cameras, lights or custom data."""
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    if bpy.context.object and bpy.context.object.mode != "OBJECT":
        bpy.ops.object.mode_set(mode="OBJECT")
    bpy.ops.export_scene.gltf(
        filepath=path, export_format="GLB", export_yup=True, export_apply=True,
        export_texcoords=True, export_normals=True, export_tangents=False, export_colors=False,
        export_attributes=False, export_materials="EXPORT", export_image_format="AUTO",
        export_cameras=False, export_lights=False, export_extras=False, use_selection=False,
        use_visible=False, use_renderable=False, export_draco_mesh_compression_enable=False,
        export_animations=animations, export_skins=skins, export_morph=False,
        export_def_bones=skins, export_optimize_animation_size=True,
        export_force_sampling=animations, export_nla_strips=animations,
        export_anim_single_armature=True, export_current_frame=False)
    return path


def report(name, path, objs=None):
    """One line for the build log: a mesh's triangles at each level and its size."""
    objs = objs if objs is not None else list(bpy.context.scene.objects)
    lod0 = count_triangles(objs)
    lod1 = count_triangles(objs, "_LOD1")
    size = os.path.getsize(path)
    print("ASSET %s triangles=%d lod1=%d bytes=%d" % (name, lod0, lod1, size))
    return lod0, lod1, size


def outdir_from_argv(default=None):
    """The OUTDIR after Blender's "--" on the command line."""
    import sys
    argv = sys.argv
    if "--" in argv:
        rest = argv[argv.index("--") + 1:]
        if rest:
            return rest[0]
    if default is None:
        raise SystemExit("usage: blender -b --factory-startup -t 3 -P SCRIPT -- OUTDIR")
    return default
