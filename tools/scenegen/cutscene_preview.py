#!/usr/bin/env python3
"""Writes one small stand-alone scene per story cut-scene, for the tests and for
looking at a story on its own:

    python3 tools/scenegen/cutscene_preview.py          # writes tests/scenarios/cutscenes/scenes/*.json
    python3 tools/scenegen/cutscene_preview.py --check  # fails when a written scene is out of date

Each scene holds a light, a ground with a strip of road, a mission controller
(PlayUI) whose only level is "/Level", and that level's "CutScene" tree from
cutscenes.py. The controller plays it as in a mission: it activates the level
and its cut-scene 0.1 s after its first frame, and the story hands back to it.
The scenes live with the tests, away from assets/, so the game never loads them.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cutscenes import LEVEL_MEMBERS, CutsceneContext, build_cutscene  # noqa: E402
from scene import ROOT, Obj, comp, compact_dumps, scene_doc  # noqa: E402

OUT = os.path.join(ROOT, "tests", "scenarios", "cutscenes", "scenes")

# Scene name per level: the member's name, and for the two levels that reuse a
# member the member's name with the level's look.
NAMES = {8: "CutScene2_Court", 9: "CutScene4_LastTransfer"}


def scene_name(level):
    return NAMES.get(level, LEVEL_MEMBERS[level])


def preview(level):
    ctx = CutsceneContext(path="/Level/CutScene", origin=(0, 0), heading=0)
    level_root = Obj("Level", active=False)
    level_root.add(build_cutscene(level, ctx))
    ground = Obj("Ground")
    ground.add(Obj("Grass", scale=(20, 1, 20), comps=[comp("MeshRenderer", shape="plane", color=[0.33, 0.5, 0.28, 1],
                                                           castShadows=False)]))
    ground.add(Obj("Road", pos=(0, 0.01, 30), scale=(9, 0.02, 200),
                   comps=[comp("MeshRenderer", shape="cube", color=[0.22, 0.22, 0.24, 1], castShadows=False)]))
    roots = [
        Obj("DirectionalLight", rot=(50, -30, 0),
            comps=[comp("Light", type="directional", intensity=1.0, color=[1, 0.96, 0.88])]),
        ground,
        level_root,
        Obj("PlayUI", comps=[comp("PlayUI", Levels=["/Level"])]),
    ]
    return scene_doc(scene_name(level), roots)


def main():
    check = "--check" in sys.argv
    stale = []
    os.makedirs(OUT, exist_ok=True)
    for level in range(len(LEVEL_MEMBERS)):
        text = compact_dumps(preview(level))
        path = os.path.join(OUT, scene_name(level) + ".json")
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(path)
            except FileNotFoundError:
                stale.append(path)
            continue
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        print("wrote", os.path.relpath(path, ROOT))
    if check:
        for p in stale:
            print(os.path.relpath(p, ROOT), "is out of date: run python3 tools/scenegen/cutscene_preview.py")
        if not stale:
            print("cut-scene preview scenes are up to date")
        return 1 if stale else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
