"""The story characters: one skinned body per outfit with its clips, and what a hand carries.

    blender -b --factory-startup -t 3 -P tools/art/characters.py -- OUTDIR [OUTFIT...]

Writes OUTDIR/<outfit>.glb for every outfit of artlib/characters_outfits.py (or the ones
named): the armature "Rig" (18 joints), the skinned mesh "Body" and its coarse copy
"Body_LOD1", one material with a palette texture, and the clips of characters_clips.py
as glTF animations named after them. Then gun.glb and stick.glb, rigid, their origin at
the grip, lying along +z (the way the hand points them) in the game's frame.
"""

import math
import os
import sys

import bpy
from mathutils import Euler, Quaternion

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from artlib import common as C
from artlib import characters_body as B
from artlib import characters_clips as K
from artlib import characters_outfits as O

FPS = 120


def rest_rotations(rig):
    return {b.name: b.matrix_local.to_3x3() for b in rig.data.bones}


def local_quat(rest, deg):
    q = Euler([math.radians(a) for a in deg], "XYZ").to_matrix()
    return (rest.inverted() @ q @ rest).to_quaternion()


def make_action(rig, name, frames, rest):
    act = bpy.data.actions.new(name)
    act.use_fake_user = True
    rig.animation_data_create()
    rig.animation_data.action = act
    prev = {}
    for t, pose in frames:
        frame = t * FPS
        for bone in B.BONE_ORDER:
            pb = rig.pose.bones[bone]
            pb.rotation_mode = "QUATERNION"
            q = local_quat(rest[bone], pose.get(bone, (0, 0, 0)))
            if bone in prev and prev[bone].dot(q) < 0:
                q = Quaternion((-q.w, -q.x, -q.y, -q.z))
            prev[bone] = q
            pb.rotation_quaternion = q
            pb.keyframe_insert("rotation_quaternion", frame=frame, group=bone)
        off = pose.get("hips", (0, 0, 0))
        hips = rig.pose.bones["Hips"]
        hips.location = rest["Hips"].inverted() @ B.P(*off)
        hips.keyframe_insert("location", frame=frame, group="Hips")
    for fc in act.fcurves:
        for kp in fc.keyframe_points:
            kp.interpolation = "LINEAR"
    return act


def add_clips(rig):
    rest = rest_rotations(rig)
    made = []
    for name, (duration, frames) in K.clips().items():
        act = make_action(rig, name, frames, rest)
        track = rig.animation_data.nla_tracks.new()
        track.name = name
        strip = track.strips.new(name, int(frames[0][0] * FPS), act)
        strip.name = name
        made.append(name)
    rig.animation_data.action = None
    for pb in rig.pose.bones:
        pb.rotation_quaternion = (1, 0, 0, 0)
        pb.location = (0, 0, 0)
    return made


def export_skinned(path):
    bpy.ops.export_scene.gltf(
        filepath=path, export_format="GLB", export_yup=True, export_apply=False,
        export_texcoords=True, export_normals=True, export_tangents=False, export_colors=False,
        export_attributes=False, export_materials="EXPORT", export_image_format="AUTO",
        export_cameras=False, export_lights=False, export_extras=False, use_selection=False,
        use_visible=False, use_renderable=False, export_draco_mesh_compression_enable=False,
        export_animations=True, export_skins=True, export_all_influences=False, export_morph=False,
        export_def_bones=False, export_optimize_animation_size=True, export_force_sampling=False,
        export_nla_strips=True, export_anim_single_armature=True, export_reset_pose_bones=True,
        export_current_frame=False)
    return path


def build_outfit(outfit, outdir):
    C.reset()
    scene = bpy.context.scene
    scene.render.fps = FPS
    rig = B.make_armature("Rig")
    mat = B.outfit_material(outfit)
    body = B.mesh_object("Body", B.build(outfit, 1), mat, rig)
    lod = B.mesh_object("Body_LOD1", B.build(outfit, 0), mat, rig)
    add_clips(rig)
    path = export_skinned(os.path.join(outdir, outfit + ".glb"))
    C.report("characters/" + outfit, path, [body, lod])
    return path


# ---- what the hands carry --------------------------------------------------------------------------------------

def build_gun(outdir):
    """A pistol held at its grip: the barrel runs along +z from the hand, the grip below."""
    C.reset()
    metal = C.material("Gun", (0.06, 0.06, 0.07), roughness=0.35, metallic=0.6)
    grip_m = metal  # one material: one draw
    parts = [
        C.box("Slide", x=0.014, y=(0.012, 0.042), z=(-0.035, 0.16), mat=metal, bevel=0.004, segments=1),
        C.box("Frame", x=0.012, y=(-0.002, 0.014), z=(-0.02, 0.13), mat=metal, bevel=0.003, segments=1),
        C.profile("Handle", [(-0.03, 0.0), (0.012, 0.0), (-0.006, -0.1), (-0.045, -0.096)], x=0.013, mat=grip_m,
                  bevel=0.004, segments=1),
        C.profile("Guard", [(0.012, 0.0), (0.05, 0.0), (0.045, -0.025), (0.012, -0.03)], x=0.005, mat=metal,
                  bevel=0.0),
    ]
    gun = C.join(parts, "Gun")
    C.finish(gun)
    path = C.export_glb(os.path.join(outdir, "gun.glb"))
    C.report("characters/gun", path, [gun])


def build_stick(outdir):
    """A wooden stick held near one end: it runs along +z from the hand."""
    C.reset()
    wood = C.material("Wood", (0.45, 0.3, 0.15), roughness=0.8)
    shaft = C.lathe("Shaft", (0, 0, 0), [(-0.08, 0.0), (-0.079, 0.018), (0.5, 0.024), (0.7, 0.022),
                                         (0.705, 0.0)], wood, axis="z", verts=10)
    stick = C.join([shaft], "Stick")
    C.finish(stick)
    path = C.export_glb(os.path.join(outdir, "stick.glb"))
    C.report("characters/stick", path, [stick])


def main():
    outdir = C.outdir_from_argv()
    argv = sys.argv[sys.argv.index("--") + 2:] if "--" in sys.argv else []
    names = argv or list(O.OUTFITS)
    for outfit in names:
        if outfit in ("gun", "stick"):
            continue
        build_outfit(outfit, outdir)
    if not argv or "gun" in argv:
        build_gun(outdir)
    if not argv or "stick" in argv:
        build_stick(outdir)


if __name__ == "__main__":
    main()
