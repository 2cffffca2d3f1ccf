#!/usr/bin/env python3
"""Renders a .glb to a PNG with Blender (Cycles on the CPU, a few samples), to look at a model
before the game can draw it.

    tools/art/preview.py MESH.glb OUT.png [--views front,rear,side,top,left]
                         [--lod 0|1] [--node NAME] [--size 480] [--samples 24] [--night]

Several views come out side by side in one picture (default: front three-quarter and rear
three-quarter). The model stands on a grey floor under a sun and a sky; the camera frames its
bounds. `--lod 1` shows the _LOD1 nodes instead of the full ones; `--node` only that node's
subtree; `--night` a dark sky so lamps and light bars show their glow.

Run with the system's python3 it starts blender on itself (set BLENDER for another binary).
"""

import math
import os
import subprocess
import sys

try:
    import bpy  # noqa: F401
    IN_BLENDER = True
except ImportError:
    IN_BLENDER = False


def parse(argv):
    import argparse
    ap = argparse.ArgumentParser(prog="tools/art/preview.py")
    ap.add_argument("mesh")
    ap.add_argument("out")
    ap.add_argument("--views", default="front,rear")
    ap.add_argument("--lod", type=int, default=0)
    ap.add_argument("--node")
    ap.add_argument("--size", type=int, default=480)
    ap.add_argument("--samples", type=int, default=24)
    ap.add_argument("--night", action="store_true")
    args = ap.parse_args(argv)
    unknown = [v for v in args.views.split(",") if v.strip() and v.strip() not in VIEWS]
    if unknown:
        ap.error("unknown view %s (views: %s)" % (", ".join(unknown), ", ".join(VIEWS)))
    return args


# (azimuth degrees from the model's front, elevation degrees); the front faces Blender -Y.
VIEWS = {"front": (35, 18), "rear": (215, 20), "side": (90, 8), "left": (270, 8), "top": (30, 60),
         "back": (180, 12), "ahead": (0, 10)}


def run_in_blender(args):
    import bpy
    import numpy as np
    from mathutils import Vector

    for coll in (bpy.data.objects, bpy.data.meshes, bpy.data.materials, bpy.data.lights, bpy.data.cameras):
        for b in list(coll):
            coll.remove(b)
    import warnings
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        if not hasattr(np, "bool"):
            np.bool = bool  # Debian's glTF importer still names numpy's removed alias
    bpy.ops.import_scene.gltf(filepath=os.path.abspath(args.mesh))
    objs = list(bpy.context.scene.objects)

    def in_lod(o, suffix):
        while o is not None:
            if o.name.split(".")[0].endswith(suffix):
                return True
            o = o.parent
        return False

    def under(o, name):
        while o is not None:
            if o.name == name:
                return True
            o = o.parent
        return False

    shown = []
    for o in objs:
        lod1 = in_lod(o, "_LOD1") or in_lod(o, "_LOD2")
        keep = lod1 if args.lod else not lod1
        if args.node and not under(o, args.node) and not under(o, args.node + "_LOD1"):
            keep = False
        o.hide_render = not keep
        if keep and o.type == "MESH":
            shown.append(o)
    if not shown:
        raise SystemExit("preview: nothing to show in %s" % args.mesh)
    pts = [o.matrix_world @ Vector(c) for o in shown for c in o.bound_box]
    lo = Vector((min(p[i] for p in pts) for i in range(3)))
    hi = Vector((max(p[i] for p in pts) for i in range(3)))
    centre = (lo + hi) / 2
    radius = max((hi - lo).length / 2, 0.2)

    scene = bpy.context.scene
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = args.samples
    scene.cycles.use_denoising = False
    scene.render.resolution_x = args.size * 4 // 3
    scene.render.resolution_y = args.size
    scene.render.film_transparent = False
    scene.view_settings.view_transform = "Filmic"
    scene.view_settings.look = "Medium High Contrast"
    world = scene.world or bpy.data.worlds.new("World")
    scene.world = world
    world.use_nodes = True
    bg = world.node_tree.nodes["Background"]
    bg.inputs["Color"].default_value = (0.01, 0.012, 0.03, 1) if args.night else (0.45, 0.6, 0.85, 1)
    bg.inputs["Strength"].default_value = 0.3 if args.night else 0.9

    bpy.ops.mesh.primitive_plane_add(size=max(40, radius * 8), location=(centre.x, centre.y, min(lo.z, 0)))
    floor = bpy.context.object
    fm = bpy.data.materials.new("PreviewFloor")
    fm.use_nodes = True
    fm.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = (0.32, 0.32, 0.3, 1)
    fm.node_tree.nodes["Principled BSDF"].inputs["Roughness"].default_value = 0.8
    floor.data.materials.append(fm)

    sun_data = bpy.data.lights.new("Sun", "SUN")
    sun_data.energy = 0.4 if args.night else 3.5
    sun_data.angle = math.radians(8)
    sun = bpy.data.objects.new("Sun", sun_data)
    sun.rotation_euler = (math.radians(50), math.radians(10), math.radians(-35))
    scene.collection.objects.link(sun)

    cam_data = bpy.data.cameras.new("Camera")
    cam_data.lens = 50
    cam = bpy.data.objects.new("Camera", cam_data)
    scene.collection.objects.link(cam)
    scene.camera = cam
    fov = 2 * math.atan(cam_data.sensor_width / 2 / cam_data.lens) * 0.75  # vertical, 4:3
    dist = radius / math.sin(fov / 2) * 1.05

    tiles = []
    base, ext = os.path.splitext(os.path.abspath(args.out))
    for k, view in enumerate(v.strip() for v in args.views.split(",") if v.strip()):
        az, el = VIEWS[view]
        a, e = math.radians(az), math.radians(el)
        # Azimuth 0 looks at the front: the camera stands on the model's -Y side.
        d = Vector((math.sin(a) * math.cos(e), -math.cos(a) * math.cos(e), math.sin(e)))
        cam.location = centre + d * dist
        cam.rotation_euler = (-d).to_track_quat("-Z", "Y").to_euler()
        scene.render.filepath = "%s.view%d.png" % (base, k)
        bpy.ops.render.render(write_still=True)
        img = bpy.data.images.load(scene.render.filepath)
        w, h = img.size
        px = np.empty(w * h * 4, dtype=np.float32)
        img.pixels.foreach_get(px)
        tiles.append(px.reshape(h, w, 4))
        bpy.data.images.remove(img)
        os.remove(scene.render.filepath)
    sheet = np.concatenate(tiles, axis=1)
    h, w = sheet.shape[:2]
    out = bpy.data.images.new("PreviewSheet", w, h, alpha=False)
    out.pixels.foreach_set(sheet.ravel())
    out.filepath_raw = os.path.abspath(args.out)
    out.file_format = "PNG"
    out.save()
    print("preview: wrote %s (%d views, %d objects)" % (args.out, len(tiles), len(shown)))


def main():
    if IN_BLENDER:
        argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
        run_in_blender(parse(argv))
        return 0
    args = sys.argv[1:]
    parsed = parse(args)  # usage errors before blender starts
    if not os.path.isfile(parsed.mesh):
        print("preview: no such file %s" % parsed.mesh, file=sys.stderr)
        return 2
    blender = os.environ.get("BLENDER", "blender")
    cmd = [blender, "-b", "--factory-startup", "-noaudio", "-t", "3", "--python-exit-code", "1",
           "-P", os.path.abspath(__file__), "--"] + args
    # Debian's blender finds its Python through the first python3 on PATH: keep it Debian's.
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("PYENV") and k not in ("PYTHONHOME", "PYTHONPATH", "VIRTUAL_ENV")}
    env["PATH"] = "/usr/bin:/bin:" + env.get("PATH", "")
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
    for line in proc.stdout.splitlines():
        if line.startswith("preview:") or "Error" in line or "Traceback" in line:
            print(line)
    if proc.returncode != 0:
        sys.stdout.write(proc.stdout[-3000:])
    return proc.returncode


if __name__ == "__main__":
    sys.exit(main())
