#!/usr/bin/env python3
"""Rebuilds the game's meshes from the art scripts, or tells whether they are out of date.

    tools/art/build.py                  rebuild every group (needs blender)
    tools/art/build.py --group NAME     rebuild one group (vehicles, characters, town, ...)
    tools/art/build.py --check          exit 1 when a group's outputs are stale or missing
                                        (no blender needed)
    tools/art/build.py --report         triangles and gzip size of every mesh
    tools/art/build.py --install        as root, first install blender when it is missing

A group is a Blender Python script tools/art/<group>.py, run as
    blender -b --factory-startup -t 3 -P tools/art/<group>.py -- OUTDIR
that writes its .glb files into OUTDIR; they land in assets/resources/meshes/<group>/. Beside
them SOURCES.sha256 holds a hash of the group script, of every tools/art/artlib module it
imports (directly or through another artlib module), of each file it names in a line
"# art-input: PATH" (relative to the repository), and of each output. --check recomputes
them: a changed source, a missing or changed output, or a .glb that no build made fails.

Blender comes from Debian's `blender` package (scripts/lib/art-packages.txt).
"""

import argparse
import gzip
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ART = os.path.join(ROOT, "tools", "art")
LIB = os.path.join(ART, "artlib")
MESHES = os.path.join(ROOT, "assets", "resources", "meshes")
NOT_GROUPS = {"build", "preview"}
MANIFEST = "SOURCES.sha256"


def rel(path):
    return os.path.relpath(path, ROOT).replace(os.sep, "/")


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 16), b""):
            h.update(chunk)
    return h.hexdigest()


def groups():
    """Group names: every tools/art/<group>.py script, and every output folder with a manifest
    (so that a removed script leaves a stale group behind, which --check reports)."""
    names = {f[:-3] for f in os.listdir(ART) if f.endswith(".py") and f[:-3] not in NOT_GROUPS}
    if os.path.isdir(MESHES):
        names |= {d for d in os.listdir(MESHES) if os.path.isfile(os.path.join(MESHES, d, MANIFEST))}
    return sorted(names)


IMPORT_RES = [
    re.compile(r"^\s*from\s+artlib\s+import\s+\(?([\w\s,]+?)\)?\s*$", re.M),
    re.compile(r"^\s*from\s+artlib\.(\w+)\s+import", re.M),
    re.compile(r"^\s*import\s+artlib\.(\w+)", re.M),
    re.compile(r"^\s*from\s+\.(\w+)\s+import", re.M),
    re.compile(r"^\s*from\s+\.\s+import\s+([\w\s,]+?)\s*$", re.M),
]
INPUT_RE = re.compile(r"^\s*#\s*art-input:\s*(\S+)\s*$", re.M)


def artlib_imports(text):
    text = "\n".join(line.split("#", 1)[0].rstrip() for line in text.splitlines())  # comments hide nothing
    mods = set()
    for rx in IMPORT_RES:
        for m in rx.finditer(text):
            for part in m.group(1).split(","):
                name = part.strip().split(" as ")[0].strip()
                if name and os.path.isfile(os.path.join(LIB, name + ".py")):
                    mods.add(name)
    return mods


def sources(group):
    """The files a group's outputs depend on: its script, the artlib modules it reaches and
    the inputs its files name. Raises FileNotFoundError for a missing script or input."""
    script = os.path.join(ART, group + ".py")
    out, todo, seen = [script], [script], set()
    while todo:
        path = todo.pop()
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for name in sorted(artlib_imports(text)):
            mod = os.path.join(LIB, name + ".py")
            if mod not in seen:
                seen.add(mod)
                out.append(mod)
                todo.append(mod)
        for m in INPUT_RE.finditer(text):
            p = os.path.join(ROOT, m.group(1))
            if not os.path.isfile(p):
                raise FileNotFoundError("%s names art-input %s, which does not exist" % (rel(path), m.group(1)))
            if p not in out:
                out.append(p)
    return sorted(set(out))


def read_manifest(group):
    path = os.path.join(MESHES, group, MANIFEST)
    entries = {"source": {}, "output": {}}
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            m = re.match(r"^([0-9a-f]{64})  (source|output) (\S+)$", line)
            if not m:
                raise ValueError("%s line %d: not '<sha256>  source|output <path>'" % (rel(path), n))
            entries[m.group(2)][m.group(3)] = m.group(1)
    return entries


def write_manifest(group, outputs):
    lines = ["# Written by tools/art/build.py: the sources of this folder's meshes and the meshes",
             "# themselves. tools/art/build.py --check compares them with the files."]
    for p in sources(group):
        lines.append("%s  source %s" % (sha256(p), rel(p)))
    for p in sorted(outputs):
        lines.append("%s  output %s" % (sha256(p), rel(p)))
    with open(os.path.join(MESHES, group, MANIFEST), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def check_group(group):
    """Problems with a group's committed outputs, as messages (empty when up to date)."""
    folder = os.path.join(MESHES, group)
    if not os.path.isfile(os.path.join(ART, group + ".py")):
        return ["%s: its script tools/art/%s.py is gone but %s still has meshes" % (group, group, rel(folder))]
    if not os.path.isfile(os.path.join(folder, MANIFEST)):
        return ["%s: never built (no %s); run tools/art/build.py --group %s" % (group, rel(os.path.join(folder, MANIFEST)), group)]
    try:
        entries = read_manifest(group)
        current = {rel(p): sha256(p) for p in sources(group)}
    except (ValueError, FileNotFoundError) as e:
        return ["%s: %s" % (group, e)]
    problems = []
    for path, digest in sorted(current.items()):
        old = entries["source"].get(path)
        if old is None:
            problems.append("%s: %s is a new source since the last build" % (group, path))
        elif old != digest:
            problems.append("%s: %s changed since the last build" % (group, path))
    for path in sorted(set(entries["source"]) - set(current)):
        problems.append("%s: %s is no longer a source" % (group, path))
    for path, digest in sorted(entries["output"].items()):
        full = os.path.join(ROOT, path)
        if not os.path.isfile(full):
            problems.append("%s: output %s is missing" % (group, path))
        elif sha256(full) != digest:
            problems.append("%s: output %s differs from what the build wrote" % (group, path))
    made = set(entries["output"])
    for f in sorted(os.listdir(folder)):
        if f.endswith(".glb") and rel(os.path.join(folder, f)) not in made:
            problems.append("%s: %s was not made by the build" % (group, rel(os.path.join(folder, f))))
    if problems:
        problems.append("%s: run tools/art/build.py --group %s" % (group, group))
    return problems


def art_packages():
    path = os.path.join(ROOT, "scripts", "lib", "art-packages.txt")
    with open(path, encoding="utf-8") as f:
        return [w for w in (line.split("#")[0].strip() for line in f) if w]


def find_blender(install):
    exe = os.environ.get("BLENDER") or shutil.which("blender")
    if exe:
        return exe
    pkgs = art_packages()
    if install and os.geteuid() == 0:
        print("installing %s (scripts/lib/art-packages.txt)" % " ".join(pkgs), flush=True)
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        subprocess.run(["apt-get", "update"], check=True, env=env, stdin=subprocess.DEVNULL)
        subprocess.run(["apt-get", "install", "-y", "--no-install-recommends"] + pkgs, check=True, env=env,
                       stdin=subprocess.DEVNULL)
        exe = shutil.which("blender")
        if exe:
            return exe
    raise SystemExit("tools/art/build.py: blender not found; install scripts/lib/art-packages.txt "
                     "(sudo apt-get install -y --no-install-recommends %s, or run with --install as root) "
                     "or set BLENDER" % " ".join(pkgs))


def blender_env():
    """The environment for blender: Debian's blender finds its Python library through the first
    python3 on PATH, so a python3 of another install (pyenv, a virtualenv) must not come first."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("PYENV") and k not in ("PYTHONHOME", "PYTHONPATH", "VIRTUAL_ENV")}
    env["PATH"] = "/usr/bin:/bin:" + env.get("PATH", "")
    return env


def build_group(group, blender, threads):
    script = os.path.join(ART, group + ".py")
    if not os.path.isfile(script):
        raise SystemExit("tools/art/build.py: no group script %s" % rel(script))
    folder = os.path.join(MESHES, group)
    with tempfile.TemporaryDirectory(prefix="convoy-art-%s." % group) as tmp:
        cmd = [blender, "-b", "--factory-startup", "-noaudio", "-t", str(threads), "--python-exit-code", "1",
               "-P", script, "--", tmp]
        print("building %s: %s" % (group, " ".join(cmd)), flush=True)
        proc = subprocess.run(cmd, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                              env=blender_env())
        log = proc.stdout
        with open(os.path.join(tmp, "build.log"), "w") as f:
            f.write(log)
        made = sorted(f for f in os.listdir(tmp) if f.endswith(".glb"))
        if proc.returncode != 0 or not made:
            sys.stdout.write(log[-6000:])
            raise SystemExit("tools/art/build.py: %s failed (exit %d, %d meshes)" % (group, proc.returncode, len(made)))
        for line in log.splitlines():
            if line.startswith("ASSET ") or line.startswith("WARNING"):
                print("  " + line)
        os.makedirs(folder, exist_ok=True)
        for f in os.listdir(folder):
            if f.endswith(".glb"):
                os.remove(os.path.join(folder, f))
        outputs = []
        for f in made:
            dst = os.path.join(folder, f)
            shutil.copyfile(os.path.join(tmp, f), dst)
            outputs.append(dst)
    write_manifest(group, outputs)
    print("%s: %d meshes in %s" % (group, len(outputs), rel(folder)))


# ---- --report: what each mesh costs ------------------------------------------------------------------

def glb_json(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, _, _ = struct.unpack_from("<III", data, 0)
    if magic != 0x46546C67:
        raise ValueError("%s: not a .glb" % rel(path))
    length, kind = struct.unpack_from("<II", data, 12)
    return json.loads(data[20:20 + length].decode("utf-8"))


def triangles_by_level(doc):
    """(LOD0 triangles, LOD1 triangles, sub-meshes of LOD0) over the default scene's nodes."""
    nodes = doc.get("nodes", [])
    meshes = doc.get("meshes", [])
    acc = doc.get("accessors", [])
    counts = {"": [0, 0], "_LOD1": [0, 0], "_LOD2": [0, 0]}

    def level_of(name, inherited):
        for suf in ("_LOD1", "_LOD2"):
            if name.endswith(suf):
                return suf
        return inherited

    def walk(i, level):
        n = nodes[i]
        level = level_of(n.get("name", ""), level)
        if "mesh" in n:
            for p in meshes[n["mesh"]]["primitives"]:
                if "indices" in p:
                    tris = acc[p["indices"]]["count"] // 3
                else:
                    tris = acc[p["attributes"]["POSITION"]]["count"] // 3
                counts[level][0] += tris
                counts[level][1] += 1
        for c in n.get("children", []):
            walk(c, level)

    scene = doc.get("scenes", [{}])[doc.get("scene", 0)]
    for i in scene.get("nodes", []):
        walk(i, "")
    return counts[""][0], counts["_LOD1"][0], counts[""][1]


def report(names):
    total = 0
    for group in names:
        folder = os.path.join(MESHES, group)
        if not os.path.isdir(folder):
            continue
        gsum = 0
        for f in sorted(os.listdir(folder)):
            if not f.endswith(".glb"):
                continue
            path = os.path.join(folder, f)
            with open(path, "rb") as fh:
                raw = fh.read()
            gz = len(gzip.compress(raw, 9))
            gsum += gz
            t0, t1, subs = triangles_by_level(glb_json(path))
            print("%-32s tris %6d  lod1 %6d  draws %2d  %8d bytes  gzip %8d" %
                  (group + "/" + f[:-4], t0, t1, subs, len(raw), gz))
        print("%-32s gzip total %d bytes" % (group, gsum))
        total += gsum
    print("all groups: gzip total %d bytes" % total)


def main():
    ap = argparse.ArgumentParser(description="Rebuild the game's meshes from tools/art, or check them.")
    ap.add_argument("--group", action="append", help="only this group (repeatable)")
    ap.add_argument("--check", action="store_true", help="exit 1 when outputs are stale; needs no blender")
    ap.add_argument("--report", action="store_true", help="triangles and sizes of the built meshes")
    ap.add_argument("--threads", type=int, default=3, help="blender's threads (default 3)")
    ap.add_argument("--install", action="store_true",
                    help="as root, install scripts/lib/art-packages.txt when blender is missing")
    args = ap.parse_args()
    names = groups()
    if args.group:
        unknown = [g for g in args.group if g not in names]
        if unknown:
            raise SystemExit("tools/art/build.py: no group %s (groups: %s)" % (", ".join(unknown), ", ".join(names)))
        names = args.group
    if args.check:
        problems = [p for g in names for p in check_group(g)]
        for p in problems:
            print("tools/art/build.py --check: " + p, file=sys.stderr)
        if problems:
            return 1
        print("tools/art/build.py --check: %d group(s) up to date (%s)" % (len(names), ", ".join(names)))
        return 0
    if args.report:
        report(names)
        return 0
    blender = find_blender(args.install)
    for g in names:
        build_group(g, blender, args.threads)
    return 0


if __name__ == "__main__":
    sys.exit(main())
