"""The story characters' animation clips, keyframed from code.

A pose is {bone: (x, y, z) degrees} plus "hips": (side, fwd, up) metres, the hips'
offset from rest. The angles turn a bone about the character's own axes as they stand
at rest, carried along by the parent bone's turn (so a forearm bends with its upper
arm): about x a positive angle swings a hanging limb back and tips an upright one
(the torso, the head) forward; about y a positive angle swings a hanging limb to the
character's right; about z a positive angle turns to his left.

The walk and the run are made with two-bone leg IK so that a foot on the ground stays
put while the body passes over it at the clip's own speed (WALK_SPEED, RUN_SPEED); an
Animator that plays them at speed / WALK_SPEED keeps the feet from sliding.
"""

import math

from artlib import characters_body as B
from artlib.characters_outfits import RUN_SPEED, WALK_SPEED

WALK_CYCLE = 1.0   # s, two steps
RUN_CYCLE = 0.66


HIP_JOINT = {s: B.BONES["Leg" + s][1] for s in "LR"}
_KNEE = {s: B.BONES["Shin" + s][1] for s in "LR"}
_ANKLE = {s: B.BONES["Foot" + s][1] for s in "LR"}
_BALL = {s: B.BONES["Toe" + s][1] for s in "LR"}
THIGH = math.dist(HIP_JOINT["L"], _KNEE["L"])
SHIN = math.dist(_KNEE["L"], _ANKLE["L"])
HIPS_REST = B.BONES["Hips"][1][2]


def _angle_down(a, b):
    """Forward-positive angle from straight down of the segment a -> b, both (fwd, up)."""
    return math.atan2(b[0] - a[0], a[1] - b[1])


THIGH0 = _angle_down((HIP_JOINT["L"][1], HIP_JOINT["L"][2]), (_KNEE["L"][1], _KNEE["L"][2]))
SHIN0 = _angle_down((_KNEE["L"][1], _KNEE["L"][2]), (_ANKLE["L"][1], _ANKLE["L"][2]))
HEEL = (-0.065, 0.0)  # (fwd, up) of the heel's contact point at rest
BALL = (_BALL["L"][1], 0.0)
ANKLE = (_ANKLE["L"][1], _ANKLE["L"][2])


def rot2(p, pivot, ang):
    """Turn point p about pivot by ang radians, toe-up positive, in the (fwd, up) plane."""
    x, y = p[0] - pivot[0], p[1] - pivot[1]
    c, s = math.cos(ang), math.sin(ang)
    return (pivot[0] + x * c - y * s, pivot[1] + x * s + y * c)


def leg_ik(hip, ankle, foot_pitch):
    """Leg angles (thigh, shin, foot as x degrees) that put the ankle at `ankle` from a hip
    joint at `hip` (both (fwd, up)), the foot pitched `foot_pitch` radians toe-up."""
    dx, dy = ankle[0] - hip[0], hip[1] - ankle[1]
    d = math.hypot(dx, dy)
    d = max(abs(THIGH - SHIN) + 1e-3, min(d, 0.999 * (THIGH + SHIN)))
    line = math.atan2(dx, dy)
    alpha = math.acos(max(-1, min(1, (THIGH ** 2 + d ** 2 - SHIN ** 2) / (2 * THIGH * d))))
    beta = math.acos(max(-1, min(1, (SHIN ** 2 + d ** 2 - THIGH ** 2) / (2 * SHIN * d))))
    th = line + alpha
    sh = line - beta
    d_th = th - THIGH0
    d_sh = (sh - SHIN0) - d_th
    d_ft = foot_pitch - (d_th + d_sh)
    return -math.degrees(d_th), -math.degrees(d_sh), -math.degrees(d_ft)


def reach_ok(hip, ankle):
    return math.hypot(ankle[0] - hip[0], hip[1] - ankle[1]) <= 0.993 * (THIGH + SHIN)


def smooth(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def lerp(a, b, t):
    return a + (b - a) * t


# ---- the gait ---------------------------------------------------------------------------------------------

def gait_foot(p, stride, stance, lift, heel_pitch, toe_pitch, run=False):
    """The ankle (fwd, up) relative to the point under the hips, and the foot's pitch (radians),
    at phase p of the foot's own cycle (0 = its contact). The foot on the ground is still in
    the world while the body moves `stride` metres per cycle."""
    # World positions during stance: contact at the heel (walk) or ball (run), flat, then the
    # heel rises about the ball. The body is at stride * p.
    roll_in = 0.12 if not run else 0.04
    roll_out = 0.24 if not run else 0.4
    # Where the flat foot's ankle lies in the world, chosen so mid-stance is under the hip.
    flat_x = stride * stance * 0.5 + (0.0 if run else -0.015)

    def stance_pose(q):  # q in [0, stance]
        f = q / stance
        if f < roll_in:
            ang = heel_pitch * (1 - f / roll_in)
            heel_w = (flat_x + HEEL[0] - ANKLE[0], 0.0)
            a = rot2(ANKLE, HEEL, ang)
            world = (heel_w[0] + (a[0] - HEEL[0]), a[1])
        elif f > 1 - roll_out:
            ang = toe_pitch * (f - (1 - roll_out)) / roll_out
            a = rot2(ANKLE, BALL, ang)
            world = (flat_x + (a[0] - ANKLE[0]), a[1])
        else:
            ang = 0.0
            world = (flat_x, ANKLE[1])
        return (world[0] - stride * q, world[1]), ang

    if p < stance:
        return stance_pose(p)
    # Swing: from the toe-off pose to the next contact, lifting the foot.
    s = (p - stance) / (1 - stance)
    a0, ang0 = stance_pose(stance)
    a1, ang1 = stance_pose(0.0)
    if run:
        # The heel kicks up behind first, then the leg reaches forward.
        fx = lerp(a0[0], a1[0], smooth(s) ** 1.3)
        up = lerp(a0[1], a1[1], s) + lift * math.sin(math.pi * min(1.0, s * 1.15)) ** 1.2
    else:
        fx = lerp(a0[0], a1[0], smooth(s))
        up = lerp(a0[1], a1[1], s) + lift * math.sin(math.pi * s) ** 1.5
    ang = lerp(ang0, ang1 + 0.1, smooth(s))
    return (fx, up), ang


def gait(cycle, speed, stance, lift, heel_pitch, toe_pitch, keys, bounce, lean, arm_swing, elbow,
         run=False, upper=None):
    stride = speed * cycle
    frames = []
    for k in range(keys + 1):
        t = cycle * k / keys
        p = k / keys
        pose = {}
        feet = {}
        for s, off in (("L", 0.0), ("R", 0.5)):
            feet[s] = gait_foot((p + off) % 1.0, stride, stance, lift, math.radians(heel_pitch),
                                math.radians(toe_pitch), run)
        # Hips: bob twice a cycle (lowest at contact for a walk, at mid-stance for a run), then
        # lowered further where a foot would not reach.
        phase = math.cos(4 * math.pi * (p - (stance / 2 if run else 0.0)))
        hz = HIPS_REST - 0.04 - bounce * phase - (0.04 if run else 0.0)
        twist = 7.0 * math.cos(2 * math.pi * p) * (1.5 if run else 1.0)

        def hip_of(s):
            # The pelvis's turn carries the hip joint forward or back.
            fwd = HIP_JOINT[s][1] - HIP_JOINT[s][0] * math.sin(math.radians(twist))
            return (fwd, HIP_JOINT[s][2] - HIPS_REST + hz)

        drop = 0.0
        for s in "LR":
            hip = hip_of(s)
            while not reach_ok((hip[0], hip[1] - drop), feet[s][0]) and drop < 0.12:
                drop += 0.002
        hz -= drop
        sway = 0.018 * math.sin(2 * math.pi * p) * (0.4 if run else 1.0)
        pose["hips"] = (sway, 0.0, hz - HIPS_REST)
        pose["Hips"] = (0.0, 0.0, twist)
        for s in "LR":
            hip = hip_of(s)
            a, ang = feet[s]
            th, sh, ft = leg_ik(hip, a, ang)
            pose["Leg" + s] = (th, 0.0, 0.0)
            pose["Shin" + s] = (sh, 0.0, 0.0)
            pose["Foot" + s] = (ft, 0.0, 0.0)
            pose["Toe" + s] = (-min(0.0, math.degrees(ang)) * 0.9, 0.0, 0.0)  # toes stay on the ground
        # Arms swing against the legs: the left arm is back when the left foot lands.
        swing = arm_swing * math.cos(2 * math.pi * p)
        pose["ArmL"] = (swing, -4.0, 0.0)
        pose["ArmR"] = (-swing, 4.0, 0.0)
        pose["ForearmL"] = (-(elbow + 0.5 * max(0.0, -swing)), 0.0, 0.0)
        pose["ForearmR"] = (-(elbow + 0.5 * max(0.0, swing)), 0.0, 0.0)
        pose["Torso"] = (lean, 0.0, -twist * 1.6)
        pose["Neck"] = (0.0, 0.0, twist * 0.3)
        pose["Head"] = (-lean * 0.6 + 2 * phase * (1 if run else 0.5), 0.0, twist * 0.3)
        if upper:
            upper(pose, p)
        frames.append((t, pose))
    return frames


# ---- still poses ---------------------------------------------------------------------------------------------

def stand(**over):
    """Standing at rest, arms a little out and bent, plus any bone given."""
    p = {"hips": (0, 0, 0), "ArmL": (0, -5, 0), "ArmR": (0, 5, 0), "ForearmL": (-8, 0, 0), "ForearmR": (-8, 0, 0),
         "HandL": (0, 0, 0), "HandR": (0, 0, 0)}
    p.update(over)
    return p


def knees(bend, splay=0.0):
    """Both knees bent by `bend` degrees with the feet flat (the hips drop to match)."""
    drop = THIGH * (1 - math.cos(math.radians(bend / 2))) + SHIN * (1 - math.cos(math.radians(bend / 2)))
    out = {}
    for s, x in (("L", -1), ("R", 1)):
        out["Leg" + s] = (-bend / 2, splay * x, 0)
        out["Shin" + s] = (bend, 0, 0)
        out["Foot" + s] = (-bend / 2, -splay * x, 0)
    return out, drop


def aim_pose(breath=0.0):
    k, drop = knees(14, 5)
    p = stand(hips=(0, -0.01, -drop - 0.005), Torso=(3 + breath, -8, 0), Neck=(2, 4, 0), Head=(4, 4, 0),
              ArmR=(-84 + breath, -4, 0), ForearmR=(-3, 0, 0), HandR=(-6, 0, 0),
              ArmL=(-76 + breath, 26, 0), ForearmL=(-14, 0, 0), HandL=(0, 10, 0))
    p.update(k)
    return p


def guard_pose(breath=0.0):
    k, drop = knees(10, 5)
    p = stand(hips=(0, 0, -drop), Torso=(4 + breath, -6, 0), Neck=(3, 3, 0), Head=(5, 3, 0),
              ArmR=(-38, -6, 0), ForearmR=(-4, 0, 0), HandR=(-10, 0, 0),
              ArmL=(-30, 24, 0), ForearmL=(-22, 0, 0), HandL=(0, 10, 0))
    p.update(k)
    return p


def at_ease(breath=0.0):
    """Weight on one leg, hands hooked by the belt."""
    p = stand(hips=(0.015, 0, -0.008), Torso=(1 + breath, 0, -4), Head=(-2, 0, 10),
              ArmL=(4, -12, 0), ForearmL=(-40, 0, 0), HandL=(0, -10, 0),
              ArmR=(4, 12, 0), ForearmR=(-40, 0, 0), HandR=(0, 10, 0),
              LegL=(0, -3, 0), LegR=(-3, 5, 0), ShinR=(6, 0, 0), FootR=(-3, -5, 0))
    return p


def bent_pose():
    k, drop = knees(24)
    p = stand(hips=(0, -0.07, -drop - 0.02), Hips=(22, 0, 0), Torso=(42, 0, 0), Neck=(-18, 0, 0), Head=(-22, 0, 0),
              ArmL=(-38, -8, 0), ForearmL=(-20, 0, 0), ArmR=(-38, 8, 0), ForearmR=(-20, 0, 0),
              HandL=(-10, 0, 0), HandR=(-10, 0, 0))
    p.update(k)
    for s in "LR":
        x = p["Leg" + s]
        p["Leg" + s] = (x[0] - 22, x[1], x[2])
    return p


def hands_up_pose(breath=0.0):
    return stand(Torso=(-3 + breath, 0, 0), Head=(-4, 0, 0), hips=(0, 0, -0.005),
                 ArmL=(0, -98, 0), ForearmL=(0, -80, 0), HandL=(0, -10, 0),
                 ArmR=(0, 98, 0), ForearmR=(0, 80, 0), HandR=(0, 10, 0))


def fight_guard():
    k, drop = knees(22, 6)
    p = stand(hips=(0, 0, -drop), Torso=(8, -20, 0), Head=(4, 18, 0),
              ArmL=(-55, 10, 0), ForearmL=(-95, 0, 0), ArmR=(-40, -8, 0), ForearmR=(-110, 0, 0))
    p.update(k)
    p["LegL"] = (p["LegL"][0] - 12, p["LegL"][1], 0)
    p["LegR"] = (p["LegR"][0] + 10, p["LegR"][1], 0)
    p["FootL"] = (p["FootL"][0] + 12, p["FootL"][1], 0)
    p["FootR"] = (p["FootR"][0] - 10, p["FootR"][1], 0)
    return p


def fight_punch():
    p = fight_guard()
    p.update({"Torso": (8, 18, 0), "Head": (4, -12, 0), "ArmR": (-88, 6, 0), "ForearmR": (-8, 0, 0),
              "ArmL": (-50, 14, 0), "ForearmL": (-110, 0, 0)})
    return p


# ---- the clips --------------------------------------------------------------------------------------------------

def escort_upper(pose, p):
    # The right hand rests on the holstered gun; the left arm swings less; eyes on the prisoner.
    pose["ArmR"] = (6, 14, 0)
    pose["ForearmR"] = (-34, 0, 0)
    pose["HandR"] = (0, 16, 0)
    l = pose["ArmL"]
    pose["ArmL"] = (l[0] * 0.6, l[1], l[2])
    pose["Head"] = (pose["Head"][0], 0, pose["Head"][2] + 6)


def clips():
    """name -> (duration, [(time, pose)...]); every pose names every bone it moves, the rest is
    filled with rest by the caller."""
    walk = gait(WALK_CYCLE, WALK_SPEED, stance=0.58, lift=0.085, heel_pitch=14, toe_pitch=-32, keys=16,
                bounce=0.012, lean=3, arm_swing=18, elbow=14)
    escort = gait(WALK_CYCLE, WALK_SPEED, stance=0.58, lift=0.085, heel_pitch=14, toe_pitch=-32, keys=16,
                  bounce=0.012, lean=2, arm_swing=16, elbow=14, upper=escort_upper)
    run = gait(RUN_CYCLE, RUN_SPEED, stance=0.36, lift=0.3, heel_pitch=4, toe_pitch=-40, keys=12,
               bounce=0.025, lean=17, arm_swing=45, elbow=80, run=True)
    idle = [(0.0, stand()), (1.2, stand(Torso=(1.5, 0, 0), Head=(-2, 5, 0), ArmL=(0, -6, 0), ArmR=(0, 6, 0),
                                        hips=(0, 0, -0.004))), (2.4, stand())]
    aim = [(0.0, stand()), (0.35, aim_pose()), (1.4, aim_pose(1.5)), (2.4, aim_pose())]
    guard = [(0.0, stand()), (0.4, guard_pose()), (1.5, guard_pose(1.5)), (2.6, guard_pose())]
    wave_up = stand(ArmR=(-30, 150, 0), ForearmR=(0, -30, 0), HandR=(0, 0, 0), Head=(0, 0, -6))
    wave = [(0.0, stand()), (0.45, wave_up)]
    t = 0.45
    for k in range(4):
        t += 0.22
        wave.append((t, dict(wave_up, ForearmR=(0, 0 if k % 2 == 0 else -30, 0))))
    wave += [(t + 0.2, wave_up), (t + 0.75, stand()), (t + 1.25, at_ease()), (t + 2.5, at_ease(1.0))]
    hands = [(0.0, stand()), (0.5, stand(Torso=(1.5, 0, 0), Head=(2, -6, 0))), (1.0, stand()),
             (1.45, hands_up_pose()), (2.6, hands_up_pose(1.5))]
    bend = [(0.0, stand()), (0.8, bent_pose())]
    fight = [(0.0, fight_guard()), (0.2, fight_punch()), (0.45, fight_guard()), (0.7, fight_guard())]
    climb = climb_frames()
    return {
        "Idle1": (2.4, idle), "Walking": (WALK_CYCLE, walk), "Running": (RUN_CYCLE, run),
        "idleGun": (2.4, aim), "Guard": (2.6, guard), "Wave": (wave[-1][0], wave), "HandsUp": (2.6, hands),
        "Bend": (0.8, bend), "Fight": (0.7, fight), "Escort": (WALK_CYCLE, escort), "Climb": (climb[-1][0], climb),
    }


def climb_frames():
    """Waits, turns to the door on his right, steps up onto the bus's step and leans in."""
    base = stand()
    turned = stand(Hips=(0, 0, -65), Head=(0, 0, -10))
    step = stand(Hips=(0, 0, -70), hips=(0.0, 0.05, 0.02), LegR=(-70, 0, 0), ShinR=(80, 0, 0), FootR=(-10, 0, 0),
                 Torso=(12, 0, 0), ArmR=(-70, 10, 0), ForearmR=(-30, 0, 0), ArmL=(-40, -10, 0), ForearmL=(-30, 0, 0))
    up = stand(Hips=(0, 0, -70), hips=(-0.3, 0.12, 0.3), LegR=(-20, 0, 0), ShinR=(30, 0, 0), FootR=(-10, 0, 0),
               LegL=(20, 0, 0), ShinL=(40, 0, 0), FootL=(30, 0, 0), Torso=(20, 0, 0),
               ArmR=(-100, 10, 0), ForearmR=(-20, 0, 0), ArmL=(-60, -10, 0), ForearmL=(-30, 0, 0))
    return [(0.0, base), (1.2, base), (1.6, turned), (2.0, step), (2.5, up), (2.8, up)]
