"""The story cut-scenes of the mission scene: one "CutScene" object tree per level.

The gameplay generator asks for each level's tree and hangs it under the level
root:

    from cutscenes import CutsceneContext, build_cutscene
    ctx = CutsceneContext(path="/Levels/Level1/CutScene", origin=(-200, 100), heading=0)
    level_root.add(build_cutscene(0, ctx))

Which story each level opens with (LEVEL_MEMBERS): level 0 the opening
sequence PoliceCar, levels 1 to 7 CutScene2 to CutScene8, level 8 CutScene2
again (the court transfer, its own cast and cameras) and level 9 CutScene4
again (the last transfer of the week, likewise).

Everything a story shows is inside its tree: the cast (officers, prisoners,
a thief, fighters) built from primitive meshes, each with an Animator whose
states "Idle1", "Walking", "Running", "idleGun" and "Bend" swing its limbs;
the cars and the bus with WaypointFollower paths made of waypoint objects
(so the whole stage can be moved and turned); the bus door ("DoorOpen"), the
opening's gate ("GateOpenAnimation", "GateCloseAnimation") and its trigger
volume; the cameras; and a canvas of its own with the black screen, the skip
button (bound to OnClickSkipButton) and, for the opening, the conversation
panel. The mission controller deactivates the "CutScene" object when the
story hands over, and with it all of this goes.

Stage coordinates: metres, local to the "CutScene" object, which stands at
ctx.origin turned to ctx.heading: z runs ahead (the way the cars drive), x to
the right, y up. FOOTPRINT gives the ground each story uses, so a caller can
pick a clear spot: footprint(level) gives (half_width, behind, ahead), the
story's objects lying within x = +-half_width and z = -behind .. ahead.
"""

import functools
import hashlib
import json
import math
import os
import struct
import sys
from dataclasses import dataclass

import style
import vehicles
from scene import ROOT, Obj, comp, rect, ui_text

sys.path.insert(0, os.path.join(ROOT, "tools", "art"))
from artlib import characters_outfits  # noqa: E402  (plain data shared with the art script)

# ---- what a level gives its cut-scene --------------------------------------------------


@dataclass
class CutsceneContext:
    """What build_cutscene needs to know about the level it plays in.

    path:         the absolute path the "CutScene" object will have in the scene,
                  e.g. "/Levels/Level1/CutScene"; every reference the tree writes
                  (component fields, waypoints, the skip button's binding) starts with it.
    origin:       (x, z) of the stage's origin in the frame of the CutScene's parent
                  (the level roots sit at the world origin, so world metres).
    heading:      degrees, the way the stage faces (0 north, 90 east, the engine's yaw).
    y:            the height of the ground at the origin.
    canvas_order: sortingOrder of the story's own canvas; above the mission's canvas
                  so the skip button and the black screen draw over it.
    """
    path: str
    origin: tuple = (0.0, 0.0)
    heading: float = 0.0
    y: float = 0.0
    canvas_order: int = 20


MEMBERS = ["PoliceCar", "CutScene2", "CutScene3", "CutScene4", "CutScene5", "CutScene6", "CutScene7",
           "CutScene8"]

# The member each level opens with, and the look of its cast and cameras.
LEVEL_MEMBERS = ["PoliceCar", "CutScene2", "CutScene3", "CutScene4", "CutScene5", "CutScene6", "CutScene7",
                 "CutScene8", "CutScene2", "CutScene4"]

# The opening's conversation: the first speaker says lines 0, 2, 4, the second 1, 3, 5.
FIRST_SPEAKER = "Captain Reyes"
SECOND_SPEAKER = "Officer Dale"
CONVERSATION = [
    "Dale, the old lock-up on Mill Street closes this week. Every inmate in it moves to the new prisons "
    "across town.",
    "All of them, Captain? That is a lot of trips through a busy city.",
    "One bus at a time. You drive, the patrol cars keep the roads clear and every prison gate knows you "
    "are coming.",
    "And the gangs who would rather see their friends walk free?",
    "Keep to the route, stop at each gate check, type the code the guard shows you, and never touch our "
    "cars or barriers.",
    "Understood. Keys, please. The first transfer leaves now.",
]

# ---- colours ---------------------------------------------------------------------------

SKIN = [(0.87, 0.7, 0.57), (0.72, 0.53, 0.4), (0.55, 0.38, 0.26), (0.93, 0.78, 0.66), (0.4, 0.27, 0.18)]
HAIR = [(0.1, 0.08, 0.06), (0.35, 0.22, 0.1), (0.6, 0.45, 0.25), (0.2, 0.2, 0.2)]
WHITE = (0.95, 0.95, 0.97)
POLICE_BLUE = (0.08, 0.16, 0.5)
GLASS = (0.14, 0.18, 0.24)
TYRE = (0.07, 0.07, 0.07)
STEEL = (0.32, 0.35, 0.38)
CONCRETE = (0.62, 0.6, 0.56)
BRICK = (0.55, 0.3, 0.24)

# Outfits: shirt, trousers, hat ("cap", "beanie" or None), shoes.
OUTFITS = {
    "officer": {"shirt": (0.13, 0.22, 0.48), "trousers": (0.07, 0.09, 0.18), "hat": "cap",
                "hat_color": (0.05, 0.07, 0.15), "shoes": (0.04, 0.04, 0.04), "belt": (0.05, 0.05, 0.05)},
    "captain": {"shirt": WHITE, "trousers": (0.07, 0.09, 0.18), "hat": "cap",
                "hat_color": (0.05, 0.07, 0.15), "shoes": (0.04, 0.04, 0.04), "belt": (0.05, 0.05, 0.05)},
    "prisoner": {"shirt": (0.96, 0.45, 0.1), "trousers": (0.93, 0.42, 0.08), "hat": None,
                 "shoes": (0.9, 0.9, 0.9), "belt": None},
    "thief": {"shirt": (0.12, 0.12, 0.13), "trousers": (0.18, 0.22, 0.36), "hat": "beanie",
              "hat_color": (0.55, 0.08, 0.08), "shoes": (0.3, 0.3, 0.3), "belt": None},
    "fighter_red": {"shirt": (0.75, 0.12, 0.1), "trousers": (0.2, 0.25, 0.42), "hat": None,
                    "shoes": (0.9, 0.9, 0.9), "belt": None},
    "fighter_green": {"shirt": (0.15, 0.5, 0.22), "trousers": (0.15, 0.15, 0.17), "hat": None,
                      "shoes": (0.2, 0.12, 0.08), "belt": None},
    "fighter_white": {"shirt": (0.92, 0.92, 0.88), "trousers": (0.3, 0.22, 0.15), "hat": "beanie",
                      "hat_color": (0.1, 0.1, 0.35), "shoes": (0.1, 0.1, 0.1), "belt": None},
    # The court transfer (level 8): court marshals and a prisoner in his court suit.
    "marshal": {"shirt": (0.74, 0.64, 0.44), "trousers": (0.25, 0.18, 0.12), "hat": "cap",
                "hat_color": (0.2, 0.14, 0.08), "shoes": (0.1, 0.07, 0.05), "belt": (0.2, 0.12, 0.06)},
    "suit": {"shirt": (0.32, 0.33, 0.36), "trousers": (0.28, 0.29, 0.31), "hat": None,
             "shoes": (0.05, 0.05, 0.05), "belt": None},
    # The last transfer (level 9): the tactical squad and prisoners in yellow.
    "tactical": {"shirt": (0.14, 0.15, 0.16), "trousers": (0.12, 0.12, 0.13), "hat": "cap",
                 "hat_color": (0.08, 0.08, 0.08), "shoes": (0.03, 0.03, 0.03), "belt": (0.35, 0.35, 0.3)},
    "prisoner_yellow": {"shirt": (0.95, 0.82, 0.15), "trousers": (0.93, 0.8, 0.12), "hat": None,
                        "shoes": (0.9, 0.9, 0.9), "belt": None},
}


def r4(v):
    return round(float(v), 4)


def v3(p):
    return [r4(p[0]), r4(p[1]), r4(p[2])]


def mesh(shape, color, **extra):
    return comp("MeshRenderer", shape=shape, color=list(color), **extra)


def part(name, shape, color, pos=(0, 0, 0), scale=(1, 1, 1), rot=None, active=True):
    return Obj(name, pos=pos, rot=rot, scale=scale, active=active, comps=[mesh(shape, color)])


def pick(seq, key):
    """A steady choice from seq for a name (the same name gives the same choice every run)."""
    h = int(hashlib.md5(key.encode("utf-8")).hexdigest()[:8], 16)
    return seq[h % len(seq)]


def look_rotation(frm, to):
    """Euler degrees (pitch, yaw, 0) that turn an object at `frm` to face `to` (both stage-local)."""
    dx, dy, dz = to[0] - frm[0], to[1] - frm[1], to[2] - frm[2]
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return (r4(pitch), r4(yaw % 360), 0)


def heading_between(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[2] - a[2])) % 360


def path_length(points):
    return sum(math.dist(a, b) for a, b in zip(points, points[1:]))


# ---- animation ---------------------------------------------------------------------------

# The rig's animated parts: pose key -> child path (relative to the character's root).
RIG = {"hips": "Hips", "torso": "Hips/Torso", "head": "Hips/Torso/Head", "armL": "Hips/Torso/ArmL",
       "armR": "Hips/Torso/ArmR", "legL": "Hips/LegL", "legR": "Hips/LegR"}
HIPS_Y = 0.95


def pose(hips=HIPS_Y, torso=(0, 0, 0), head=(0, 0, 0), armL=(0, 0, -4), armR=(0, 0, 4), legL=(0, 0, 0),
         legR=(0, 0, 0)):
    """A whole-body pose: the hips' height and each limb's local Euler rotation. Rotating a limb
    about x by a positive angle swings it backwards, a negative one forwards."""
    return {"hips": hips, "torso": torso, "head": head, "armL": armL, "armR": armR, "legL": legL, "legR": legR}


def state(name, duration, frames, loop=False):
    """An Animator state from (time, pose) keyframes; every limb gets a track, so a state
    always sets the whole body."""
    tracks = []
    for key, path in RIG.items():
        if key == "hips":
            keys = [[r4(t), [0, r4(p["hips"]), 0]] for t, p in frames]
            tracks.append({"path": path, "property": "position", "keys": keys})
        else:
            keys = [[r4(t), [r4(a) for a in p[key]]] for t, p in frames]
            tracks.append({"path": path, "property": "rotation", "keys": keys})
    s = {"name": name, "duration": duration, "tracks": tracks}
    if loop:
        s["loop"] = True
    return s


def stride(swing, arm, hips_low, hips_high, lean=0):
    """One step cycle's four keys (left leg forward, passing, right leg forward, passing)."""
    a = pose(hips=hips_low, torso=(lean, 0, 0), legL=(-swing, 0, 0), legR=(swing, 0, 0),
             armL=(arm, 0, -4), armR=(-arm, 0, 4))
    mid = pose(hips=hips_high, torso=(lean, 0, 0), armL=(0, 0, -4), armR=(0, 0, 4))
    b = pose(hips=hips_low, torso=(lean, 0, 0), legL=(swing, 0, 0), legR=(-swing, 0, 0),
             armL=(-arm, 0, -4), armR=(arm, 0, 4))
    return a, mid, b


# What an officer does with his gun in the "idleGun" state: "aim" it at a suspect held at gunpoint
# (both arms up), hold it "low" (pointed at the ground before him, escorting a prisoner) or keep it
# holstered and stand at ease ("calm", talking to a colleague).
STANCES = ("aim", "low", "calm")


def gun_pose(stance):
    if stance == "aim":
        return pose(armL=(-78, 0, 22), armR=(-86, 0, -6), legL=(0, 0, -5), legR=(0, 0, 5), head=(3, 0, 0))
    if stance == "low":
        return pose(torso=(3, 0, 0), armL=(-30, 0, 24), armR=(-38, 0, -4), legL=(0, 0, -4), legR=(0, 0, 4),
                    head=(4, 0, 0))
    if stance == "calm":
        # At ease: weight on one leg, hands by the belt, head turned a little to the one he talks to.
        return pose(torso=(1, -4, 0), head=(-2, 8, 0), armL=(-6, 0, -9), armR=(-6, 0, 9), legL=(0, 0, -3),
                    legR=(0, 0, 5))
    raise ValueError("stance %r: one of %s" % (stance, ", ".join(STANCES)))


def character_states(stance="aim"):
    walk_a, walk_mid, walk_b = stride(24, 20, HIPS_Y - 0.02, HIPS_Y + 0.02)
    run_a, run_mid, run_b = stride(46, 55, HIPS_Y - 0.06, HIPS_Y + 0.03, lean=14)
    stand = pose()
    breathe = pose(torso=(2, 0, 0), head=(-2, 4, 0), armL=(0, 0, -6), armR=(0, 0, 6))
    bent = pose(hips=HIPS_Y - 0.06, torso=(62, 0, 0), head=(-30, 0, 0), armL=(38, 0, 12), armR=(38, 0, -12),
                legL=(-12, 0, -4), legR=(-12, 0, 4))
    guard = pose(hips=HIPS_Y - 0.03, torso=(6, 25, 0), armL=(-70, 0, 10), armR=(-40, 0, -20),
                 legL=(-18, 0, -6), legR=(16, 0, 6))
    punch = pose(hips=HIPS_Y - 0.03, torso=(6, -20, 0), armL=(-45, 0, 20), armR=(-92, 0, -4),
                 legL=(-18, 0, -6), legR=(16, 0, 6))
    return [
        state("Idle1", 2.4, [(0, stand), (1.2, breathe), (2.4, stand)], loop=True),
        state("Walking", 1.0, [(0, walk_a), (0.25, walk_mid), (0.5, walk_b), (0.75, walk_mid), (1.0, walk_a)],
              loop=True),
        state("Running", 0.6, [(0, run_a), (0.15, run_mid), (0.3, run_b), (0.45, run_mid), (0.6, run_a)],
              loop=True),
        state("idleGun", 0.4, [(0, stand), (0.4, gun_pose(stance))]),
        state("Bend", 0.8, [(0, stand), (0.8, bent)]),
        state("Fight", 0.7, [(0, guard), (0.2, punch), (0.45, guard), (0.7, guard)], loop=True),
    ]


# ---- the cast --------------------------------------------------------------------------------

def gun():
    g = Obj("Gun", pos=(0, -0.64, 0.03))
    g.add(part("Barrel", "cube", (0.12, 0.12, 0.13), pos=(0, -0.1, 0), scale=(0.045, 0.22, 0.06)))
    g.add(part("Grip", "cube", (0.2, 0.16, 0.1), pos=(0, 0.0, -0.06), scale=(0.04, 0.07, 0.12)))
    return g


def stick():
    return part("Stick", "cylinder", (0.45, 0.3, 0.15), pos=(0, -0.62, 0.2), rot=(70, 0, 0), scale=(0.05, 0.42, 0.05))


UNIFORMED = ("officer", "captain", "marshal", "tactical")
BROW = (0.12, 0.08, 0.05)
LIPS = (0.5, 0.22, 0.2)
EYE_WHITE = (0.95, 0.95, 0.93)
PUPIL = (0.08, 0.06, 0.05)
GOLD = (0.95, 0.78, 0.2)


def shade(c, f):
    return tuple(min(1.0, v * f) for v in c)


def head_parts(head, name, outfit, skin):
    """A head facing +z: the face with eyes, brows, nose and mouth, ears, and the outfit's cap,
    beanie or hair. Small parts are boxes (a handful of triangles each)."""
    o = OUTFITS[outfit]
    head.add(part("Face", "sphere", skin, scale=(0.24, 0.27, 0.24)))
    head.add(part("Neck", "cube", shade(skin, 0.9), pos=(0, -0.15, -0.005), scale=(0.1, 0.08, 0.1)))
    for side, x in (("L", -0.048), ("R", 0.048)):
        head.add(part("Eye" + side, "cube", EYE_WHITE, pos=(x, 0.022, 0.104), scale=(0.05, 0.032, 0.02)))
        head.add(part("Pupil" + side, "cube", PUPIL, pos=(x, 0.022, 0.113), scale=(0.024, 0.028, 0.012)))
        head.add(part("Brow" + side, "cube", pick(HAIR, name) if o.get("hat") != "cap" else BROW,
                      pos=(x, 0.06, 0.104), rot=(0, 0, -8 if side == "L" else 8), scale=(0.062, 0.016, 0.02)))
        head.add(part("Ear" + side, "cube", shade(skin, 0.92), pos=(x * 2.45, 0.0, -0.005), scale=(0.03, 0.06, 0.045)))
    head.add(part("Nose", "cube", shade(skin, 0.93), pos=(0, -0.012, 0.118), scale=(0.032, 0.05, 0.04)))
    head.add(part("Mouth", "cube", LIPS, pos=(0, -0.066, 0.102), scale=(0.064, 0.014, 0.02)))
    hat = o.get("hat")
    if hat == "cap":
        head.add(part("Cap", "cylinder", o["hat_color"], pos=(0, 0.1, -0.005), scale=(0.255, 0.035, 0.255)))
        head.add(part("CapTop", "cylinder", o["hat_color"], pos=(0, 0.142, -0.01), scale=(0.285, 0.012, 0.285)))
        head.add(part("Visor", "cube", (0.03, 0.03, 0.035), pos=(0, 0.075, 0.135), rot=(12, 0, 0),
                      scale=(0.2, 0.014, 0.09)))
        head.add(part("CapBadge", "cube", GOLD, pos=(0, 0.11, 0.128), scale=(0.035, 0.035, 0.01)))
    elif hat == "beanie":
        head.add(part("Beanie", "sphere", o["hat_color"], pos=(0, 0.06, -0.012), scale=(0.255, 0.2, 0.255)))
    else:
        head.add(part("Hair", "sphere", pick(HAIR, name), pos=(0, 0.05, -0.022), scale=(0.25, 0.2, 0.25)))


def person(name, outfit, held=None, stance=None, animated=True, clips=None, speed=None):
    """A character facing +z with its feet at its origin. `held` puts "gun" or "stick" in the
    right hand (at <name>/Hips/Torso/ArmR/Gun or .../Stick); officers wear a holster on the right
    hip. `stance` is what "idleGun" does (STANCES): by default "aim" with a gun in the hand and
    "calm" without. Without `animated` it has no Animator and stands still. As a skinned mesh
    (SKINNED), `clips` maps a state to the clip that plays it for this person's part and `speed`
    (m/s, his path's) sets the rate of his walk or run."""
    if SKINNED:
        return skinned_person(name, outfit, held, stance, animated, clips, speed)
    return primitive_person(name, outfit, held, stance, animated)


def primitive_person(name, outfit, held=None, stance=None, animated=True):
    """The figure of primitives: hips, two legs, torso, two arms and a head, each a pivot the
    Animator turns."""
    o = OUTFITS[outfit]
    skin = pick(SKIN, name + outfit)
    root = Obj(name)
    hips = root.add(Obj("Hips", pos=(0, HIPS_Y, 0)))
    hips.add(part("Pelvis", "cube", o["trousers"], pos=(0, -0.02, 0), scale=(0.36, 0.18, 0.22)))
    for side, x in (("L", -0.1), ("R", 0.1)):
        leg = hips.add(Obj("Leg" + side, pos=(x, -0.05, 0)))
        leg.add(part("Thigh", "capsule", o["trousers"], pos=(0, -0.43, 0), scale=(0.15, 0.44, 0.15)))
        leg.add(part("Shoe", "cube", o["shoes"], pos=(0, -0.86, 0.05), scale=(0.14, 0.08, 0.27)))
    torso = hips.add(Obj("Torso", pos=(0, 0.05, 0)))
    torso.add(part("Chest", "cube", o["shirt"], pos=(0, 0.3, 0), scale=(0.42, 0.55, 0.24)))
    if o.get("belt"):
        torso.add(part("Belt", "cube", o["belt"], pos=(0, 0.04, 0), scale=(0.43, 0.06, 0.25)))
    if outfit in UNIFORMED:
        torso.add(part("Badge", "cube", GOLD, pos=(-0.11, 0.45, 0.125), scale=(0.06, 0.07, 0.01)))
        torso.add(part("Collar", "cube", shade(o["shirt"], 0.8), pos=(0, 0.565, 0.02), scale=(0.2, 0.03, 0.2)))
        torso.add(part("Holster", "cube", (0.06, 0.05, 0.05), pos=(0.235, -0.02, 0.02), scale=(0.06, 0.16, 0.1)))
    head = torso.add(Obj("Head", pos=(0, 0.72, 0)))
    head_parts(head, name, outfit, skin)
    for side, x in (("L", -0.27), ("R", 0.27)):
        arm = torso.add(Obj("Arm" + side, pos=(x, 0.52, 0)))
        arm.add(part("Sleeve", "capsule", o["shirt"], pos=(0, -0.3, 0), scale=(0.11, 0.3, 0.11)))
        arm.add(part("Hand", "cube", skin, pos=(0, -0.61, 0.005), scale=(0.075, 0.11, 0.06)))
        if side == "R" and held == "gun":
            arm.add(gun())
        elif side == "R" and held == "stick":
            arm.add(stick())
    if animated:
        root.comps.append(comp("Animator", states=character_states(stance or ("aim" if held == "gun" else "calm"))))
    return root


# ---- the cast as skinned meshes ----------------------------------------------------------------------
#
# Each outfit is a skinned mesh made by tools/art/characters.py ("characters/<outfit>"), with
# its clips inside. A person's Animator keeps the stories' state names; each state names the
# clip that shows it for this person's part (an officer's "idleGun" is "Guard" when he holds
# his gun low; a runner who gives up plays "HandsUp" as his "Idle1"), and a walker's clip runs
# at the rate that matches his path's speed so his feet do not slide. Empty pivots at the
# skeleton's own paths (Hips, Hips/Torso, Hips/Torso/ArmR) follow the joints, so the gun or
# the stick under ArmR stays in the hand and keeps the path the stories name.

SKINNED = True
MESHES = os.path.join(ROOT, "assets", "resources", "meshes")
# Clip name -> the speed (m/s) its feet are keyed for at rate 1.
GAIT_SPEED = {"Walking": characters_outfits.WALK_SPEED, "Escort": characters_outfits.WALK_SPEED,
              "Running": characters_outfits.RUN_SPEED}
LOOPING = ("Idle1", "Walking", "Running", "Fight", "Escort")
# What "idleGun" shows for each stance.
STANCE_CLIP = {"aim": "idleGun", "low": "Guard", "calm": "Wave"}
HAND_REACH = 0.075  # from the hand joint to the middle of the fist


def _q_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def _q_rot(q, v):
    x, y, z, w = q
    t = (2 * (y * v[2] - z * v[1]), 2 * (z * v[0] - x * v[2]), 2 * (x * v[1] - y * v[0]))
    return (v[0] + w * t[0] + y * t[2] - z * t[1], v[1] + w * t[1] + z * t[0] - x * t[2],
            v[2] + w * t[2] + x * t[1] - y * t[0])


def _q_conj(q):
    return (-q[0], -q[1], -q[2], q[3])


def _q_from_axes(x, y, z):
    """The rotation whose columns are the unit vectors x, y, z."""
    m = ((x[0], y[0], z[0]), (x[1], y[1], z[1]), (x[2], y[2], z[2]))
    tr = m[0][0] + m[1][1] + m[2][2]
    if tr > 0:
        s = math.sqrt(tr + 1) * 2
        return ((m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, s / 4)
    if m[0][0] > m[1][1] and m[0][0] > m[2][2]:
        s = math.sqrt(1 + m[0][0] - m[1][1] - m[2][2]) * 2
        return (s / 4, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s)
    if m[1][1] > m[2][2]:
        s = math.sqrt(1 + m[1][1] - m[0][0] - m[2][2]) * 2
        return ((m[0][1] + m[1][0]) / s, s / 4, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s)
    s = math.sqrt(1 + m[2][2] - m[0][0] - m[1][1]) * 2
    return ((m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, s / 4, (m[1][0] - m[0][1]) / s)


def euler_of(q):
    """The engine's Euler degrees (z first, then x, then y) of a unit quaternion."""
    x, y, z, w = q
    sx = max(-1.0, min(1.0, 2 * (w * x - y * z)))
    ex = math.degrees(math.asin(sx))
    ey = math.degrees(math.atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y)))
    ez = math.degrees(math.atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z)))
    return (r4(ex), r4(ey), r4(ez))


def _unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


@functools.lru_cache(maxsize=None)
def rig_of(outfit):
    """The skeleton of a character mesh at rest, in engine axes (the loader's mirror of glTF x):
    {"joints": {path: (translation, rotation)} local to the parent joint, "world": {path: (t, q)},
    "clips": {name: seconds}}."""
    path = os.path.join(MESHES, "characters", outfit + ".glb")
    with open(path, "rb") as f:
        data = f.read()
    magic, _version, _length = struct.unpack_from("<III", data, 0)
    clen, ctype = struct.unpack_from("<II", data, 12)
    if magic != 0x46546C67 or ctype != 0x4E4F534A:
        raise ValueError("%s: not a binary glTF file" % path)
    doc = json.loads(data[20:20 + clen])
    nodes = doc["nodes"]
    joints = set(doc["skins"][0]["joints"])
    parent = {c: i for i, n in enumerate(nodes) for c in n.get("children", ())}
    local, world = {}, {}

    def name_path(i):
        names = []
        while i is not None and i in joints:
            names.append(nodes[i]["name"])
            i = parent.get(i)
        return "/".join(reversed(names))

    for i in sorted(joints, key=lambda j: name_path(j).count("/")):
        n = nodes[i]
        t = n.get("translation", [0, 0, 0])
        q = n.get("rotation", [0, 0, 0, 1])
        t = (-t[0], t[1], t[2])
        q = (q[0], -q[1], -q[2], q[3])
        p = name_path(i)
        local[p] = (t, q)
        up = p.rpartition("/")[0]
        if up:
            pt, pq = world[up]
            wt = _q_rot(pq, t)
            world[p] = ((pt[0] + wt[0], pt[1] + wt[1], pt[2] + wt[2]), _q_mul(pq, q))
        else:
            world[p] = (t, q)
    acc = doc["accessors"]
    clips = {a["name"]: max(acc[s["input"]]["max"][0] for s in a["samplers"]) for a in doc.get("animations", ())}
    return {"joints": local, "world": world, "clips": clips}


def pivot(rig, path, name):
    t, q = rig["joints"][path]
    return Obj(name, pos=v3(t), rot=euler_of(q))


def held_item(rig, kind):
    """The gun or the stick in the right fist, placed in the upper arm's frame (its path
    <person>/Hips/Torso/ArmR/Gun). At rest the arm hangs: the barrel points down along it with
    the grip to the back, so when the arm swings forward to aim, the barrel points ahead."""
    arm_t, arm_q = rig["world"]["Hips/Torso/ArmR"]
    hand_t, hand_q = rig["world"]["Hips/Torso/ArmR/ForearmR/HandR"]
    along = _q_rot(hand_q, (0, 1, 0))
    fist = tuple(hand_t[i] + along[i] * HAND_REACH for i in range(3))
    if kind == "gun":
        barrel = _unit(tuple(fist[i] - arm_t[i] for i in range(3)))  # down the straight arm
        up = (0.0, 0.0, 1.0)                                          # the slide faces ahead
        grip = (0.0, -0.05, -0.01)                                    # where the fist holds it
        name, mesh_name = "Gun", "characters/gun"
    else:
        barrel = _unit((0.0, -0.5, 1.0))                              # down and ahead from the fist
        up = (0.0, 1.0, 0.0)
        grip = (0.0, 0.0, 0.0)
        name, mesh_name = "Stick", "characters/stick"
    z = barrel
    x = _unit(_cross(up, z))
    y = _cross(z, x)
    q = _q_from_axes(x, y, z)
    g = _q_rot(q, grip)
    origin = tuple(fist[i] - g[i] for i in range(3))
    inv = _q_conj(arm_q)
    rel = _q_rot(inv, tuple(origin[i] - arm_t[i] for i in range(3)))
    return Obj(name, pos=v3(rel), rot=euler_of(_q_mul(inv, q)), comps=[comp("MeshRenderer", mesh=mesh_name)])


# Standing clips run a little faster or slower per person, so people side by side do not breathe
# (or trade punches) in step.
IDLE_CLIPS = ("Idle1", "Fight")


def clip_states(rig, stance, clips=None, speed=None, who=""):
    """The Animator's states: the stories' names, each playing its clip for this person."""
    chosen = {"Idle1": "Idle1", "Walking": "Walking", "Running": "Running", "idleGun": STANCE_CLIP[stance],
              "Bend": "Bend", "Fight": "Fight"}
    chosen.update(clips or {})
    states = []
    for name, clip in chosen.items():
        if clip not in rig["clips"]:
            raise ValueError("characters mesh has no clip %r (for the state %r)" % (clip, name))
        st = {"name": name}  # it lasts as long as its clip
        if clip != name:
            st["clip"] = clip
        if clip in LOOPING:
            st["loop"] = True
        if speed and clip in GAIT_SPEED:
            st["speed"] = r4(speed / GAIT_SPEED[clip])
        elif clip in IDLE_CLIPS and who:
            st["speed"] = pick((0.86, 0.93, 1.0, 1.07, 1.14), who + clip)
        states.append(st)
    return states


def look_of(name, outfit):
    """The character file a person wears: the second look of his outfit for the second, fourth ...
    of a pair (a name ending in an even digit), so the two officers of a story differ."""
    looks = characters_outfits.VARIANTS.get(outfit, (outfit,))
    return looks[1 % len(looks)] if name[-1:] in "2468" else looks[0]


def skinned_person(name, outfit, held=None, stance=None, animated=True, clips=None, speed=None):
    look = look_of(name, outfit)
    rig = rig_of(look)
    root = Obj(name, comps=[comp("MeshRenderer", mesh="characters/" + look)])
    hips = root.add(pivot(rig, "Hips", "Hips"))
    torso = hips.add(pivot(rig, "Hips/Torso", "Torso"))
    arm = torso.add(pivot(rig, "Hips/Torso/ArmR", "ArmR"))
    if held in ("gun", "stick"):
        arm.add(held_item(rig, held))
    if animated:
        root.comps.append(comp("Animator", states=clip_states(rig, stance or ("aim" if held == "gun" else "calm"),
                                                              clips, speed, name)))
    return root


# ---- vehicles ------------------------------------------------------------------------------------

def flashing_lights(root):
    """The roof beacons (LightBarRed, LightBarBlue, from vehicles.light_bar) take turns to glow."""
    red_on, red_off = [1, 0.15, 0.1, 1], [0.35, 0.05, 0.05, 1]
    blue_on, blue_off = [0.15, 0.35, 1, 1], [0.05, 0.08, 0.3, 1]
    root.comps.append(comp("Animator", defaultState="Flash", states=[{
        "name": "Flash", "duration": 0.5, "loop": True, "tracks": [
            {"path": "LightBarRed", "property": "color",
             "keys": [[0, red_on], [0.24, red_on], [0.25, red_off], [0.5, red_off]]},
            {"path": "LightBarBlue", "property": "color",
             "keys": [[0, blue_off], [0.24, blue_off], [0.25, blue_on], [0.5, blue_on]]},
        ]}]))


def police_car(name, spin=None):
    """The patrol car of the mission (vehicles.police_car), its beacons flashing; returns the car
    and its wheels' names."""
    car = vehicles.police_car(name, spin=spin, beacons_lit=False)
    flashing_lights(car)
    return car, list(vehicles.WHEEL_NAMES)


def sports_car(name, color, wrecked=False):
    """A low red coupe: the saloon's lamps and wheels under a flatter glass house and a spoiler;
    wrecked, its bonnet is bent up, a wheel knocked askew and smoke rises."""
    car = Obj(name)
    hw, front, rear = 0.95, 2.2, -2.2
    car.add(part("Body", "cube", color, pos=(0, 0.62, 0), scale=(2 * hw, 0.44, front - rear)))
    car.add(part("Cabin", "cube", GLASS, pos=(0, 1.03, -0.45), scale=(1.62, 0.38, 1.8)))
    car.add(part("Roof", "cube", color, pos=(0, 1.24, -0.5), scale=(1.5, 0.05, 1.5)))
    car.add(part("Spoiler", "cube", (0.1, 0.1, 0.1), pos=(0, 1.0, -2.05), scale=(1.7, 0.06, 0.3)))
    car.add(part("Underbody", "cube", vehicles.DARK, pos=(0, 0.38, 0), scale=(1.4, 0.2, 3.8)))
    car.add(part("BumperFront", "cube", vehicles.DARK, pos=(0, 0.45, front + 0.02), scale=(1.94, 0.2, 0.1)))
    car.add(part("BumperRear", "cube", vehicles.DARK, pos=(0, 0.45, rear - 0.02), scale=(1.94, 0.2, 0.1)))
    car.add(*vehicles.lamp_pair("HeadLamp", 0.64, 0.7, front, (0.36, 0.1, 0.04), vehicles.LENS,
                                vehicles.GLASS_MAT))
    car.add(*vehicles.lamp_pair("TailLamp", 0.66, 0.72, rear, (0.4, 0.1, 0.04), vehicles.TAIL_RED, facing=-1,
                                glow=vehicles.TAIL_LAMP))
    hood = part("Hood", "cube", color, pos=(0, 0.86, 1.45), scale=(1.8, 0.06, 1.4), rot=(-24, 8, 0) if wrecked else None)
    car.add(hood)
    for w in vehicles.car_wheels(layout=(0.92, 1.4, 0.34, 0.26)):
        if wrecked and w.name == "WheelFR":
            w.rot = (0, 25, -20)  # knocked off straight
        car.add(w)
    if wrecked:
        smoke = car.add(Obj("Smoke", pos=(0, 1.0, 1.9)))
        tracks = []
        for k in range(3):
            puff = "Puff%d" % (k + 1)
            smoke.add(part(puff, "sphere", (0.72, 0.72, 0.74), scale=(0.4, 0.4, 0.4)))
            t0 = k * 0.6
            keys_pos = [[0, [0, 0, 0]], [1.8, [0.3, 1.8, -0.4]]]
            keys_scale = [[0, [0.3, 0.3, 0.3]], [1.8, [1.1, 1.1, 1.1]]]
            # Each puff starts a third of the cycle later: shift its keys round the loop.
            tracks.append({"path": puff, "property": "position", "keys": shifted(keys_pos, t0, 1.8)})
            tracks.append({"path": puff, "property": "scale", "keys": shifted(keys_scale, t0, 1.8)})
        smoke.comps.append(comp("Animator", defaultState="Rise", states=[
            {"name": "Rise", "duration": 1.8, "loop": True, "tracks": tracks}]))
    return car


def shifted(keys, offset, period):
    """Two-key track [start, end] over a loop of `period`, started `offset` seconds late."""
    if offset <= 0:
        return keys
    (t0, a), (t1, b) = keys
    f = 1 - offset / period  # how far the puff has gone at the loop's start
    mid = [a[i] + (b[i] - a[i]) * f for i in range(3)]
    return [[0, [r4(x) for x in mid]], [r4(offset - 1e-3), b], [r4(offset), a], [period, [r4(x) for x in mid]]]


def prison_bus(name, door_side=-1):
    """The mission's prison bus (vehicles.bus_body) facing +z, its passenger door at the front on
    `door_side` (-1 left, +1 right); the door's Animator slides the panel open ("DoorOpen")."""
    bus = Obj(name)
    bus.add(vehicles.bus_body(door_side=0))
    bus.add(*vehicles.wheels("bus"))
    door = bus.add(vehicles.bus_door(door_side))
    shut = list(vehicles.BUS_DOOR_PANEL)
    out = [door_side * 0.16, shut[1], 0]
    door.comps.append(comp("Animator", states=[{"name": "DoorOpen", "duration": 1.0, "tracks": [
        {"path": "Panel", "property": "position", "keys": [[0, shut], [0.3, out], [1.0, [out[0], shut[1], -1.0]]]}]}]))
    return bus


# ---- set pieces --------------------------------------------------------------------------------------

def lamp(name, at):
    """A street lamp (the town's mesh), its arm reaching over the road in the middle of the stage."""
    return piece(name, "props/street_lamp", at, 90 if at[0] < 0 else 270)


def piece(name, mesh_name, at, heading=0.0, scale=None):
    """An object showing one of the town's meshes at stage (x, z) = at, its front toward `heading`."""
    return Obj(name, pos=(at[0], 0, at[1]), rot=(0, r4(heading % 360), 0), scale=scale,
               comps=[comp("MeshRenderer", mesh=mesh_name)])


# The town's kit buildings: (width along the front, depth), metres (tools/art/artlib/town_kit.py).
FACADES = {"facade_a": (14.0, 12.0), "facade_b": (21.0, 14.0), "facade_c": (17.5, 14.0), "facade_d": (14.0, 16.0),
           "facade_e": (21.0, 18.0), "facade_f": (28.0, 16.0)}


def frontage(stage, name, a, b, kinds):
    """A row of kit buildings whose fronts stand on the line a -> b (stage (x, z)), facing the
    middle of the stage, in the order of `kinds` (repeated) until the line is covered. They hang
    under one object at the line's middle, so the story's footprint stays the line itself."""
    cx, cz = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
    length = math.dist(a, b)
    ux, uz = (b[0] - a[0]) / length, (b[1] - a[1]) / length
    nx, nz = -uz, ux  # a normal; turn it toward the stage's middle line (x = 0) or its start (z = 0)
    if (abs(ux) > abs(uz) and nz * cz > 0) or (abs(ux) <= abs(uz) and nx * cx > 0):
        nx, nz = -nx, -nz
    row = Obj(name, pos=(cx, 0, cz))
    done, k = 0.0, 0
    while done < length - 1.0:
        kind = kinds[k % len(kinds)]
        w, d = FACADES[kind]
        along = done + w / 2 - length / 2
        x, z = ux * along - nx * d / 2, uz * along - nz * d / 2
        heading = math.degrees(math.atan2(nx, nz))
        row.add(Obj("%s%d" % (name, k + 1), pos=(r4(stage.m * x), 0, r4(z)), rot=(0, r4(stage.yaw(heading)), 0),
                    comps=[comp("MeshRenderer", mesh="town/" + kind)]))
        done += w
        k += 1
    return row


def crate(name, at, size=1.0, color=(0.55, 0.4, 0.22), yaw=0):
    return part(name, "cube", color, pos=(at[0], size / 2, at[1]), rot=(0, yaw, 0), scale=(size, size, size))


# ---- the stage ----------------------------------------------------------------------------------------

class Stage:
    """One cut-scene's tree under construction: groups for the set, the cast, the vehicles, the
    cameras, the paths and the canvas, with helpers that know the tree's absolute path. A
    mirrored stage flips every x (the reused members' own camera placement)."""

    def __init__(self, ctx, member, mirror=False):
        self.ctx = ctx
        self.member = member
        self.m = -1 if mirror else 1
        self.root = Obj("CutScene", pos=(ctx.origin[0], ctx.y, ctx.origin[1]), rot=(0, ctx.heading, 0),
                        active=False)
        self.set = self.root.add(Obj("Set"))
        self.cast = self.root.add(Obj("Cast"))
        self.cars = self.root.add(Obj("Vehicles"))
        self.cams = self.root.add(Obj("Cameras"))
        self.waypoints = self.root.add(Obj("Paths"))
        self.fields = {}

    def path(self, *names):
        return self.ctx.path + "/" + "/".join(names)

    def p(self, x, y, z):
        return (self.m * x, y, z)

    def yaw(self, h):
        return (self.m * h) % 360

    # -- things on the stage ----------------------------------------------------------------------

    def prop(self, obj):
        """A set piece given in unmirrored coordinates."""
        if obj.pos is not None:
            obj.pos = self.p(*obj.pos)
        if obj.rot is not None:
            obj.rot = (obj.rot[0], self.yaw(obj.rot[1]), -obj.rot[2] if self.m < 0 else obj.rot[2])
        self.set.add(obj)
        return obj

    def follow(self, name, obj, start, route, seconds=None, speed=None):
        """Puts `obj` at `start` facing its route and gives it a WaypointFollower along `route`
        (waypoint objects under Paths/<name>), at `speed` or at the speed that takes `seconds`."""
        pts = [self.p(*start)] + [self.p(*q) for q in route]
        if speed is None:
            speed = path_length(pts) / seconds
        group = self.waypoints.add(Obj(name))
        refs = []
        for k, q in enumerate(pts[1:]):
            group.add(Obj("P%d" % (k + 1), pos=q))
            refs.append(self.path("Paths", name, "P%d" % (k + 1)))
        obj.pos = pts[0]
        obj.rot = (0, r4(heading_between(pts[0], pts[1])), 0)
        obj.comps.append(comp("WaypointFollower", points=refs, speed=r4(speed), faceDirection=True))
        return obj

    def actor(self, name, outfit, at, heading=0, active=True, held=None, default="Idle1", route=None,
              seconds=None, speed=None, stance=None, facing=None, clips=None):
        """A character; returns its path. `facing`, a point (x, z), turns it to face that point
        (a suspect it holds at gunpoint) instead of `heading`; `stance` and `clips` are person()'s."""
        if route and speed is None:
            speed = path_length([at] + list(route)) / seconds
        o = person(name, outfit, held, stance, clips=clips, speed=speed)
        if facing is not None:
            heading = heading_between((at[0], 0, at[2]), (facing[0], 0, facing[1]))
        o.active = active
        for c in o.comps:
            if c["type"] == "Animator" and default:
                c["defaultState"] = default
        if route:
            self.follow(name, o, at, route, seconds, speed)
        else:
            o.pos = self.p(*at)
            o.rot = (0, self.yaw(heading), 0)
        self.cast.add(o)
        return self.path("Cast", name)

    def gun_of(self, actor_path):
        return actor_path + "/Hips/Torso/ArmR/Gun"

    def vehicle(self, obj, at, heading=0, active=True, route=None, seconds=None, speed=None, tag=None):
        obj.active = active
        obj.tag = tag
        if route:
            self.follow(obj.name, obj, at, route, seconds, speed)
        else:
            obj.pos = self.p(*at)
            obj.rot = (0, self.yaw(heading), 0)
        self.cars.add(obj)
        return self.path("Vehicles", obj.name)

    def camera(self, name, at, look, active=False, fov=55, depth=5, parent=None, parent_path=None, comps=None):
        """A camera at `at` looking at `look`; under `parent` (a vehicle, in its own frame) when given."""
        if parent is None:
            at, look = self.p(*at), self.p(*look)
        cam = Obj(name, pos=at, rot=look_rotation(at, look), active=active, comps=[
            comp("Camera", fieldOfView=fov, near=0.2, far=600, clearColor=[0.55, 0.7, 0.88, 1], depth=depth)])
        cam.comps.extend(comps or [])
        if parent is not None:
            parent.add(cam)
            return parent_path + "/" + name
        self.cams.add(cam)
        return self.path("Cameras", name)

    # -- the canvas ---------------------------------------------------------------------------------

    def canvas(self, black_alpha=0.0, dialogue=False):
        """The story's own canvas: the black screen (inactive, at `black_alpha`), the conversation
        panel when asked for, and the skip button (inactive until the story shows it)."""
        ui = self.root.add(Obj("UI", comps=[
            comp("Canvas", sortingOrder=self.ctx.canvas_order),
            comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])]))
        ui.add(Obj("BlackScreen", active=False, comps=[
            comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
            comp("Image", color=[0, 0, 0, black_alpha])]))
        if dialogue:
            panel = ui.add(style.panel("DialoguePanel", anchor=(0.5, 0), pos=(0, 130), size=(1120, 200),
                                       active=False, color=style.PANEL))
            # The speaker's name is drawn in the speaker's colour (style.speaker marks it).
            panel.add(Obj("Name", comps=[rect(anchor=(0.5, 0.5), pos=(-340, 62), size=(400, 50)),
                                         comp("Text", text="", fontSize=style.FONT["label"],
                                              color=list(style.GOLD), alignment="middleLeft")]))
            panel.add(Obj("Line", comps=[rect(anchor=(0.5, 0.5), pos=(0, -22), size=(1060, 120)),
                                         comp("Text", text="", fontSize=style.FONT["label"],
                                              color=list(style.WHITE), alignment="upperLeft")]))
        skip_path = self.path("UI", "SkipButton")
        skip = ui.add(style.button("SkipButton", "Skip >>", self.ctx.path, "OnClickSkipButton", anchor=(1, 1),
                                   pos=(-110, -60), size=(170, 64), color=style.NEUTRAL, active=False,
                                   self_path=skip_path))
        return self.path("UI", "BlackScreen"), skip_path

    def finish(self, **fields):
        self.root.comps.insert(0, comp(self.member, **fields))
        return self.root


# ---- the opening: PoliceCar ------------------------------------------------------------------------------

GATE_Z = 34.0


def gate():
    """The station gate at GATE_Z: two leaves hinged at the posts that swing into the yard."""
    g = Obj("Gate", pos=(0, 0, GATE_Z))
    for name, x, sign in (("LeafL", -4.0, 1), ("LeafR", 4.0, -1)):
        leaf = g.add(Obj(name, pos=(x, 0, 0)))
        # The town's gate leaf is 8 m from its hinge along +x: half of it per leaf, the right one turned round.
        leaf.add(Obj("Panel", rot=(0, 0 if sign > 0 else 180, 0), scale=(0.5, 1, 1),
                     comps=[comp("MeshRenderer", mesh="town/gate_leaf")]))
    # Opening turns the left leaf by a negative yaw and the right by a positive one: both into +z.
    g.comps.append(comp("Animator", states=[
        {"name": "GateOpenAnimation", "duration": 1.8, "tracks": [
            {"path": "LeafL", "property": "rotation", "keys": [[0, [0, 0, 0]], [1.8, [0, -100, 0]]]},
            {"path": "LeafR", "property": "rotation", "keys": [[0, [0, 0, 0]], [1.8, [0, 100, 0]]]}]},
        {"name": "GateCloseAnimation", "duration": 2.2, "tracks": [
            {"path": "LeafL", "property": "rotation", "keys": [[0, [0, -100, 0]], [2.2, [0, 0, 0]]]},
            {"path": "LeafR", "property": "rotation", "keys": [[0, [0, 100, 0]], [2.2, [0, 0, 0]]]}]},
    ]))
    return g


def build_police_car(ctx):
    s = Stage(ctx, "PoliceCar")
    # The station: a wall across the road with the gate in it, a guard booth, the yard behind.
    for name, x in (("WallL", -6.8), ("WallR", 6.8)):
        # Railings of two bays each side of the gate.
        rail = s.prop(Obj(name, pos=(x, 0, GATE_Z)))
        for k, dx in enumerate((-1.25, 1.25)):
            rail.add(Obj("Bay%d" % (k + 1), pos=(dx, 0, 0), comps=[comp("MeshRenderer", mesh="props/fence")]))
    for name, x in (("PostL", -4.2), ("PostR", 4.2)):
        s.prop(piece(name, "town/gate_post", (x, GATE_Z)))
    s.prop(piece("Booth", "town/gate_booth", (6.4, GATE_Z - 3), 270))
    s.prop(part("Sign", "cube", POLICE_BLUE, pos=(0, 4.2, GATE_Z), scale=(4.0, 0.9, 0.15)))
    s.prop(part("YardFloor", "cube", (0.5, 0.5, 0.52), pos=(0, 0.01, GATE_Z + 20), scale=(16, 0.02, 40)))
    s.prop(frontage(s, "StationHouse", (-6.0, GATE_Z + 23), (-6.0, GATE_Z + 37), ["facade_a"]))
    s.prop(lamp("Lamp1", (7.5, GATE_Z + 8)))
    s.set.add(gate())
    door = s.path("Set", "Gate")

    # The police car drives up to the gate, waits while it opens and drives on into the yard.
    car, wheel_names = police_car("PoliceCar", spin=540)
    car.comps += [comp("Rigidbody", isKinematic=True, useGravity=False, mass=1400),
                  comp("BoxCollider", center=[0, 0.8, 0], size=[1.9, 1.6, 4.6])]
    car_path = s.vehicle(car, (0, 0, -6), route=[(0, 0, 40), (1.8, 0, 52), (3.5, 0, 62), (4.0, 0, 70)],
                         speed=6.0, tag="PoliceCar")
    wheels = [car_path + "/" + w for w in wheel_names]
    # camer1 rides behind the car.
    camer1 = s.camera("Camer1", (0, 3.0, -8.5), (0, 1.2, 4), active=True, fov=58, parent=car,
                      parent_path=car_path)
    # The arrival trigger, on the cut-scene's own object: the car halts with its nose 4 m before the gate.
    s.root.comps.append(comp("BoxCollider", isTrigger=True, center=[0, 1.0, GATE_Z - 5.5], size=[6, 2, 1]))

    # He talks to his captain: his gun stays in its holster.
    officer = s.actor("Policeman1", "officer", (-3.0, 0, GATE_Z + 3.5), active=False,
                      route=[(-3.0, 0, GATE_Z + 5.3)], speed=1.4)
    s.actor("Captain", "captain", (-1.6, 0, GATE_Z + 8.5), heading=204)

    camera2 = s.camera("Camera2", (5.5, 4.5, GATE_Z + 26), (0, 1.5, GATE_Z))
    camera4 = s.camera("Camera4", (1.5, 1.9, GATE_Z + 10.0), (-3.0, 1.1, GATE_Z + 4.2), fov=50)
    black, skip = s.canvas(black_alpha=1.0, dialogue=True)
    camera3 = s.camera("Camera3", (-7.0, 1.7, GATE_Z + 10.0), (-2.3, 1.45, GATE_Z + 6.9), fov=45, comps=[
        comp("StartSceneCamController", sequenceWiseDialogues=CONVERSATION,
             DialoguePanel=s.path("UI", "DialoguePanel"), firstPerson=style.speaker(FIRST_SPEAKER, 0),
             secondPerson=style.speaker(SECOND_SPEAKER, 1),
             NameText=s.path("UI", "DialoguePanel", "Name"), DialogueText=s.path("UI", "DialoguePanel", "Line"))])
    return s.finish(door=door, camer1=camer1, camera2=camera2, camera3=camera3, camera4=camera4,
                    policeCar=car_path, wheels=wheels, policeman1=officer, cutSceneImage=black, skipButton=skip)


# ---- the mission stories ---------------------------------------------------------------------------------

def build_cut_scene2(ctx, court=False):
    """Two officers walk a prisoner to the bus; the door opens; camera2 cranes up over the bus."""
    s = Stage(ctx, "CutScene2", mirror=court)
    officer, prisoner = ("marshal", "suit") if court else ("officer", "prisoner")
    if court:
        s.prop(part("CourtSteps", "cube", (0.85, 0.84, 0.8), pos=(-6.5, 0.3, 14), scale=(4, 0.6, 16)))
        court = s.prop(Obj("Courthouse", pos=(-9.5, 0, 16)))
        court.add(Obj("Building", pos=(r4(s.m * -18.0), 0, 0), rot=(0, s.yaw(90), 0),
                      comps=[comp("MeshRenderer", mesh="town/courthouse")]))
    else:
        jail = s.prop(Obj("JailWall", pos=(-7.5, 0, 19)))
        jail.add(Obj("Office", pos=(-6.0, 0, -7.0), rot=(0, 90, 0), comps=[comp("MeshRenderer", mesh="town/prison_office")]))
        jail.add(Obj("Block", pos=(-6.0, 0, 15.0), rot=(0, 90, 0), comps=[comp("MeshRenderer", mesh="town/facade_a")]))
        s.prop(part("JailDoor", "cube", STEEL, pos=(-7.25, 1.2, 12), scale=(0.2, 2.4, 1.6)))
        s.prop(lamp("Lamp1", (-6.0, 22)))
    bus = prison_bus("Bus", door_side=-1 * s.m)
    s.vehicle(bus, (4.2, 0, 20))
    door = s.path("Vehicles", "Bus", "Door")
    # The bus door is at (2.93, 25.9): the three of them walk up to it from the jail door.
    # They escort him with their guns held low.
    p1 = s.actor("Policeman1", officer, (-1.0, 0, 10.6), held="gun", route=[(-0.3, 0, 16.0), (0.9, 0, 23.6)],
                 seconds=5.5, stance="low", clips={"Walking": "Escort"})
    # At the bus he waits for the door, then climbs in (the door is on his right, unmirrored).
    pr = s.actor("Prisoner", prisoner, (0.2, 0, 11.4), route=[(0.9, 0, 17.0), (1.9, 0, 24.6)], seconds=5.5,
                 clips=None if court else {"Idle1": "Climb"})
    p2 = s.actor("Policeman2", officer, (0.9, 0, 9.6), held="gun", route=[(1.7, 0, 15.5), (2.4, 0, 22.4)],
                 seconds=5.5, stance="low", clips={"Walking": "Escort"})
    cam1 = s.camera("Camera1", (-5.0, 2.0, 9.0), (1.5, 1.1, 21.0), active=True, fov=45)
    # camera2 cranes up and back over the bus once its Animator is enabled.
    a, b = s.p(-4.0, 1.7, 33.0), s.p(-8.5, 7.5, 41.0)
    target = s.p(3.0, 1.4, 22.0)
    crane = comp("Animator", enabled=False, defaultState="Crane", states=[{
        "name": "Crane", "duration": 7.0, "tracks": [
            {"path": "", "property": "position", "keys": [[0, v3(a)], [7.0, v3(b)]]},
            {"path": "", "property": "rotation",
             "keys": [[0, list(look_rotation(a, target))], [7.0, list(look_rotation(b, target))]]}]}])
    cam2 = s.camera("Camera2", (-4.0, 1.7, 33.0), (3.0, 1.4, 22.0), fov=50, comps=[crane])
    black, skip = s.canvas()
    return s.finish(policeman1=p1, policeman2=p2, prisoner=pr, camera1=cam1, camera2=cam2,
                    policeman1gun=s.gun_of(p1), policeman2gun=s.gun_of(p2), busDoor=door, blackScreen=black,
                    skipButton=skip)


def build_cut_scene3(ctx):
    """A police car chases a red car down the road; behind the black screen the officers hold the
    driver, who bends over his car."""
    s = Stage(ctx, "CutScene3")
    enemy = sports_car("EnemyCar", (0.75, 0.08, 0.08))
    enemy_path = s.vehicle(enemy, (-2.0, 0, 0), route=[(-2.0, 0, 62), (0.5, 0, 74), (1.0, 0, 78)], speed=9.5)
    police, _ = police_car("PoliceCar")
    police_path = s.vehicle(police, (-2.0, 0, -13), route=[(-2.0, 0, 58), (-2.6, 0, 68)], speed=9.0)
    cam0 = s.camera("Camera0", (4.5, 1.6, 8.0), (-2.0, 0.8, -4.0), active=True, fov=55)
    cam1 = s.camera("Camera1", (0, 3.4, -9.0), (0, 1.0, 6.0), fov=60, parent=police, parent_path=police_path)
    # The arrest beside the red car, where it stops.
    pr = s.actor("Prisoner", "thief", (2.6, 0, 75.6), heading=300, active=False, default="Idle1")
    p1 = s.actor("Policeman1", "officer", (1.0, 0, 72.6), facing=(2.6, 75.6), active=False, held="gun",
                 default="idleGun")
    p2 = s.actor("Policeman2", "officer", (4.6, 0, 73.2), facing=(2.6, 75.6), active=False, held="gun",
                 default="idleGun")
    cam2 = s.camera("Camera2", (-3.5, 1.9, 67.5), (2.4, 1.0, 75.0), fov=48)
    s.prop(lamp("Lamp1", (6.5, 70)))
    s.prop(part("Hydrant", "cylinder", (0.8, 0.1, 0.1), pos=(6.0, 0.35, 77), scale=(0.3, 0.35, 0.3)))
    black, skip = s.canvas()
    return s.finish(enemyCar=enemy_path, policeCar=police_path, Camera0=cam0, camera1=cam1, camera2=cam2,
                    policeman1=p1, policeman2=p2, prisoner=pr, blackScreen=black, skipButton=skip)


def build_cut_scene4(ctx, last=False):
    """Two officers chase an escaped prisoner along the pavement until he gives up; behind the black
    screen a second pair holds another prisoner, and a police car drives up."""
    s = Stage(ctx, "CutScene4", mirror=last)
    officer, prisoner = ("tactical", "prisoner_yellow") if last else ("officer", "prisoner")
    # Caught, he raises his hands as the officers stop behind him.
    pr = s.actor("Prisoner", prisoner, (-4.0, 0, 2.0), route=[(-4.2, 0, 32.0)], seconds=9.0,
                 clips={"Idle1": "HandsUp"})
    p1 = s.actor("Policeman1", officer, (-3.3, 0, -4.0), held="gun", route=[(-3.4, 0, 29.8)], seconds=10.0)
    p2 = s.actor("Policeman2", officer, (-5.0, 0, -5.2), held="gun", route=[(-5.1, 0, 29.4)], seconds=10.0)
    p3 = s.actor("Policeman3", officer, (-1.6, 0, 47.2), facing=(-3.5, 49.0), active=False, held="gun",
                 default="idleGun")
    p4 = s.actor("Policeman4", officer, (-5.4, 0, 46.6), facing=(-3.5, 49.0), active=False, held="gun",
                 default="idleGun")
    pr2 = s.actor("Prisoner2", prisoner, (-3.5, 0, 49.0), heading=180, active=False)
    car, _ = police_car("PoliceCar")
    car_path = s.vehicle(car, (3.0, 0, 18.0), route=[(3.0, 0, 36.0), (1.2, 0, 45.5)], speed=4.2, active=False)
    if last:
        cams = [((3.0, 4.0, 40.0), (-4.0, 1.0, 4.0), 50), ((4.5, 1.4, 14.0), (-4.0, 1.1, 24.0), 62),
                ((-8.0, 2.4, 53.0), (-3.4, 1.0, 48.0), 46), ((5.0, 3.5, 58.0), (-1.0, 0.8, 44.0), 52)]
    else:
        cams = [((2.0, 2.4, 38.0), (-4.0, 1.0, 3.0), 50), ((3.0, 3.0, 17.0), (-4.0, 1.0, 23.0), 64),
                ((1.0, 1.8, 43.0), (-3.4, 1.0, 48.5), 48), ((-7.0, 2.2, 56.0), (0.0, 0.8, 44.0), 55)]
    names = ["Camera1", "Camera2", "Camera3", "Camera4"]
    cam = [s.camera(n, at, look, active=(k == 0), fov=fov) for k, (n, (at, look, fov)) in enumerate(zip(names, cams))]
    s.prop(frontage(s, "ShopFronts", (-7.8, -8), (-7.8, 58), ["facade_b", "facade_a", "facade_c", "facade_d"]))
    for k in range(3):
        s.prop(crate("Crate%d" % (k + 1), (-6.6, 12 + 9 * k), size=0.9, yaw=15 * k))
    black, skip = s.canvas()
    return s.finish(policeman1=p1, policeman2=p2, prisoner=pr, policeman1gun=s.gun_of(p1),
                    policeman2gun=s.gun_of(p2), policeman3=p3, policeman4=p4, prisoner2=pr2, camera1=cam[0],
                    camera2=cam[1], camera3=cam[2], camera4=cam[3], policeCar=car_path, blackScreen=black,
                    skipButton=skip)


def build_cut_scene5(ctx):
    """A prisoner with a stick waits in the rain; a police car drives up, an officer walks over, the
    stick drops and the prisoner bends."""
    s = Stage(ctx, "CutScene5")
    pr = s.actor("Prisoner", "prisoner", (-3.0, 0, 40.0), heading=160, held="stick")
    stick_path = pr + "/Hips/Torso/ArmR/Stick"
    car, _ = police_car("PoliceCar")
    car_path = s.vehicle(car, (2.0, 0, -10.0), route=[(2.0, 0, 26.0), (0.6, 0, 34.0)], speed=4.4, active=False)
    p1 = s.actor("Policeman1", "officer", (-0.9, 0, 33.0), active=False, held="gun",
                 route=[(-2.5, 0, 37.6)], seconds=4.0)
    cam1 = s.camera("Camera1", (4.0, 3.0, 25.0), (-3.0, 1.0, 40.0), active=True, fov=50)
    cam2 = s.camera("Camera2", (-6.0, 2.5, 20.0), (1.0, 0.8, 28.0), fov=56)
    cam3 = s.camera("Camera3", (2.5, 1.7, 43.0), (-2.3, 1.2, 37.5), fov=50)
    fence = s.prop(Obj("Fence", pos=(-6.5, 0, 33)))
    for k in range(10):  # bays of 2.5 m, turned to run along z
        fence.add(Obj("Bay%d" % (k + 1), pos=(0, 0, r4(-11.25 + 2.5 * k)), rot=(0, 90, 0),
                      comps=[comp("MeshRenderer", mesh="props/fence")]))
    s.prop(piece("Bin", "props/bin", (-5.5, 42), 90))
    s.prop(lamp("Lamp1", (-5.0, 34)))
    black, skip = s.canvas()
    return s.finish(policeman1=p1, prisoner=pr, camera1=cam1, camera2=cam2, camera3=cam3, policeCar=car_path,
                    stick=stick_path, blackScreen=black, skipButton=skip)


def build_cut_scene6(ctx):
    """A thief runs off with an officer after him; both stop; behind the black screen the bus drives
    up to where the second pair waits, the door opens and they walk to it."""
    s = Stage(ctx, "CutScene6")
    thief = s.actor("Thief", "thief", (-2.0, 0, 2.0), route=[(-2.5, 0, 34.0)], seconds=9.0,
                    clips={"Idle1": "HandsUp"})
    cop = s.actor("Policeman", "officer", (-1.0, 0, -2.0), held="gun", route=[(-1.8, 0, 31.8)], seconds=6.5)
    # The second pair waits by the kerb and walks to the bus door in the last second.
    cop2 = s.actor("Policeman2", "officer", (-3.4, 0, 52.2), active=False, held="gun",
                   route=[(-2.1, 0, 52.6)], seconds=1.0, stance="low", clips={"Walking": "Escort"})
    thief2 = s.actor("Theif2", "thief", (-2.9, 0, 54.2), active=False, route=[(-1.6, 0, 53.8)], seconds=1.0)
    bus = prison_bus("Bus", door_side=-1)
    bus_path = s.vehicle(bus, (0.6, 0, 20.0), route=[(0.6, 0, 50.0)], seconds=6.0, active=False)
    cam1 = s.camera("Camera1", (3.0, 2.0, 9.0), (-2.0, 1.0, 15.0), active=True, fov=55)
    cam3 = s.camera("Camera3", (4.0, 3.5, 40.0), (-2.0, 1.0, 20.0), fov=58)
    buscam = s.camera("BusCamera", (-6.0, 3.0, 62.0), (0.8, 1.5, 44.0), fov=55)
    cam4 = s.camera("Camera4", (-7.0, 1.8, 47.5), (-1.8, 1.2, 53.5), fov=50)
    s.prop(frontage(s, "Warehouse", (6.5, -4), (6.5, 48), ["facade_f", "facade_c"]))
    s.prop(piece("BusStop", "props/bus_stop", (-5.2, 58.5), 90))
    black, skip = s.canvas()
    return s.finish(Thief=thief, policeman=cop, policemangun=s.gun_of(cop), camera1=cam1, camera3=cam3,
                    buscamera=buscam, camera4=cam4, policeman2=cop2, theif2=thief2, bus=bus_path,
                    busDoor=bus_path + "/Door", blackScreen=black, skipButton=skip)


def build_cut_scene7(ctx):
    """A police car chases a red car, which crashes into a lamp post; two prisoners climb out; another
    police car arrives under its own camera and two officers hold them."""
    s = Stage(ctx, "CutScene7")
    enemy = sports_car("EnemyCar", (0.8, 0.1, 0.06))
    enemy_path = s.vehicle(enemy, (-2.0, 0, 0), route=[(-2.0, 0, 60.0)], speed=9.0)
    police, _ = police_car("PoliceCar")
    police_path = s.vehicle(police, (-2.0, 0, -12.0), route=[(-2.0, 0, 44.0)], speed=8.5)
    wreck = sports_car("AccidentalEnemyCar", (0.8, 0.1, 0.06), wrecked=True)
    wreck_path = s.vehicle(wreck, (3.4, 0, 65.5), heading=38, active=False)
    wreck.rot = (0, wreck.rot[1], 5)
    backup, _ = police_car("OriginalPoliceCar")
    backup_path = s.vehicle(backup, (-3.0, 0, 20.0), route=[(-3.0, 0, 48.0), (-1.6, 0, 56.0)], seconds=8.0,
                            active=False)
    pr1 = s.actor("Prisoner1", "prisoner", (1.6, 0, 63.2), heading=230, active=False)
    pr2 = s.actor("Prisoner2", "prisoner", (2.8, 0, 61.9), heading=240, active=False)
    p1 = s.actor("Policeman1", "officer", (-1.0, 0, 60.4), facing=(1.6, 63.2), active=False, held="gun",
                 default="idleGun")
    p2 = s.actor("Policeman2", "officer", (-0.2, 0, 58.8), facing=(2.8, 61.9), active=False, held="gun",
                 default="idleGun")
    s.prop(lamp("CrashPost", (5.6, 68.0)))
    barrier = s.prop(Obj("Barrier", pos=(6.6, 0, 62)))
    for k, dz in enumerate((-1.3, 1.3)):
        barrier.add(Obj("Section%d" % (k + 1), pos=(0, 0, dz), rot=(0, 90, 0),
                        comps=[comp("MeshRenderer", mesh="props/police_barrier")]))
    cam0 = s.camera("Camera0", (5.0, 1.4, 10.0), (-2.0, 0.8, -6.0), active=True, fov=55)
    cam1 = s.camera("Camera1", (0, 3.2, -8.5), (0, 1.0, 6.0), fov=60, parent=police, parent_path=police_path)
    cam2 = s.camera("Camera2", (-3.0, 2.0, 56.0), (3.0, 0.9, 64.5), fov=50)
    police_cam = s.camera("PoliceCamera", (-7.0, 2.5, 62.0), (-2.0, 0.8, 46.0), fov=55)
    # camera4 comes on while policeCamera stays on: the higher depth draws.
    cam4 = s.camera("Camera4", (-4.2, 1.7, 57.0), (2.0, 1.1, 62.8), fov=50, depth=6)
    black, skip = s.canvas()
    return s.finish(enemyCar=enemy_path, policeCar=police_path, accidentalEnemyCar=wreck_path,
                    originalPoliceCar=backup_path, Camera0=cam0, camera1=cam1, camera2=cam2,
                    policeCamera=police_cam, camera4=cam4, policeman1=p1, policeman2=p2, prisoner1=pr1,
                    prisoner2=pr2, blackScreen=black, skipButton=skip)


def build_cut_scene8(ctx):
    """A street fight in an alley; a police car drives up; behind the black screen two officers are
    there and the fighters stop, then bend in surrender."""
    s = Stage(ctx, "CutScene8")
    f1 = s.actor("Fighter1", "fighter_red", (-2.0, 0, 40.0), heading=270, default="Fight")
    f2 = s.actor("Fighter2", "fighter_green", (-3.1, 0, 40.2), heading=90, default="Fight")
    f3 = s.actor("Fighter3", "fighter_white", (-1.6, 0, 41.3), heading=250, active=False)
    car, _ = police_car("PoliceCar")
    car_path = s.vehicle(car, (2.5, 0, 5.0), route=[(2.5, 0, 28.0), (1.5, 0, 34.0)], speed=5.0, active=False)
    p1 = s.actor("Policeman1", "officer", (0.3, 0, 37.6), facing=(-1.6, 41.3), active=False, held="gun",
                 default="idleGun")
    p2 = s.actor("Policeman2", "officer", (-0.6, 0, 36.4), facing=(-3.1, 40.2), active=False, held="gun",
                 default="idleGun")
    cam1 = s.camera("Camera1", (3.0, 2.5, 30.0), (-2.4, 1.0, 40.0), active=True, fov=50)
    cam2 = s.camera("Camera2", (-5.0, 2.2, 22.0), (1.8, 0.8, 26.0), fov=56)
    cam3 = s.camera("Camera3", (-0.4, 1.6, 44.8), (-2.3, 1.0, 40.0), fov=55)
    s.prop(frontage(s, "AlleyL", (-5.8, 24), (-5.8, 46), ["facade_a", "facade_d"]))
    s.prop(frontage(s, "AlleyBack", (-5.8, 46), (8.2, 46), ["facade_d"]))
    for k in range(3):
        s.prop(crate("Crate%d" % (k + 1), (-4.8, 43 - 1.1 * k), size=0.9, yaw=10 * k))
    s.prop(lamp("Lamp1", (3.5, 36)))
    black, skip = s.canvas()
    return s.finish(policeCar=car_path, camera1=cam1, camera2=cam2, camera3=cam3, fighter1=f1, fighter2=f2,
                    fighter3=f3, policeman1=p1, policeman2=p2, blackScreen=black, skipButton=skip)


BUILDERS = {
    0: build_police_car,
    1: build_cut_scene2,
    2: build_cut_scene3,
    3: build_cut_scene4,
    4: build_cut_scene5,
    5: build_cut_scene6,
    6: build_cut_scene7,
    7: build_cut_scene8,
    8: lambda ctx: build_cut_scene2(ctx, court=True),
    9: lambda ctx: build_cut_scene4(ctx, last=True),
}


def footprint(level):
    """(half_width, behind, ahead) in metres: where the level's story puts its set, cast, vehicles,
    paths and cameras, in stage coordinates, rounded up to whole metres."""
    root = build_cutscene(level, CutsceneContext(path="/Probe/CutScene"))
    xs, zs = [0.0], [0.0]
    for group in root.children:
        for o in group.children:
            if o.pos is not None:
                xs.append(o.pos[0])
                zs.append(o.pos[2])
            for c in o.children:  # waypoints
                if group.name == "Paths" and c.pos is not None:
                    xs.append(c.pos[0])
                    zs.append(c.pos[2])
    return (math.ceil(max(abs(x) for x in xs)), math.ceil(max(0.0, -min(zs))), math.ceil(max(zs)))


def build_cutscene(level: int, ctx: CutsceneContext) -> Obj:
    """The level's "CutScene" object tree (inactive; the mission controller activates it)."""
    if level not in BUILDERS:
        raise ValueError("no cut-scene for level %r (levels 0 to %d)" % (level, len(BUILDERS) - 1))
    if not ctx.path.startswith("/") or not ctx.path.endswith("/CutScene"):
        raise ValueError("ctx.path must be the absolute path of the \"CutScene\" object, not %r" % ctx.path)
    return BUILDERS[level](ctx)
