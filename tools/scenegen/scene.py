"""Small builder for Convoy scene files (assets/scenes/<Name>.json).

Scene generators import this module, build object trees in Python and write
them with write_scene(). The format itself is described in
src/platform/engine/scene_loader.h.

    from scene import Obj, comp, write_scene
    canvas = Obj("Canvas", comps=[comp("Canvas")])
    canvas.add(Obj("Title", comps=[comp("RectTransform", anchoredPosition=[0, 200]),
                                   comp("Text", text="Convoy", fontSize=64)]))
    write_scene("MainMenu", [canvas])
"""

import json
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCENES = os.path.join(ROOT, "assets", "scenes")


def comp(type_, enabled=True, **fields):
    """A component entry: class name and configured fields by declared name."""
    c = {"type": type_}
    if not enabled:
        c["enabled"] = False
    nested = {k: v for k, v in fields.items() if k in ("type", "enabled", "fields")}
    for k, v in fields.items():
        if k not in nested:
            c[k] = v
    if nested:
        c["fields"] = nested
    return c


class Obj:
    """One scene object with its components and children."""

    def __init__(self, name, pos=None, rot=None, scale=None, tag=None, active=True, comps=None, children=None,
                 survive=False):
        self.name = name
        self.pos = pos
        self.rot = rot
        self.scale = scale
        self.tag = tag
        self.active = active
        self.comps = list(comps or [])
        self.children = list(children or [])
        self.survive = survive

    def add(self, *objs):
        self.children.extend(objs)
        return objs[0] if len(objs) == 1 else objs

    def comp(self, type_, **fields):
        self.comps.append(comp(type_, **fields))
        return self

    def to_json(self):
        o = {"name": self.name}
        if self.tag:
            o["tag"] = self.tag
        if not self.active:
            o["active"] = False
        if self.pos is not None:
            o["position"] = [round(float(v), 4) for v in self.pos]
        if self.rot is not None:
            o["rotation"] = [round(float(v), 4) for v in self.rot]
        if self.scale is not None:
            o["scale"] = [round(float(v), 4) for v in self.scale]
        if self.survive:
            o["surviveSceneLoads"] = True
        if self.comps:
            o["components"] = self.comps
        if self.children:
            o["children"] = [c.to_json() for c in self.children]
        return o


def path_of(*names):
    """An absolute reference path: path_of("Canvas", "Panel") -> "/Canvas/Panel"."""
    return "/" + "/".join(names)


def scene_doc(name, roots, templates=None, resources=None, instances=True):
    """The scene file's content as a dict. `instances` writes every repeated
    object tree once, as a template, and its copies as instances of it."""
    doc = {"scene": name}
    if resources:
        doc["resources"] = resources
    doc["objects"] = [r.to_json() for r in roots]
    if templates:
        doc["templates"] = {k: v.to_json() for k, v in templates.items()}
    if instances:
        share_repeats(doc)
    return doc


# ---- instances of repeated trees -------------------------------------------------

# What an instance sets of its own; everything else is the template's.
INSTANCE_KEYS = ("name", "position", "rotation", "scale", "active", "tag")
# Component fields that may differ between the copies of one template (set
# through the instance's overrides): a character's skin, a story's pose.
VARYING_FIELDS = ("color", "defaultState")
# Components that a copy may add to its root (a character walking a path).
ADDED_COMPONENTS = ("WaypointFollower",)
# A tree is shared only when that saves at least this many bytes of the file.
MIN_SAVING = 400


def _has_relative_reference(v):
    """Relative references count from the tree they sit in, which a copy changes."""
    if isinstance(v, str):
        return v == "." or v.startswith("./")
    if isinstance(v, dict):
        return any(_has_relative_reference(x) for x in v.values())
    if isinstance(v, list):
        return any(_has_relative_reference(x) for x in v)
    return False


def _template_name(name, taken):
    base = name.rstrip("0123456789_") or name
    n, k = base, 2
    while n in taken:
        n, k = "%s_%d" % (base, k), k + 1
    return n


def _split(o):
    """An object entry as (shape, varying, added): `shape` is the entry without
    its instance keys, its varying fields (masked) and the components it may
    add; `varying` maps (path, class, field) to each masked value."""
    varying = {}
    added = []

    def strip(e, path, is_root):
        out = {k: v for k, v in e.items() if not (is_root and k in INSTANCE_KEYS) and k not in ("components", "children")}
        comps = e.get("components", [])
        classes = [c.get("type") for c in comps]
        kept = []
        for c in comps:
            if is_root and c.get("type") in ADDED_COMPONENTS:
                added.append(c)
                continue
            c2 = dict(c)
            if classes.count(c.get("type")) == 1:
                for f in VARYING_FIELDS:
                    if f in c2:
                        varying[(path, c2["type"], f)] = c2[f]
                        c2[f] = "?"
            kept.append(c2)
        if kept:
            out["components"] = kept
        if "children" in e:
            out["children"] = [strip(ch, (path + "/" if path != "." else "") + ch.get("name", "?"), False)
                               for ch in e["children"]]
        return out

    shape = strip(o, ".", True)
    return shape, varying, added


def _unmask(shape, varying):
    """The shape with the masked fields set from `varying`."""
    def fill(e, path):
        for c in e.get("components", []):
            for f in VARYING_FIELDS:
                if (path, c.get("type"), f) in varying:
                    c[f] = varying[(path, c["type"], f)]
        for ch in e.get("children", []):
            fill(ch, (path + "/" if path != "." else "") + ch.get("name", "?"))
    out = json.loads(json.dumps(shape))
    fill(out, ".")
    return out


def share_repeats(doc):
    """Writes each object tree that the file holds several times once, as a
    template, and puts instances of it in its places, largest trees first.
    The copies of one template may differ in their names, transforms and tags,
    in a few component fields (VARYING_FIELDS, set by overrides) and in a
    path-following component on their root. Trees with relative references are
    left as they are."""
    templates = doc.setdefault("templates", {})
    names_in_use = set(templates)
    while True:
        places = []

        def visit(siblings):
            for i, o in enumerate(siblings):
                places.append((siblings, i))
                if "instance" not in o:
                    visit(o.get("children", []))

        visit(doc["objects"])
        for t in templates.values():
            visit(t.get("children", []))
        groups = {}
        for siblings, i in places:
            o = siblings[i]
            if "instance" in o or not (o.get("components") or o.get("children")):
                continue
            shape, varying, added = _split(o)
            key = json.dumps(shape, sort_keys=True, separators=(",", ":"))
            groups.setdefault(key, []).append((siblings, i, varying, added))
        best, best_saving = None, MIN_SAVING
        for key, at in groups.items():
            if len(at) < 2 or _has_relative_reference(json.loads(key)):
                continue
            first = at[0][2]
            overrides = sum(len(json.dumps(v)) + len(k[0]) + 24 for a in at
                            for k, v in a[2].items() if v != first.get(k))
            saving = (len(at) - 1) * len(key) - len(at) * 40 - overrides
            if saving > best_saving:
                best, best_saving = key, saving
        if best is None:
            break
        at = groups[best]
        siblings0, i0, varying0, _ = at[0]
        name = _template_name(siblings0[i0]["name"], names_in_use)
        names_in_use.add(name)
        templates[name] = dict({"name": name}, **_unmask(json.loads(best), varying0))
        for siblings, i, varying, added in at:
            o = siblings[i]
            inst = {"instance": name}
            inst.update({k: o[k] for k in INSTANCE_KEYS if k in o})
            overrides = {}
            for (path, cls, field), value in varying.items():
                if value != varying0.get((path, cls, field)):
                    overrides.setdefault(path, {}).setdefault(cls, {})[field] = value
            if overrides:
                inst["overrides"] = overrides
            if added:
                inst["components"] = added
            siblings[i] = inst
    if not templates:
        del doc["templates"]
    return doc


def compact_dumps(doc):
    """JSON text with one line per object and per component: large scenes
    stay readable and their diffs stay small."""
    def one(v):
        return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))

    def obj(o, pad):
        lines = []
        inner = pad + "  "
        keys = list(o.keys())
        for i, k in enumerate(keys):
            comma = "," if i < len(keys) - 1 else ""
            v = o[k]
            if k == "components":
                items = [inner + "  " + one(c) for c in v]
                lines.append(inner + one(k) + ": [\n" + ",\n".join(items) + "\n" + inner + "]" + comma)
            elif k == "children":
                items = [obj(c, inner + "  ") for c in v]
                lines.append(inner + one(k) + ": [\n" + ",\n".join(items) + "\n" + inner + "]" + comma)
            else:
                lines.append(inner + one(k) + ": " + one(v) + comma)
        return pad + "{\n" + "\n".join(lines) + "\n" + pad + "}"

    parts = []
    keys = list(doc.keys())
    for i, k in enumerate(keys):
        comma = "," if i < len(keys) - 1 else ""
        v = doc[k]
        if k == "objects":
            parts.append(" " + one(k) + ": [\n" + ",\n".join(obj(o, "  ") for o in v) + "\n ]" + comma)
        elif k == "templates":
            items = ["  " + one(n) + ":\n" + obj(t, "  ") for n, t in v.items()]
            parts.append(" " + one(k) + ": {\n" + ",\n".join(items) + "\n }" + comma)
        else:
            parts.append(" " + one(k) + ": " + one(v) + comma)
    return "{\n" + "\n".join(parts) + "\n}\n"


# With --check on its command line, a generator writes nothing: each file it
# would write is compared with the committed one, and check_result() says
# which are out of date (tools/generated.py).
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from generated import Output  # noqa: E402

CHECK = "--check" in sys.argv
_output = Output(None, CHECK)


def write_text(path, text):
    """Writes `text` to `path` (or, with --check, compares it); returns the path."""
    return _output.write(path, text)


def check_result(generator):
    """With --check: prints what is out of date and returns the exit code (0 when nothing is)."""
    _output.generator = "python3 " + generator
    return _output.result()


def write_scene(name, roots, templates=None, resources=None, compact=False, folder=SCENES):
    """Writes <folder>/<name>.json (assets/scenes by default); returns its path.
    `compact` writes one line per object and per component (see compact_dumps)."""
    doc = scene_doc(name, roots, templates, resources)
    text = compact_dumps(doc) if compact else json.dumps(doc, indent=1, ensure_ascii=False) + "\n"
    return write_text(os.path.join(folder, name + ".json"), text)


# ---- interface helpers ---------------------------------------------------------

def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), anchor_max=None):
    """A RectTransform entry; anchors in 0..1 of the parent, sizes in reference pixels (1280x720)."""
    return comp("RectTransform", anchorMin=list(anchor), anchorMax=list(anchor_max or anchor), pivot=list(pivot),
                sizeDelta=list(size), anchoredPosition=list(pos))


def ui_text(name, text, anchor=(0.5, 0.5), pos=(0, 0), size=(400, 60), font=28, color=(1, 1, 1, 1),
            align="middleCenter", active=True):
    return Obj(name, active=active, comps=[rect(anchor, pos, size), comp("Text", text=text, fontSize=font,
                                                                       color=list(color), alignment=align)])


def ui_image(name, color=(1, 1, 1, 1), anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), active=True, scale=None,
             anchor_max=None, **image_fields):
    return Obj(name, active=active, scale=scale,
               comps=[rect(anchor, pos, size, anchor_max=anchor_max), comp("Image", color=list(color), **image_fields)])


def ui_button(name, label, target, method, arg=None, anchor=(0.5, 0.5), pos=(0, 0), size=(220, 70),
              color=(0.15, 0.35, 0.75, 1), font=28, active=True, label_color=(1, 1, 1, 1), self_path=None):
    """A button with a label, bound to `method` (with `arg`) on the object at path `target`.
    `self_path`, the button's own absolute path, links the button to its image (pressed tint, sprite swaps)."""
    binding = {"target": target, "method": method}
    if arg is not None:
        binding["arg"] = arg
    button = comp("Button", onClick=[binding])
    if self_path:
        button["targetImage"] = self_path
    b = Obj(name, active=active, comps=[rect(anchor, pos, size), comp("Image", color=list(color)), button])
    b.add(ui_text("Label", label, size=size, font=font, color=label_color))
    return b
