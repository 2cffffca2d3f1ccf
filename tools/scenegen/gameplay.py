#!/usr/bin/env python3
"""Generates assets/scenes/GamePlay.json, the mission scene.

    python3 tools/scenegen/gameplay.py          # writes the scene
    python3 tools/scenegen/gameplay.py --check  # fails when the committed file is out of date

One shared town holds the roads, the buildings and five prison compounds with
their gates; ten level roots (index 0 to 9) each lay one route through it.
Everything a level needs is in the LEVELS table below: where the vehicle
starts, the corners of its route, the compound whose gate the keypad opens,
where it parks, its police objects, its traffic, its time limit and its
objective text. Change a level there and run this script again.

Coordinates: metres, x east, z north, y up. A heading is in degrees, 0 north,
90 east, 180 south, 270 west (the engine's yaw).

The route a level's bot follows is written into the scene as the level's
child "Route": its children, in order, are the waypoints. A waypoint named
"P07 slow 20" asks for at most 20 km/h around it; the last waypoint is the
middle of the parking bay.
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cutscenes  # noqa: E402
import extras  # noqa: E402
import settings_ui  # noqa: E402
import style  # noqa: E402
import townkit  # noqa: E402
import vehicles  # noqa: E402
from scene import (CHECK, Obj, SCENES, check_result, comp, compact_dumps, rect, scene_doc, ui_button,  # noqa: E402
                   ui_image, ui_text, write_text)

# ---- the town -------------------------------------------------------------------

GRID = (-200, 0, 200)   # the avenues (z) and the streets (x) of the town grid
ROAD_WIDTH = 16.0
HALF = ROAD_WIDTH / 2
GATE_OFFSET = 250       # the compounds' gates stand this far out on the stub roads
FILLET = 15.0           # radius of the bot's path through a corner
CHECK_BEFORE_GATE = 16  # a gate check sits this far before its gate

# The five compounds: the gate's position and the heading that leads into the yard.
COMPOUNDS = {
    "CityJail":       {"gate": "level1gate", "at": (0, GATE_OFFSET), "heading": 0,
                       "states": ["GateOpenAnimation", "GateCloseAnimation"], "label": "City Jail"},
    "EastPrison":     {"gate": "level2gate", "at": (GATE_OFFSET, 0), "heading": 90,
                       "states": ["Prison2GateOpen"], "label": "East Prison"},
    "WestPrison":     {"gate": "level3gate", "at": (-GATE_OFFSET, 0), "heading": 270,
                       "states": ["Level3GateOpen"], "label": "West Prison"},
    "SouthPrison":    {"gate": "level4gate", "at": (0, -GATE_OFFSET), "heading": 180,
                       "states": ["Level4GateOpen"], "label": "South Prison"},
    "HarbourPrison":  {"gate": "level6gate", "at": (200, GATE_OFFSET), "heading": 0,
                       "states": ["Level6GateOpen"], "label": "Harbour Prison"},
}
YARD_HALF_WIDTH = 70
YARD_DEPTH = 110
BAY_DEPTH = 55          # the parking bay's middle, metres inside the gate
GATE_SECONDS = 2.5

# ---- the levels -------------------------------------------------------------------
#
# start:   (x, z, heading) of "LevelStartPos"
# route:   the corners of the route, from the start to the middle of the parking bay
# weather: "day", "night" or "rain"
# starts_in: the compound the level starts inside, whose gate opens as the vehicle starts (absent: none)
# gate:    the compound whose gate the keypad opens (None: no gate check on this level)
# bay:     "yard" (the bay inside the gate's compound) or (x, z, heading) for a bay elsewhere
# police:  (kind, metres along the route from the start, metres to the right of the road's middle),
#          at least 25 m from a corner; kinds: "car" (a parked police car), "barrier", "officer";
#          negative offsets are on the left. Every gate check also gets two officers and two
#          barriers beside it, and every yard an officer beside the bay (GUARDS below).
# traffic: loops of plain traffic, (axis, line, from, to, cars): "ew" runs along z = line, "ns" along x = line
# time:    the time limit in whole seconds: the autopilot's slowest time over the five vehicles
#          plus about a third (it logs its time when it wins)
LEVELS = [
    {   # 0
        "start": (-200, 100, 0),
        "route": [(-200, 100), (-200, 200), (0, 200), (0, GATE_OFFSET + BAY_DEPTH)],
        "weather": "day", "gate": "CityJail", "bay": "yard",
        "police": [("car", 50, 10.5), ("car", 190, -10.5), ("car", 250, 6.5)],
        "traffic": [],
        "time": 72,
        "text": "Take the prisoners from the west station to the City Jail. Stop at the gate check and "
                "enter the code shown to open the gate, then park in the yard.",
    },
    {   # 1
        "start": (0, GATE_OFFSET + BAY_DEPTH, 180),
        "route": [(0, GATE_OFFSET + BAY_DEPTH), (0, 0), (GATE_OFFSET + BAY_DEPTH, 0)],
        "weather": "rain", "starts_in": "CityJail", "gate": "EastPrison", "bay": "yard",
        "police": [("officer", 40, 7.0), ("car", 140, 10.5), ("car", 230, -6.5), ("car", 380, 10.5),
                   ("car", 450, -10.5)],
        "traffic": [],
        "time": 91,
        "text": "Storm over the city. Drive the transfer out of the City Jail and across town to the East "
                "Prison. Stop at the gate check, enter the code and park inside.",
    },
    {   # 2
        "start": (200, -120, 0),
        "route": [(200, -120), (200, 0), (-GATE_OFFSET - BAY_DEPTH, 0)],
        "weather": "night", "gate": "WestPrison", "bay": "yard",
        "police": [("car", 60, 10.5), ("car", 190, -10.5), ("car", 260, 6.5), ("car", 420, 10.5)],
        "traffic": [("ew", 200, -170, 170, 2), ("ew", -200, -170, 170, 2), ("ns", -200, -170, -35, 1)],
        "time": 93,
        "text": "Night shift. Escort the prisoners from the east depot along the main avenue to the West "
                "Prison. Watch the traffic, stop at the gate check and enter the code.",
    },
    {   # 3
        "start": (-200, 120, 180),
        "route": [(-200, 120), (-200, -200), (0, -200), (0, -GATE_OFFSET - BAY_DEPTH)],
        "weather": "day", "gate": "SouthPrison", "bay": "yard",
        "police": [("car", 60, 10.5), ("car", 150, -6.5), ("car", 270, 10.5), ("car", 420, -10.5)],
        "traffic": [("ew", 0, -170, 170, 2), ("ns", 200, -170, 170, 2)],
        "time": 93,
        "text": "Busy morning traffic. Bring the new inmates down the west road to the South Prison. Stop "
                "at the gate check and type the code to get in.",
    },
    {   # 4
        "start": (-120, -200, 90),
        "route": [(-120, -200), (200, -200), (200, 0), (GATE_OFFSET + BAY_DEPTH, 0)],
        "weather": "rain", "gate": "EastPrison", "bay": "yard",
        "police": [("car", 60, 10.5), ("car", 160, -6.5), ("car", 250, 10.5), ("car", 420, -10.5)],
        "traffic": [],
        "time": 93,
        "text": "Heavy rain. Take the convoy along the south avenue and up to the East Prison. The roads "
                "are wet: stop at the gate check, enter the code, park in the yard.",
    },
    {   # 5
        "start": (-200, 60, 0),
        "route": [(-200, 60), (-200, 200), (200, 200), (200, GATE_OFFSET + BAY_DEPTH)],
        "weather": "night", "gate": "HarbourPrison", "bay": "yard",
        "police": [("car", 70, 10.5), ("car", 200, -10.5), ("car", 290, 6.5), ("car", 440, 10.5)],
        "traffic": [],
        "time": 95,
        "text": "A night run to the Harbour Prison. Follow the north avenue to the end, stop at the gate "
                "check and enter the code to open the gate.",
    },
    {   # 6
        "start": (200, 120, 180),
        "route": [(200, 120), (200, -200), (0, -200), (0, -GATE_OFFSET - BAY_DEPTH)],
        "weather": "day", "gate": "SouthPrison", "bay": "yard",
        "police": [("car", 60, 10.5), ("car", 180, -6.5), ("car", 280, -10.5), ("car", 420, 10.5)],
        "traffic": [],
        "time": 93,
        "text": "Drive the prisoners from the harbour road down the east side of town to the South Prison. "
                "Stop at the gate check, enter the code and park.",
    },
    {   # 7
        "start": (0, 40, 180),
        "route": [(0, 40), (0, -GATE_OFFSET - BAY_DEPTH)],
        "weather": "rain", "gate": "SouthPrison", "bay": "yard",
        "police": [("car", 60, 10.5), ("car", 150, -10.5), ("car", 200, 6.5)],
        "traffic": [],
        "time": 62,
        "text": "Rain again. A short run straight down the middle road from the town hall to the South "
                "Prison: stop at the gate check, enter the code, park in the yard.",
    },
    {   # 8
        "start": (0, GATE_OFFSET + BAY_DEPTH, 180),
        "route": [(0, GATE_OFFSET + BAY_DEPTH), (0, 0), (-110, 0)],
        "weather": "night", "starts_in": "CityJail", "gate": None, "bay": (-110, 0, 270),
        "police": [("officer", 40, -7.0), ("car", 140, 10.5), ("car", 230, -6.5), ("car", 350, 10.5), ("officer", 400, -10.0),
                   ("officer", 412, -10.0)],
        "traffic": [],
        "time": 54,
        "text": "Court day. Drive the prisoners out of the City Jail to the courthouse and park in the "
                "marked bay in front of it.",
    },
    {   # 9
        "start": (0, -120, 0),
        "route": [(0, -120), (0, 200), (200, 200), (200, GATE_OFFSET + BAY_DEPTH)],
        "weather": "day", "gate": "HarbourPrison", "bay": "yard",
        "police": [("car", 60, 10.5), ("car", 150, -6.5), ("car", 260, -10.5), ("car", 390, 10.5)],
        "traffic": [],
        "time": 93,
        "text": "The last transfer of the week: up the middle of town and along the north avenue to the "
                "Harbour Prison. Stop at the gate check, enter the code, park.",
    },
]

# The codes shown at the gate checks; one is picked at random at each stop.
PASSWORDS = ["4721", "0386", "9154", "2608", "7033", "5819", "1467", "8290"]

# The player's vehicles, by index, with the tuning preset of each. The sizes
# repeat the presets' chassis and wheel layout so that the bodies fit the
# simulated vehicles (src/platform/vehicle/tuning.cpp).
VEHICLES = [
    {"name": "PoliceBus", "preset": "bus", "size": (2.5, 2.4, 11.0), "center": (0, 2.0, -0.8),
     "wheelbase": 5.8, "track": 2.1, "wheel": 0.5, "color": (0.13, 0.2, 0.45)},
    {"name": "BoxTruck", "preset": "boxTruck", "size": (2.2, 2.0, 6.5), "center": (0, 1.7, -0.5),
     "wheelbase": 3.6, "track": 1.8, "wheel": 0.42, "color": (0.92, 0.92, 0.95)},
    {"name": "ArmoredTruck", "preset": "armoredTruck", "size": (2.5, 2.3, 8.0), "center": (0, 2.0, -0.4),
     "wheelbase": 4.6, "track": 2.0, "wheel": 0.55, "color": (0.2, 0.24, 0.2)},
    {"name": "PickupTruck", "preset": "pickupTruck", "size": (2.0, 1.5, 5.4), "center": (0, 1.35, -0.3),
     "wheelbase": 3.2, "track": 1.7, "wheel": 0.4, "color": (0.1, 0.1, 0.12)},
    {"name": "HeavyTruck", "preset": "heavyTruck", "size": (2.55, 2.6, 9.5), "center": (0, 2.2, -0.6),
     "wheelbase": 5.4, "track": 2.1, "wheel": 0.55, "color": (0.35, 0.36, 0.4)},
]

# ---- colours ------------------------------------------------------------------------

MARKING = (0.95, 0.95, 0.9)
BAY_PAINT = (0.98, 0.82, 0.1)
POLICE_BLUE = (0.08, 0.16, 0.5)
POLICE_WHITE = (0.95, 0.95, 0.97)
MARKER_GREEN = (0.2, 0.95, 0.35, 0.7)
SURFACE_TINT = (1, 1, 1)  # textured surfaces show their texture's own colours
PAVEMENT = 3.0            # metres of pavement behind each kerb
BUILDING_COLOURS = [(0.72, 0.66, 0.58), (0.6, 0.62, 0.66), (0.8, 0.76, 0.68), (0.55, 0.42, 0.36),
                    (0.68, 0.7, 0.72), (0.46, 0.5, 0.56)]


# ---- small geometry helpers ----------------------------------------------------------

def heading_vec(h):
    r = math.radians(h)
    return (math.sin(r), math.cos(r))


def right_of(h):
    """The unit vector to the right of a heading."""
    return heading_vec(h + 90)


def heading_of(dx, dz):
    return math.degrees(math.atan2(dx, dz)) % 360


def r4(v):
    return round(float(v), 4)


def mesh(shape, color, **extra):
    return comp("MeshRenderer", shape=shape, color=list(color), **extra)


def box_obj(name, pos, size, color, collider=True, rot=None, tag=None, trigger=False, shape="cube", **look):
    """A cube scaled to `size`, standing on pos (pos is its base centre);
    `look` adds renderer fields (a material, glow)."""
    x, y, z = pos
    comps = [mesh(shape, color, **look)]
    if collider:
        c = comp("BoxCollider")
        if trigger:
            c["isTrigger"] = True
        comps.append(c)
    return Obj(name, pos=(x, y + size[1] / 2, z), rot=rot, scale=size, tag=tag, comps=comps)


def local_to_world(origin, heading, lx, lz):
    """A point given across (lx, to the right) and along (lz) a heading from origin."""
    fx, fz = heading_vec(heading)
    rx, rz = right_of(heading)
    return (origin[0] + rx * lx + fx * lz, origin[1] + rz * lx + fz * lz)


# ---- routes ----------------------------------------------------------------------------

def polyline_length(pts):
    return sum(math.dist(a, b) for a, b in zip(pts, pts[1:]))


def point_along(pts, s):
    """The point s metres along the polyline and the heading there."""
    for a, b in zip(pts, pts[1:]):
        d = math.dist(a, b)
        if s <= d or b == pts[-1]:
            t = min(max(s / d, 0), 1) if d > 0 else 0
            return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t), heading_of(b[0] - a[0], b[1] - a[1])
        s -= d
    raise ValueError("empty route")


def corner_distances(pts):
    out, s = [], 0
    for a, b in zip(pts, pts[1:-1]):
        s += math.dist(a, b)
        out.append(s)
    return out


def rounded_route(pts, radius=FILLET, step=2.5):
    """The route's polyline with each corner replaced by an arc of `radius`."""
    out = [pts[0]]
    for i in range(1, len(pts) - 1):
        a, c, b = pts[i - 1], pts[i], pts[i + 1]
        h_in = heading_of(c[0] - a[0], c[1] - a[1])
        h_out = heading_of(b[0] - c[0], b[1] - c[1])
        turn = (h_out - h_in + 540) % 360 - 180  # + right, - left
        if abs(turn) < 1:
            out.append(c)
            continue
        tangent = radius * math.tan(math.radians(abs(turn)) / 2)
        fi, fo = heading_vec(h_in), heading_vec(h_out)
        start = (c[0] - fi[0] * tangent, c[1] - fi[1] * tangent)
        side = 1 if turn > 0 else -1
        rx, rz = right_of(h_in)
        centre = (start[0] + rx * radius * side, start[1] + rz * radius * side)
        arc = math.radians(abs(turn)) * radius
        n = max(2, int(math.ceil(arc / step)))
        a0 = math.atan2(start[0] - centre[0], start[1] - centre[1])
        for k in range(n + 1):
            ang = a0 + side * math.radians(abs(turn)) * k / n
            out.append((centre[0] + radius * math.sin(ang), centre[1] + radius * math.cos(ang)))
    out.append(pts[-1])
    return out


def gate_check_position(level):
    cp = COMPOUNDS[level["gate"]]
    fx, fz = heading_vec(cp["heading"])
    gx, gz = cp["at"]
    return (gx - fx * CHECK_BEFORE_GATE, gz - fz * CHECK_BEFORE_GATE), cp["heading"]


def route_waypoints(index, level):
    """The bot's waypoints: the rounded route, with the gate approach slowed."""
    pts = rounded_route(level["route"])
    slow = []
    if level["gate"]:
        (cx, cz), h = gate_check_position(level)
        gx, gz = COMPOUNDS[level["gate"]]["at"]
        slow.append(((cx, cz), 30, 20))  # (where, within metres, km/h)
        slow.append(((gx, gz), 12, 22))
    else:
        pass
    bay = pts[-1]
    wps = []
    for k, p in enumerate(pts):
        limit = None
        for where, within, kmh in slow:
            if math.dist(p, where) <= within:
                limit = kmh if limit is None else min(limit, kmh)
        if math.dist(p, bay) <= 25 and k < len(pts) - 1:
            limit = 18 if limit is None else min(limit, 18)
        wps.append((p, limit))
    # A waypoint inside each slow zone, so the bot sees it even on a long straight.
    extra = []
    for where, within, kmh in slow:
        s_best, _ = nearest_along(pts, where)
        for ds in (-within, 0):
            p, _ = point_along(pts, max(0, s_best + ds))
            extra.append((s_best + ds, p, kmh))
    ordered = []
    s = 0
    for k, (p, limit) in enumerate(wps):
        if k > 0:
            s += math.dist(wps[k - 1][0], p)
        ordered.append((s, p, limit))
    for s_e, p, kmh in extra:
        ordered.append((s_e, p, kmh))
    ordered.sort(key=lambda t: t[0])
    dedup = []
    for s_e, p, limit in ordered:
        if dedup and math.dist(dedup[-1][1], p) < 0.5:
            prev = dedup[-1]
            lim = prev[2] if limit is None else (limit if prev[2] is None else min(prev[2], limit))
            dedup[-1] = (prev[0], prev[1], lim)
            continue
        dedup.append((s_e, p, limit))
    return [(p, limit) for _, p, limit in dedup]


def nearest_along(pts, q):
    best, best_s, s = None, 0, 0
    for a, b in zip(pts, pts[1:]):
        d = math.dist(a, b)
        if d == 0:
            continue
        t = ((q[0] - a[0]) * (b[0] - a[0]) + (q[1] - a[1]) * (b[1] - a[1])) / (d * d)
        t = min(max(t, 0), 1)
        p = (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
        dist = math.dist(p, q)
        if best is None or dist < best:
            best, best_s = dist, s + t * d
        s += d
    return best_s, best


# ---- the town ---------------------------------------------------------------------------

def road_edges():
    """The road network: (a, b) segments along the grid lines and the stubs to the gates."""
    edges = []
    for z in GRID:
        for x1, x2 in zip(GRID, GRID[1:]):
            edges.append(((x1, z), (x2, z)))
    for x in GRID:
        for z1, z2 in zip(GRID, GRID[1:]):
            edges.append(((x, z1), (x, z2)))
    stubs = []
    for name, cp in COMPOUNDS.items():
        gx, gz = cp["at"]
        fx, fz = heading_vec(cp["heading"])
        start = (round(gx - fx * (GATE_OFFSET - 200)), round(gz - fz * (GATE_OFFSET - 200)))
        stubs.append((start, (gx, gz)))
    return edges, stubs


def build_roads():
    roads = Obj("Roads")
    edges, stubs = road_edges()
    nodes = {(x, z) for x in GRID for z in GRID}
    n = 0
    for a, b in edges + stubs:
        n += 1
        horizontal = a[1] == b[1]
        length = math.dist(a, b)
        cx, cz = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
        # The asphalt stops at the junctions' edges: under a junction it would
        # lie a millimetre below its surface, and the two fight over the
        # depth buffer in stripes a few dozen metres away.
        ext_a = HALF if a in nodes else 0
        ext_b = HALF if b in nodes else 0
        full = length - ext_a - ext_b
        shift = (ext_a - ext_b) / 2
        # The road's texture runs along the box's local z (its lane lines and
        # dashes repeat every 16 m), so a road along x is turned a quarter.
        if horizontal:
            sign = 1 if b[0] > a[0] else -1
            pos, rot = (cx + sign * shift, 0, cz), (0, 90, 0)
        else:
            sign = 1 if b[1] > a[1] else -1
            pos, rot = (cx, 0, cz + sign * shift), None
        seg = Obj("Road%02d" % n)
        seg.add(box_obj("Asphalt", pos, (ROAD_WIDTH, 0.02, full), SURFACE_TINT, collider=False, rot=rot,
                        material="roadMat", castShadows=False))
        # Kerbs along both edges, from junction edge to junction edge.
        k0 = HALF if a in nodes else 0
        k1 = length - (HALF if b in nodes else 0)
        klen = k1 - k0
        mid = (k0 + k1) / 2 / length
        mx, mz = a[0] + (b[0] - a[0]) * mid, a[1] + (b[1] - a[1]) * mid
        for side, off in (("KerbL", -HALF - 0.2), ("KerbR", HALF + 0.2)):
            if horizontal:
                kp, ks = (mx, 0, mz + off), (klen, 0.18, 0.4)
            else:
                kp, ks = (mx + off, 0, mz), (0.4, 0.18, klen)
            seg.add(box_obj(side, kp, ks, SURFACE_TINT, collider=True, material="kerbMat", castShadows=False))
        # Pavements behind the kerbs: paint on the ground, nothing to drive into.
        for side, off in (("PavementL", -HALF - 0.4 - PAVEMENT / 2), ("PavementR", HALF + 0.4 + PAVEMENT / 2)):
            if horizontal:
                pp, ps = (mx, 0, mz + off), (klen, 0.03, PAVEMENT)
            else:
                pp, ps = (mx + off, 0, mz), (PAVEMENT, 0.03, klen)
            seg.add(box_obj(side, pp, ps, SURFACE_TINT, collider=False, material="pavementMat", castShadows=False))
        roads.add(seg)
    for (x, z) in sorted(nodes):
        roads.add(box_obj("Junction_%d_%d" % (x, z), (x, 0.001, z), (ROAD_WIDTH, 0.02, ROAD_WIDTH), SURFACE_TINT,
                          collider=False, material="junctionMat", castShadows=False))
    return roads


# Ground kept free of town buildings (x0, x1, z0, z1): the courthouse and its square.
RESERVED = [(-150, -70, -75, -15)]


FRONT = 18.0      # metres from a road's middle to the fronts of the buildings along it
ALLEY = (0.0, 2.5)  # the gap between two buildings in a row, metres


def building_rows():
    """The rows of building plots along the town's roads: (x0, z0, x1, z1, heading) for each
    side of each road between its junctions, `heading` the way the fronts look (at the road).
    A row along a street stops short of the corners, where the avenues' rows are."""
    edges, _ = road_edges()
    rows = []
    for a, b in edges:
        if a[1] == b[1]:  # an avenue along x
            z = a[1]
            x0, x1 = sorted((a[0], b[0]))
            rows.append((x0 + FRONT, z - FRONT, x1 - FRONT, z - FRONT, 0))      # south side, looking north
            rows.append((x1 - FRONT, z + FRONT, x0 + FRONT, z + FRONT, 180))    # north side, looking south
        else:
            x = a[0]
            z0, z1 = sorted((a[1], b[1]))
            cut = FRONT + townkit.DEEPEST
            rows.append((x + FRONT, z0 + cut, x + FRONT, z1 - cut, 270))        # east side, looking west
            rows.append((x - FRONT, z1 - cut, x - FRONT, z0 + cut, 90))         # west side, looking east
    return rows


def plot_free(cx, cz, w, d, heading):
    """Whether a building's footprint keeps off the compounds, their stub roads and the reserved ground."""
    hw, hd = (w / 2, d / 2) if heading in (0, 180) else (d / 2, w / 2)
    x0, x1, z0, z1 = cx - hw, cx + hw, cz - hd, cz + hd
    for cp in COMPOUNDS.values():
        cx0, cx1, cz0, cz1 = compound_rect(cp)
        if x0 < cx1 and x1 > cx0 and z0 < cz1 and z1 > cz0:
            return False
    return not any(x0 < r[1] and x1 > r[0] and z0 < r[3] and z1 > r[2] for r in RESERVED)


def build_buildings(rng):
    """Rows of the kit's buildings along every road, shop fronts to the pavement, of mixed
    widths and heights with narrow gaps between them."""
    group = Obj("Buildings")
    kinds = sorted(townkit.KIT)
    n = 0
    for x0, z0, x1, z1, heading in building_rows():
        length = math.hypot(x1 - x0, z1 - z0)
        ux, uz = (x1 - x0) / length, (z1 - z0) / length
        fx, fz = heading_vec(heading)
        s = rng.uniform(0, 2)
        last = None
        while True:
            choices = [k for k in kinds if k != last and s + townkit.KIT[k][0] <= length]
            if not choices:
                break
            kind = rng.choice(choices)
            w, d, _ = townkit.KIT[kind]
            mid = s + w / 2
            cx = x0 + ux * mid - fx * d / 2
            cz = z0 + uz * mid - fz * d / 2
            s += w + rng.uniform(*ALLEY)
            if not plot_free(cx, cz, w, d, heading):
                continue
            n += 1
            last = kind
            group.add(townkit.building("Building%03d" % n, kind, (cx, cz), heading))
    return group


def compound_rect(cp):
    """The compound's ground rectangle (x0, x1, z0, z1), with a margin."""
    corners = [local_to_world(cp["at"], cp["heading"], lx, lz)
               for lx in (-YARD_HALF_WIDTH - 10, YARD_HALF_WIDTH + 10) for lz in (-GATE_OFFSET + 200 - 5, YARD_DEPTH + 10)]
    xs = [c[0] for c in corners]
    zs = [c[1] for c in corners]
    return min(xs), max(xs), min(zs), max(zs)


def outer_block_free(x0, x1, z0, z1):
    for cp in COMPOUNDS.values():
        cx0, cx1, cz0, cz1 = compound_rect(cp)
        if x0 < cx1 and x1 > cx0 and z0 < cz1 and z1 > cz0:
            return False
    # The outer ring has no roads except the stubs, which lie inside compound rectangles.
    return True


def build_trees(rng):
    """Trees on the verges, far enough from the kerbs."""
    group = Obj("Trees")
    n = 0
    for z in GRID:
        for x1, x2 in zip(GRID, GRID[1:]):
            for s in range(int(x1) + 30, int(x2) - 20, 40):
                for side in (-1, 1):
                    n += 1
                    group.add(tree("Tree%03d" % n, (s + rng.uniform(-4, 4), z + side * (HALF + 6.5))))
    for x in GRID:
        for z1, z2 in zip(GRID, GRID[1:]):
            for s in range(int(z1) + 30, int(z2) - 20, 40):
                for side in (-1, 1):
                    n += 1
                    group.add(tree("Tree%03d" % n, (x + side * (HALF + 6.5), s + rng.uniform(-4, 4))))
    return group


TREE_MATERIAL = "gamePlayTerrainTreeMat"


def tree(name, at):
    """A tree on the verge (a broadleaf or a fir, chosen by the tree's number, so it is the same
    each run). Its crown wears the trees' shared material, whose foliage the loading screen picks."""
    number = int("".join(ch for ch in name if ch.isdigit()) or 0)
    return townkit.tree(name, at, number, material=TREE_MATERIAL)


WALL_HEIGHT, WALL_THICKNESS = 5, 1


def wall_piece(name, mesh_name, at, heading, length):
    """A stretch of the compound's wall (its coping and razor wire are part of the mesh) with
    the wall's own box collider, `length` metres along its local x."""
    w = townkit.piece(name, mesh_name, at, heading)
    w.comps.append(townkit.solid_box((length, WALL_HEIGHT, WALL_THICKNESS)))
    return w


def build_compound(name, cp):
    """A walled yard with a swinging double gate on the road side: walls with coping and razor
    wire, a watchtower at each corner, cell blocks either side of the drive and an office."""
    gx, gz = cp["at"]
    root = Obj(name, pos=(gx, 0, gz), rot=(0, cp["heading"], 0))
    root.add(box_obj("Yard", (0, 0, YARD_DEPTH / 2), (YARD_HALF_WIDTH * 2, 0.02, YARD_DEPTH), SURFACE_TINT,
                     collider=False, material="yardConcreteMat", castShadows=False))
    root.add(box_obj("Drive", (0, 0.02, YARD_DEPTH / 2 - 10), (ROAD_WIDTH, 0.02, YARD_DEPTH - 20), SURFACE_TINT,
                     collider=False, material="asphaltMat", castShadows=False))
    walls = root.add(Obj("Walls"))
    side_len = YARD_HALF_WIDTH - HALF - 0.5
    front_x = HALF + 0.5 + side_len / 2
    walls.add(wall_piece("FrontLeft", "town/prison_wall_front", (-front_x, 0), 0, side_len))
    walls.add(wall_piece("FrontRight", "town/prison_wall_front", (front_x, 0), 180, side_len))
    walls.add(wall_piece("Back", "town/prison_wall_back", (0, YARD_DEPTH), 180,
                         YARD_HALF_WIDTH * 2 + WALL_THICKNESS))
    walls.add(wall_piece("Left", "town/prison_wall_side", (-YARD_HALF_WIDTH, YARD_DEPTH / 2), 90, YARD_DEPTH))
    walls.add(wall_piece("Right", "town/prison_wall_side", (YARD_HALF_WIDTH, YARD_DEPTH / 2), 270, YARD_DEPTH))
    for k, (lx, lz) in enumerate([(-YARD_HALF_WIDTH, 0), (YARD_HALF_WIDTH, 0), (-YARD_HALF_WIDTH, YARD_DEPTH),
                                  (YARD_HALF_WIDTH, YARD_DEPTH)]):
        # Each tower's floodlights look out of the yard.
        tower = walls.add(townkit.piece("Tower%d" % (k + 1), "town/prison_tower", (lx, lz), 180 if lz else 0))
        tower.comps.append(townkit.solid_box((4, 12, 4)))
    for post, lx in (("PostL", -HALF - 0.5), ("PostR", HALF + 0.5)):
        p = walls.add(townkit.piece(post, "town/gate_post", (lx, 0)))  # its lamp looks down the road
        p.comps.append(townkit.solid_box((1.2, 6, 1.2)))
    # Cell blocks either side of the drive, clear of the bay, their long sides to it.
    blocks = root.add(Obj("CellBlocks"))
    for k, lx in enumerate((-44, 44)):
        block = blocks.add(townkit.piece("Block%d" % (k + 1), "town/cell_block", (lx, 60), 90 if lx < 0 else 270))
        w, d, h = townkit.CELL_BLOCK
        block.comps.append(townkit.solid_box((w, h, d)))
    office = blocks.add(townkit.piece("Office", "town/prison_office", (0, YARD_DEPTH - 14), 180))
    w, d, h = townkit.PRISON_OFFICE
    office.comps.append(townkit.solid_box((w, h, d)))
    sign = root.add(Obj("Sign", pos=(HALF + 6, 0, -3)))
    sign.add(box_obj("Board", (0, 3, 0), (6, 2, 0.2), (0.15, 0.2, 0.4), collider=False))
    sign.add(box_obj("Pole", (0, 0, 0), (0.2, 3, 0.2), (0.3, 0.3, 0.3)))
    sign.add(extras.spinner_decoration())
    return root


def build_gate(cp):
    """The gate: two leaves hinged at the posts, each a kinematic body that
    blocks the opening until its Animator swings it into the yard."""
    gate = Obj(cp["gate"], pos=(cp["at"][0], 0, cp["at"][1]), rot=(0, cp["heading"], 0))
    leaf_w = HALF
    states = []
    for state in cp["states"]:
        opening = state != "GateCloseAnimation"
        a, b = (0, 90) if opening else (90, 0)
        states.append({"name": state, "duration": GATE_SECONDS, "tracks": [
            {"path": "LeafL", "property": "rotation", "keys": [[0, [0, -a, 0]], [GATE_SECONDS, [0, -b, 0]]]},
            {"path": "LeafR", "property": "rotation", "keys": [[0, [0, a, 0]], [GATE_SECONDS, [0, b, 0]]]},
        ]})
    gate.comps.append(comp("Animator", states=states))
    for name, lx, sign in (("LeafL", -leaf_w, 1), ("LeafR", leaf_w, -1)):
        leaf = gate.add(Obj(name, pos=(lx, 0, 0), comps=[
            comp("Rigidbody", isKinematic=True, useGravity=False, mass=800),
            comp("BoxCollider", center=[sign * leaf_w / 2, 2, 0], size=[leaf_w, 4, 0.3]),
        ]))
        # The leaf's mesh reaches from its hinge to +x: the right leaf is the same turned round.
        leaf.add(townkit.piece("Panel", "town/gate_leaf", (0, 0), 0 if sign > 0 else 180))
    return gate


SOLID_COLLIDERS = ("BoxCollider", "CylinderCollider", "CapsuleCollider", "SphereCollider")


def is_static_solid(o):
    types = [c["type"] for c in o.comps]
    if "Rigidbody" in types:
        return False
    return any(c["type"] in SOLID_COLLIDERS and not c.get("isTrigger") for c in o.comps)


def yaw_rotate(yaw, v):
    r = math.radians(yaw)
    c, s_ = math.cos(r), math.sin(r)
    return (v[0] * c + v[2] * s_, v[1], -v[0] * s_ + v[2] * c)


def gather_solids(parent, into, at=(0, 0, 0), yaw=0.0, prefix=""):
    """Moves every static solid under `parent` into the group `into`, placed
    where it stood. The physics world re-reads each static collider's pose on
    every step, and a pose costs more the deeper its object sits, so the
    town's solid scenery lives one level below a root of its own (as do the
    gates, whose leaves are bodies)."""
    kept = []
    for child in parent.children:
        rot = child.rot or (0, 0, 0)
        pos = child.pos or (0, 0, 0)
        world_pos = tuple(a + b for a, b in zip(at, yaw_rotate(yaw, pos)))
        if is_static_solid(child):
            child.pos = tuple(r4(v) for v in world_pos)
            child.rot = (rot[0], (rot[1] + yaw) % 360, rot[2]) if (yaw or child.rot) else None
            child.name = prefix + child.name
            into.add(child)
            continue
        kept.append(child)
        if child.scale not in (None, (1, 1, 1)) or rot[0] or rot[2]:
            continue  # solids below a scaled or tilted object stay where they are
        gather_solids(child, into, world_pos, yaw + rot[1], prefix + child.name + "_")
    parent.children = kept


# ---- night lights: street lamps and lit windows -------------------------------------------

LAMP_SPACING = 30       # metres between lamps along a road, on alternate sides
LAMP_HEIGHT = 6.5
LAMP_LIGHT = {"type": "point", "intensity": 1.4, "range": 24, "color": [1.0, 0.84, 0.6], "atNight": True}


def street_lamp(name, at, facing):
    """A pole at the kerb with its arm and lantern over the road; `facing` is the unit vector to the road."""
    return townkit.street_lamp(name, at, heading_of(*facing), LAMP_LIGHT)


def build_street_lamps():
    """Lamps along every road, on alternate sides, clear of the junctions."""
    group = Obj("StreetLamps")
    edges, stubs = road_edges()
    nodes = {(x, z) for x in GRID for z in GRID}
    n = 0
    for a, b in edges + stubs:
        length = math.dist(a, b)
        ux, uz = (b[0] - a[0]) / length, (b[1] - a[1]) / length
        rx, rz = uz, -ux  # to the right of a -> b
        start = HALF + 10 if a in nodes else 10
        end = length - (HALF + 10 if b in nodes else 10)
        s, side = start, 1
        while s <= end:
            off = HALF + 1.2
            px, pz = a[0] + ux * s + rx * off * side, a[1] + uz * s + rz * off * side
            n += 1
            group.add(street_lamp("Lamp%03d" % n, (px, pz), (-rx * side, -rz * side)))
            s += LAMP_SPACING
            side = -side
    return group


SIGNAL_CORNER = HALF + 1.6  # metres from the road's middle to a traffic light at a junction's corner
BACK_OF_PAVEMENT = HALF + 0.4 + PAVEMENT - 0.4


def build_furniture(rng):
    """Street furniture: traffic lights at every junction, facing each road that arrives;
    along each road a bus stop, benches with bins and a speed limit sign behind the kerbs;
    railings along the roads out to the prisons; bollards before the courthouse. None of it
    stands in the road, and none of it is solid (like the lamps)."""
    group = Obj("Furniture")
    edges, stubs = road_edges()
    nodes = {(x, z) for x in GRID for z in GRID}
    n = {"signal": 0, "bench": 0, "bin": 0, "stop": 0, "sign": 0, "fence": 0, "bollard": 0}

    def add(kind, mesh_name, at, heading):
        n[kind] += 1
        group.add(townkit.furniture("%s%02d" % (kind.capitalize(), n[kind]), mesh_name, at, heading))

    for a, b in edges + stubs:
        for j, other in ((a, b), (b, a)):
            if j not in nodes:
                continue
            h = heading_of(j[0] - other[0], j[1] - other[1])  # the way the traffic arrives
            p = local_to_world(j, h, SIGNAL_CORNER, -SIGNAL_CORNER)
            n["signal"] += 1
            group.add(townkit.traffic_light("Signal%02d" % n["signal"], p, (h + 180) % 360))
    for a, b in edges:
        length = math.dist(a, b)
        h = heading_of(b[0] - a[0], b[1] - a[1])
        # A speed limit sign after each junction, on the right, facing the arriving traffic;
        # the same for the other way.
        add("sign", "sign_speed", local_to_world(a, h, BACK_OF_PAVEMENT, 25), h + 180)
        add("sign", "sign_speed", local_to_world(b, h + 180, BACK_OF_PAVEMENT, 25), h)
        # The bus stop between two trees, on a side picked at random, its shelter open to the road.
        side = rng.choice((-1, 1))
        stop_at = local_to_world(a, h, side * (HALF + 0.4 + PAVEMENT + 0.9), 90)
        add("stop", "bus_stop", stop_at, h + (270 if side > 0 else 90))
        # A bench with a bin beside it, facing the road.
        for along in (rng.choice((56, 124)),):
            side = rng.choice((-1, 1))
            face = h + (270 if side > 0 else 90)
            add("bench", "bench", local_to_world(a, h, side * BACK_OF_PAVEMENT, along), face)
            add("bin", "bin", local_to_world(a, h, side * BACK_OF_PAVEMENT, along + 1.6), face)
    for a, b in stubs:
        # Railings along the verges of the road out to a prison.
        length = math.dist(a, b)
        h = heading_of(b[0] - a[0], b[1] - a[1])
        for side in (-1, 1):
            s = 12.0
            while s + 10 <= length - 4:
                add("fence", "fence_run", local_to_world(a, h, side * 13.0, s), h + 90)
                s += 20.0
    for k in range(6):
        add("bollard", "bollard", (-133 + k * 4.6 + 5 * (k >= 3), -(HALF + 0.9)), 0)
    return group


PARKED = ["vehicles/parkedSaloon", "vehicles/parkedHatch", "vehicles/parkedEstate"]
PARKED_OFFSET = HALF - 1.4  # a parked car's middle, metres from the road's middle (its side a little off the kerb)


def level_spots():
    """Where the levels put things of their own by the road (police, gate checks, bays, the
    stories at the start): no parked car stands within reach of them."""
    spots = []
    for i, lv in enumerate(LEVELS):
        for o in build_police(i, lv).children:
            spots.append((o.pos[0], o.pos[2], 12))
        spots.append((lv["start"][0], lv["start"][1], 45))
        if lv["gate"]:
            (cx, cz), _ = gate_check_position(lv)
            spots.append((cx, cz, 30))
        at, _ = bay_position(lv)
        spots.append((at[0], at[1], 25))
    return spots


def build_parked_cars(rng, furniture):
    """Cars parked at the kerbs along the roads, clear of the junctions, the bus stops and
    every level's own objects by the road; solid, like the traffic."""
    group = Obj("ParkedCars")
    edges, _ = road_edges()
    keep_clear = level_spots()
    keep_clear += [(o.pos[0], o.pos[2], 10) for o in furniture.children if o.name.startswith("Stop")]
    n = 0
    for a, b in edges:
        length = math.dist(a, b)
        h = heading_of(b[0] - a[0], b[1] - a[1])
        for side in (-1, 1):
            s = 32 + rng.uniform(0, 20)
            while s < length - 32:
                p = local_to_world(a, h, side * PARKED_OFFSET, s)
                if all(math.dist(p, (x, z)) > r for x, z, r in keep_clear):
                    n += 1
                    # On the right of the road's way a car faces that way; on the left, the other.
                    car = townkit.piece("Parked%02d" % n, rng.choice(PARKED), p, h if side > 0 else h + 180)
                    car.comps.append(comp("BoxCollider", center=[0, 0.75, 0], size=[1.9, 1.5, 4.3]))
                    group.add(car)
                s += rng.uniform(30, 70)
    return group


def build_world(rng):
    world = Obj("World")
    ground = world.add(Obj("Ground", comps=[comp("GroundCollider", size=[1000, 1000], thickness=2)]))
    ground.add(Obj("Grass", scale=(100, 1, 100),
                   comps=[mesh("plane", SURFACE_TINT, material="grassMat", castShadows=False)]))
    world.add(build_roads())
    world.add(build_buildings(rng))
    world.add(build_trees(rng))
    world.add(build_street_lamps())
    furniture = world.add(build_furniture(random.Random(20270105)))
    world.add(build_parked_cars(random.Random(20270106), furniture))
    prisons = world.add(Obj("Prisons"))
    for name, cp in COMPOUNDS.items():
        prisons.add(build_compound(name, cp))
    court = world.add(Obj("Courthouse"))
    hall = court.add(townkit.piece("Hall", "town/courthouse", (-110, -45)))
    w, d, h = townkit.COURTHOUSE
    hall.comps.append(townkit.solid_box((w, 16, d)))
    for k in range(6):
        column = court.add(townkit.piece("Column%d" % (k + 1), "town/column", (-130 + k * 8, -25.5)))
        column.comps.append(townkit.solid_box((1.4, 12, 1.4)))
    # The portico the columns carry, and the steps up to it.
    court.add(townkit.piece("Portico", "town/portico", (-110, -25.6)))
    solid = Obj("SolidScenery")
    gather_solids(world, solid)
    gates = Obj("Gates")
    for cp in COMPOUNDS.values():
        gates.add(build_gate(cp))
    return world, solid, gates


# ---- police, traffic, markers --------------------------------------------------------------

def police_car(name, at, heading, tag="Police"):
    car = vehicles.police_car(name)
    car.pos, car.rot, car.tag = (at[0], 0, at[1]), (0, heading, 0), tag
    car.comps.append(comp("BoxCollider", center=[0, 0.8, 0], size=[2.0, 1.6, 4.6]))
    return car


def police_officer(name, at, heading):
    """An officer on duty by the road, in a high-visibility vest: the stories' character, standing
    still (no Animator)."""
    if cutscenes.SKINNED:
        # The skinned cast has an outfit with the vest and its reflective band.
        o = cutscenes.person(name, "officer_vest", animated=False)
    else:
        o = cutscenes.person(name, "officer", animated=False)
    o.pos, o.rot, o.tag = (at[0], 0, at[1]), (0, heading, 0), "Police"
    o.comps.append(comp("CapsuleCollider", center=[0, 0.9, 0], radius=0.35, height=1.8))
    if cutscenes.SKINNED:
        return o
    torso = next(c for c in o.children[0].children if c.name == "Torso")
    torso.add(Obj("Vest", pos=(0, 0.3, 0), scale=(0.44, 0.4, 0.26), comps=[mesh("cube", (0.85, 0.95, 0.1))]))
    torso.add(Obj("VestBand", pos=(0, 0.22, 0), scale=(0.45, 0.05, 0.27), comps=[mesh("cube", (0.85, 0.87, 0.88))]))
    return o


def police_barrier(name, at, heading):
    b = townkit.furniture(name, "police_barrier", at, heading)
    b.tag = "Police"
    b.comps.append(comp("BoxCollider", center=[0, 0.5, 0], size=[2.5, 1.0, 0.5]))
    for k, x in enumerate((-1.8, 1.8)):
        b.add(townkit.furniture("Cone%d" % (k + 1), "cone", (x, 0.2)))
    return b


# The guards every level gets: (kind, metres from the gate check or the bay
# along the route, metres to the right).
GUARDS_AT_CHECK = [("officer", -5, 10.0), ("officer", -5, -10.0), ("barrier", 5, 10.5), ("barrier", 5, -10.5)]
GUARDS_AT_BAY = [("officer", -12, 7.0)]


def build_police(index, level):
    group = Obj("Police")
    pts = level["route"]
    corners = corner_distances(pts)
    total = polyline_length(pts)
    placed = []
    for kind, along, offset in level["police"]:
        if along < 0 or along > total:
            raise SystemExit("level %d: police %s at %s m lies off its %d m route" % (index, kind, along, total))
        for c in corners:
            if abs(along - c) < 25:
                raise SystemExit("level %d: police %s at %s m is within 25 m of a corner at %s m" %
                                 (index, kind, along, c))
        placed.append((kind, along, offset))
    if level["gate"]:
        check_along, _ = nearest_along(pts, gate_check_position(level)[0])
        placed += [(kind, check_along + ds, off) for kind, ds, off in GUARDS_AT_CHECK]
    if level["bay"] == "yard":
        placed += [(kind, total + ds, off) for kind, ds, off in GUARDS_AT_BAY]
    counts = {}
    for kind, along, offset in placed:
        at, h = point_along(pts, along)
        rx, rz = right_of(h)
        pos = (at[0] + rx * offset, at[1] + rz * offset)
        counts[kind] = counts.get(kind, 0) + 1
        name = {"car": "PoliceCar", "officer": "Officer", "barrier": "Barrier"}[kind] + str(counts[kind])
        if kind == "car":
            group.add(police_car(name, pos, h))
        elif kind == "officer":
            group.add(police_officer(name, pos, (h + (270 if offset > 0 else 90)) % 360))
        else:
            group.add(police_barrier(name, pos, h + 90))
    return group


def traffic_car(name, colour, positions, speed):
    car = vehicles.traffic_car(name, colour)
    car.pos = (positions[0][0], 0, positions[0][2])
    car.comps += [
        comp("Rigidbody", isKinematic=True, useGravity=False, mass=1200),
        comp("BoxCollider", center=[0, 0.75, 0], size=[1.9, 1.5, 4.3]),
        comp("WaypointFollower", positions=[[r4(p[0]), 0, r4(p[2])] for p in positions], speed=speed,
             loop=True, startOnAwake=True, faceDirection=True),
    ]
    return car


def build_traffic(index, level, rng):
    group = Obj("Vehicles", active=False)
    lane = 3.5
    n = 0
    colours = [(0.75, 0.1, 0.1), (0.9, 0.75, 0.1), (0.2, 0.5, 0.8), (0.85, 0.85, 0.85), (0.2, 0.6, 0.3)]
    for axis, line, a, b, cars in level["traffic"]:
        if axis == "ew":  # east in the south lane, west in the north lane
            loop = [(a, 0, line - lane), (b, 0, line - lane), (b, 0, line + lane), (a, 0, line + lane)]
        else:  # north in the east lane, south in the west lane
            loop = [(line + lane, 0, a), (line + lane, 0, b), (line - lane, 0, b), (line - lane, 0, a)]
        perimeter = 2 * (abs(b - a) + 2 * lane)
        for c in range(cars):
            # Start each car part of the way round its loop.
            s = perimeter * c / cars
            start, rest = loop_point(loop, s)
            n += 1
            group.add(traffic_car("Car%d" % n, colours[(n - 1) % len(colours)], [start] + rest,
                                  rng.choice([8.0, 9.0, 10.0])))
    return group


def loop_point(loop, s):
    """The point s metres round a closed loop and the loop's corners from there on."""
    pts = loop + [loop[0]]
    for i, (p, q) in enumerate(zip(pts, pts[1:])):
        d = math.dist((p[0], p[2]), (q[0], q[2]))
        if s <= d:
            t = s / d if d else 0
            at = (p[0] + (q[0] - p[0]) * t, 0, p[2] + (q[2] - p[2]) * t)
            rest = [loop[(i + 1 + k) % len(loop)] for k in range(len(loop))]
            return at, rest
        s -= d
    return loop[0], loop[1:] + loop[:1]


TURN_ARROW_BEFORE = (28, 56)  # metres before a corner where arrows on the road show the way


def road_arrow(name, at, heading, turn):
    """An arrow painted flat on the road at `at`, for traffic going along `heading`: a stem, then
    (turn -1 left, 1 right) an elbow and a head pointing the way the road turns; 0 straight on."""
    a = Obj(name, pos=(at[0], 0, at[1]), rot=(0, heading, 0))
    paint = dict(castShadows=False)
    stem = 3.2 if turn else 4.5
    a.add(Obj("Stem", pos=(0, 0.03, stem / 2 - 2.5), scale=(0.45, 0.01, stem), comps=[mesh("cube", MARKING, **paint)]))
    if turn:
        # The elbow runs across from the stem's top; the head points across, to the turn's side.
        a.add(Obj("Elbow", pos=(turn * 0.6, 0.03, stem - 2.5 + 0.0), scale=(1.65, 0.01, 0.45),
                  comps=[mesh("cube", MARKING, **paint)]))
        side = a.add(Obj("Side", pos=(turn * 1.4, 0.03, stem - 2.5), rot=(0, 90 * turn, 0)))
    else:
        side = a.add(Obj("Ahead", pos=(0, 0.03, stem - 2.5)))
    # A cone pressed flat: its tip (+y) turned forward.
    side.add(Obj("Head", pos=(0, 0, 0.55), rot=(90, 0, 0), scale=(1.5, 1.1, 0.01),
                 comps=[mesh("cone", MARKING, **paint)]))
    return a


def turn_arrows(level):
    """Arrows on the road before each corner of the level's route, in the lane the vehicle drives in."""
    arrows = Obj("TurnArrows")
    route = level["route"]
    n = 0
    for i in range(1, len(route) - 1):
        (ax, az), (cx, cz), (bx, bz) = route[i - 1], route[i], route[i + 1]
        h_in, h_out = heading_of(cx - ax, cz - az), heading_of(bx - cx, bz - cz)
        turn = ((h_out - h_in + 180) % 360) - 180
        if abs(turn) < 30:
            continue
        fx, fz = heading_vec(h_in)
        rx, rz = right_of(h_in)
        for before in TURN_ARROW_BEFORE:
            if math.dist((ax, az), (cx, cz)) < before + 12:
                continue
            n += 1
            at = (r4(cx - fx * before + rx * HALF / 2), r4(cz - fz * before + rz * HALF / 2))
            arrows.add(road_arrow("Arrow%d" % n, at, h_in, 1 if turn > 0 else -1))
    return arrows


def checkpoint_marker(name, at):
    m = Obj(name, pos=(at[0], 0, at[1]))
    m.add(Obj("Ring", pos=(0, 7.5, 0), scale=(5, 0.2, 5), comps=[mesh("cylinder", MARKER_GREEN)]))
    m.add(Obj("Arrow", pos=(0, 5.8, 0), rot=(180, 0, 0), scale=(1.6, 1.6, 1.6), comps=[mesh("cone", MARKER_GREEN)]))
    return m


def parking_bay(at, heading):
    bay = Obj("ParkingBay", pos=(at[0], 0, at[1]), rot=(0, heading, 0), tag="Parking",
              comps=[comp("BoxCollider", isTrigger=True, center=[0, 1.5, 0], size=[6, 3, 14])])
    w, l, t = 5.0, 13.0, 0.25
    paint = bay.add(Obj("Paint"))
    paint.add(Obj("Left", pos=(-w / 2, 0.03, 0), scale=(t, 0.01, l), comps=[mesh("cube", BAY_PAINT)]))
    paint.add(Obj("Right", pos=(w / 2, 0.03, 0), scale=(t, 0.01, l), comps=[mesh("cube", BAY_PAINT)]))
    paint.add(Obj("Front", pos=(0, 0.03, l / 2), scale=(w + t, 0.01, t), comps=[mesh("cube", BAY_PAINT)]))
    paint.add(Obj("Back", pos=(0, 0.03, -l / 2), scale=(w + t, 0.01, t), comps=[mesh("cube", BAY_PAINT)]))
    paint.add(Obj("Letter", pos=(0, 0.03, 0), scale=(1.6, 0.01, 2.4), comps=[mesh("cube", (0.95, 0.95, 0.95))]))
    # The parking sign at the bay's far corner, its face toward the arriving vehicle.
    bay.add(townkit.furniture("Sign", "sign_parking", (w / 2 + 1.2, l / 2 + 0.5), 180))
    return bay


def gate_check(level):
    (cx, cz), h = gate_check_position(level)
    check = Obj("GateCheck", pos=(cx, 0, cz), rot=(0, h, 0), tag="BusCheck",
                comps=[comp("BoxCollider", isTrigger=True, center=[0, 2, 0], size=[ROAD_WIDTH, 4, 4])])
    check.add(Obj("StopLine", pos=(0, 0.03, 2.2), scale=(ROAD_WIDTH - 1, 0.01, 0.6), comps=[mesh("cube", MARKING)]))
    # The booth beside the road, its windows to the lane.
    check.add(townkit.piece("Booth", "town/gate_booth", (HALF + 3.5, 0), 270))
    check.add(boom_barrier())
    return check


BOOM_LENGTH = 7.0


def boom_barrier():
    """The checkpoint's barrier: a red and white arm on its post at the kerb,
    standing raised (the gate does the stopping); seen only, no collider."""
    post_x = HALF + 0.9
    boom = Obj("Boom", pos=(post_x, 0, -1.2))
    boom.add(townkit.piece("Post", "town/barrier_post", (0, 0)))
    # Hinged at the post's top, the arm (its mesh reaches to -x from the hinge) points up and a
    # little out over the road.
    hinge = boom.add(Obj("Hinge", pos=(0, 1.1, 0), rot=(0, 0, -80)))
    hinge.add(Obj("Arm", comps=[townkit.mesh("town/barrier_arm", castShadows=False)]))
    return boom


def bay_position(level):
    if level["bay"] == "yard":
        cp = COMPOUNDS[level["gate"]]
        at = local_to_world(cp["at"], cp["heading"], 0, BAY_DEPTH)
        return at, cp["heading"]
    x, z, h = level["bay"]
    return (x, z), h


def build_level(index, level, rng, markers):
    root = Obj("Level%d" % (index + 1), active=False)
    sx, sz, sh = level["start"]
    # The level's story, staged at its start position and facing the way the vehicle will.
    story = root.add(cutscenes.build_cutscene(index, cutscenes.CutsceneContext(
        path="/Levels/Level%d/CutScene" % (index + 1), origin=(sx, sz), heading=sh)))
    if level["weather"] == "rain":
        # The story of a rain level plays in the rain; the mission's own rain
        # starts once the vehicle is on the road.
        story.add(Obj("StoryRain", comps=[comp("Rainfall", intensity=0.8)]))
    root.add(Obj("LevelStartPos", pos=(sx, 0.05, sz), rot=(0, sh, 0)))
    # Checkpoint markers at the route's corners and over the bay.
    cps = root.add(Obj("CheckPoint", active=False))
    marks = list(level["route"][1:-1])
    if level["gate"]:
        marks.append(gate_check_position(level)[0])
    marks.append(level["route"][-1])
    for k, at in enumerate(marks):
        cps.add(checkpoint_marker("Marker%d" % (k + 1), at))
        markers.append("/Levels/Level%d/CheckPoint/Marker%d" % (index + 1, k + 1))
    # The bot's route.
    route = root.add(Obj("Route"))
    for k, (p, limit) in enumerate(route_waypoints(index, level)):
        name = "P%02d" % k + ("" if limit is None else " slow %d" % limit)
        route.add(Obj(name, pos=(p[0], 0, p[1])))
    root.add(turn_arrows(level))
    if level["traffic"]:
        root.add(build_traffic(index, level, rng))
    if level["gate"]:
        root.add(gate_check(level))
    at, h = bay_position(level)
    if math.dist(at, level["route"][-1]) > 0.01:
        raise SystemExit("level %d: the route must end in the middle of the bay %s, not %s" %
                         (index, at, level["route"][-1]))
    root.add(parking_bay(at, h))
    root.add(build_police(index, level))
    root.comps.append(level_info(level))
    return root


def level_info(level):
    """The level's facts for the mission controller: weather, gates, traffic."""
    def gate_of(compound):
        cp = COMPOUNDS[compound]
        return "/Gates/" + cp["gate"], cp["states"][0]
    # Stars by the seconds left at a win: two from a quarter of the limit, three from two fifths
    # (the bot, a careful driver, keeps about a quarter); a level may set its own ("stars").
    two, three = level.get("stars", (round(level["time"] * 0.25), round(level["time"] * 0.4)))
    facts = {"weather": level["weather"], "traffic": bool(level["traffic"]), "starTimeLeft": [two, three]}
    if level["gate"]:
        facts["gate"], facts["gateOpenState"] = gate_of(level["gate"])
    if level.get("starts_in"):
        facts["openAtStart"], facts["openAtStartState"] = gate_of(level["starts_in"])
    return comp("LevelInfo", **facts)


# ---- vehicles ------------------------------------------------------------------------

def player_vehicle(index, spec):
    path = "/Vehicles/" + spec["name"]
    kind = spec["preset"]
    sx, sy, sz = spec["size"]
    cx, cy, cz = spec["center"]
    v = Obj(spec["name"], tag="PoliceBus", active=False, pos=(-320 - 12 * index, 0.05, -320), comps=[
        comp("Rigidbody", mass=1000),
        comp("CarController", preset=spec["preset"], engineSound=path, wheelFL=path + "/WheelFL",
             wheelFR=path + "/WheelFR", wheelRL=path + "/WheelRL", wheelRR=path + "/WheelRR"),
        comp("AudioSource", enabled=False, clip="engine", loop=True, playOnAwake=True, volume=0.6, category="engine"),
        comp("GamePlay", ParkingImage="/Canvas/PlayPanel/ParkingGauge/Fill", rain=path + "/Rain",
             HeadLights=path + "/HeadLights"),
        comp("BrakeLights", lights=path + "/Body/BrakeLights"),
        comp("TyreSound", source=path + "/TyreSound"),
        comp("ImpactFeedback"),
    ])
    v.add(Obj("TyreSound", comps=[comp("AudioSource", clip="tyres", loop=True, playOnAwake=False, volume=0.5, category="engine")]))
    # The same body and wheels as in the garages (tools/scenegen/vehicles.py).
    v.add(vehicles.body(kind))
    v.add(*vehicles.wheels(kind))
    lights = v.add(Obj("HeadLights", active=False))
    lx, ly, lz, lens = vehicles.head_lamps(kind)
    for name, x in (("Left", -lx), ("Right", lx)):
        lights.add(Obj(name, pos=(x, ly, lz + 0.05), rot=(8, 0, 0), comps=[
            comp("Light", type="spot", intensity=6, range=60, spotAngle=60, color=[1, 0.96, 0.85])]))
    lights.add(*vehicles.head_lamp_glow(lx, ly, lz, lens))
    v.add(rain_effect())
    # Points at the gate check, then at the parking bay (the mission controller aims it): an arrow
    # on the road ahead, where the driving camera first sees the ground over the roof.
    # (In a group of its own: the radar sizes a vehicle by the parts right under it.)
    v.add(Obj("Guide")).add(extras.compass_arrow(None, height=0.1, ahead=guide_ahead(spec), flat=True))
    return v


GUIDE_CAMERA = (14, 6)  # the driving camera's distance behind and height above the vehicle


def guide_ahead(spec):
    """Metres ahead of the vehicle's origin where the ground guide lies: a little beyond the point
    where the camera's line of sight over the front of the roof meets the road."""
    sx, sy, sz = spec["size"]
    cx, cy, cz = spec["center"]
    front, roof = cz + sz / 2, cy + sy / 2
    back, up = GUIDE_CAMERA
    return round(front + roof * (front + back) / (up - roof) + 12, 1)


def rain_effect():
    """Streaks of rain falling round the vehicle: one Animator loops them down."""
    rain = Obj("Rain", active=False, comps=[comp("Rainfall", intensity=1)])
    drops = rain.add(Obj("Drops", comps=[]))
    rng = random.Random(7)
    for k in range(36):
        x = rng.uniform(-14, 14)
        z = rng.uniform(-14, 18)
        y = rng.uniform(0, 10)
        drops.add(Obj("Drop%02d" % (k + 1), pos=(x, y, z), rot=(0, 0, 8), scale=(0.04, 0.9, 0.04),
                      comps=[mesh("cube", (0.75, 0.8, 0.9, 0.6), castShadows=False)]))
    rain.comps.append(comp("Animator", defaultState="Fall", states=[
        {"name": "Fall", "duration": 0.5, "loop": True, "tracks": [
            {"path": "Drops", "property": "position", "keys": [[0, [0, 6, 0]], [0.5, [0.6, 0, 0]]]}]}]))
    return rain


# ---- interface ------------------------------------------------------------------------------

def stretch(name, color, active=True, scale=None, **image_fields):
    return Obj(name, active=active, scale=scale, comps=[
        comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
        comp("Image", color=list(color), **image_fields)])


def panel(name, title, size=(640, 420), active=False, scale=None, color=style.PANEL):
    p = style.panel(name, color=color, size=size, active=active, scale=scale)
    p.add(ui_text("Title", title, pos=(0, size[1] / 2 - 50), size=(size[0] - 40, 70), font=style.FONT["title"]))
    return p


def button(name, label, method, arg=None, pos=(0, 0), size=(220, 70), color=style.PRIMARY, parent_path="",
           anchor=(0.5, 0.5), font=style.FONT["label"]):
    return style.button(name, label, "/PlayUI", method, arg=arg, pos=pos, size=size, color=color, anchor=anchor,
                        font=font, self_path=parent_path + "/" + name)


def build_canvas(markers):
    canvas = Obj("Canvas", comps=[comp("Canvas", sortingOrder=0),
                                  comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])])
    C = "/Canvas"
    # The driving controls' legacy group (the backend draws the on-screen controls).
    controls = canvas.add(Obj("ControlButtons", comps=[rect(anchor=(0.5, 0), pos=(0, 110), size=(1200, 200))]))
    for name, x in (("Left", -520), ("Right", -380), ("Brake", 380), ("Accelerate", 520)):
        controls.add(ui_image(name, color=(1, 1, 1, 0.35), pos=(x, 0), size=(110, 110)))

    # Radar minimap: a frame, the map disc and the player's arrow, all shown by Drive. About 90 m to
    # the rim, so the next turn shows; the route ahead is drawn on it (set with the level).
    minimap = canvas.add(Obj("MiniMap", comps=[rect(anchor=(0, 1), pos=(140, -150), size=(240, 240)),
                                               comp("MinimapController", range=90, markers=markers,
                                                    rotateWithPlayer=True)]))
    minimap.add(Obj("Frame", comps=[rect(size=(250, 250)), comp("Image", enabled=False, color=[0.05, 0.05, 0.08, 0.9])]))
    minimap.add(Obj("Map", comps=[rect(size=(236, 236)), comp("Image", enabled=False, color=[0.25, 0.4, 0.3, 0.85])]))
    minimap.add(Obj("mapArrow", comps=[rect(size=(22, 22)), comp("Image", enabled=False, color=[1, 0.85, 0.1, 1])]))

    # In-play interface.
    play = canvas.add(Obj("PlayPanel", active=False, comps=[
        comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])]))
    P = C + "/PlayPanel"
    pause = style.icon_button("PauseButton", "ui_icon_pause", "/PlayUI", "onClickPauseButton", anchor=(1, 1),
                              pos=(-70, -60), size=(90, 90), self_path=P + "/PauseButton")
    pause.active = False
    play.add(pause)
    timer = play.add(style.card("Timer", anchor=(0.5, 1), pos=(0, -50), size=(220, 70), active=False))
    timer.add(ui_text("TimeText", "00:00", size=(220, 70), font=style.FONT["title"]))
    light = style.icon_button("LightButton", "ui_icon_lights_off", "/PlayUI", "HeadlightsOnOff", anchor=(1, 1),
                              pos=(-180, -60), size=(90, 90), self_path=P + "/LightButton", caption="Lights")
    play.add(light)
    # Puts a stuck or overturned vehicle back on the road (VehicleRescue on /PlayUI).
    play.add(style.icon_button("ResetButton", "ui_icon_reset", "/PlayUI", "onClickResetButton", anchor=(1, 1),
                               pos=(-290, -60), size=(90, 90), self_path=P + "/ResetButton", caption="Reset"))
    gauge = play.add(ui_image("ParkingGauge", color=style.CARD, anchor=(1, 0), pos=(-290, 300), size=(120, 120),
                              sprite="ui_disc"))
    gauge.add(ui_image("Fill", color=style.BAR_GREEN, size=(112, 112), sprite="ui_ring", fillMethod="radial360",
                       fillAmount=0))
    gauge.add(ui_text("Label", "P", size=(110, 110), font=style.FONT["headline"]))
    # The speedometer in the right-hand column above the pedals, the parking gauge beside it: the middle
    # of the screen, where the camera frames the vehicle, stays free.
    play.add(style.speedometer(["/Vehicles/" + v["name"] for v in VEHICLES], P + "/Speedometer", anchor=(1, 0),
                               pos=(-115, 345), size=170))

    # Objective.
    obj = canvas.add(panel("ObjectivePanel", "Objective", size=(760, 440)))
    obj.add(ui_text("Description", "", pos=(0, 20), size=(680, 220), font=style.FONT["label"], align="middleCenter"))
    obj.add(button("DriveButton", "Drive", "onClickDriveButton", pos=(0, -160), size=(260, 80),
                   color=style.GO, parent_path=C + "/ObjectivePanel", font=style.FONT["title"]))

    # Pause.
    pp = canvas.add(panel("PausePanel", "Paused", size=(640, 500)))
    for k, (name, label, method, color) in enumerate((
            ("ResumeButton", "Resume", "onClickResumeButton", style.GO),
            ("RestartButton", "Restart", "onClickRestartButton", style.PRIMARY),
            ("HomeButton", "Home", "onClickHomeButton", style.NEUTRAL))):
        pp.add(button(name, label, method, pos=(0, 95 - 90 * k), color=color, parent_path=C + "/PausePanel"))
    pp.add(style.button("SettingsButton", "Settings", settings_ui.TARGET, "onClickSettingsButton",
                        pos=(0, 95 - 90 * 3), size=(220, 70), color=style.NEUTRAL,
                        self_path=C + "/PausePanel/SettingsButton"))

    # Level complete.
    lc = canvas.add(panel("LevelCompletedPanel", "Mission Complete", color=style.PANEL_WIN))
    stars = lc.add(Obj("Stars", comps=[rect(pos=(0, 98), size=(240, 64))]))
    for k in range(3):
        stars.add(ui_image("Star%d" % (k + 1), color=(0.3, 0.32, 0.4, 1), pos=(-78 + 78 * k, 0), size=(64, 64),
                           sprite="ui_star"))
    lc.add(ui_text("Reward", "+1 cash", pos=(0, 48), size=(500, 40), font=style.FONT["label"], color=style.GOLD))
    lc.add(ui_text("Time", "", pos=(-125, 6), size=(240, 40), font=style.FONT["label"]))
    lc.add(ui_text("Best", "", pos=(125, 6), size=(240, 40), font=style.FONT["label"]))
    lc.add(ui_text("Record", "", pos=(0, -36), size=(500, 36), font=style.FONT["body"], color=style.GOLD))
    for k, (name, label, method, color) in enumerate((
            ("NextButton", "Next", "onClickNextButton", style.GO),
            ("RestartButton", "Restart", "onClickRestartButton", style.PRIMARY),
            ("HomeButton", "Home", "onClickHomeButton", style.NEUTRAL))):
        lc.add(button(name, label, method, pos=(-200 + 200 * k, -110), size=(180, 70), color=color,
                      parent_path=C + "/LevelCompletedPanel"))

    # Game over.
    go = canvas.add(panel("GameOverPanel", "Mission Failed", color=style.PANEL_LOSS))
    go.add(ui_text("Reason", "", pos=(0, 100), size=(560, 44), font=style.FONT["label"], color=style.GOLD))  # why it failed
    go.add(ui_text("Hint", "Drive carefully and mind the clock.", pos=(0, 50), size=(560, 50),
                   font=style.FONT["body"]))
    for k, (name, label, method, color) in enumerate((
            ("RestartButton", "Restart", "onClickRestartButton", style.PRIMARY),
            ("HomeButton", "Home", "onClickHomeButton", style.NEUTRAL))):
        go.add(button(name, label, method, pos=(-130 + 260 * k, -100), color=color,
                      parent_path=C + "/GameOverPanel"))

    # Keypad: hidden at scale 0 until a gate check opens it. It sits between
    # the clock and the on-screen driving controls (the lower corners, up to
    # 300 units of the screen's 720), wide and low, its digits in two rows,
    # so that none of its buttons lies where a driving control is on any
    # screen shape, under the banner too, and the clock stays in sight.
    kp = canvas.add(style.panel("DialoguePanel", pos=(0, 130), size=(620, 280), active=True, scale=(0, 0, 0)))
    K = C + "/DialoguePanel"
    kp.add(ui_text("Prompt", "Gate check: type this code", pos=(-90, 105), size=(400, 44), font=style.FONT["body"],
                   color=style.MUTED))
    kp.add(ui_text("Code", "", pos=(190, 105), size=(180, 44), font=style.FONT["title"], color=style.GOLD))
    # The entry field: solid and light, the typed digits dark on it; Clear and
    # OK on either side of it.
    entry = kp.add(style.field("EntryBox", pos=(0, 45), size=(300, 54)))
    entry.children = []
    kp.add(ui_text("Entry", "", pos=(0, 45), size=(300, 54), font=style.FONT["title"], color=style.INK))
    kp.add(button("ClearButton", "Clear", "onClickClearButton", pos=(-240, 45), size=(100, 54),
                  color=style.ACCENT, parent_path=K, font=style.FONT["body"]))
    kp.add(button("OkButton", "OK", "onClickOkButton", pos=(240, 45), size=(100, 54), color=style.GO,
                  parent_path=K, font=style.FONT["label"]))
    for k, digit in enumerate([1, 2, 3, 4, 5, 6, 7, 8, 9, 0]):
        col, row = k % 5, k // 5
        kp.add(button("Digit%d" % digit, str(digit), "onClickButton", arg=digit,
                      pos=(-240 + 120 * col, -25 - 70 * row), size=(100, 58), parent_path=K,
                      font=style.FONT["title"]))

    # Settings, over the pause panel (which it hides while open).
    canvas.add(settings_ui.settings_canvas_part(C))

    # The black screen goes on top of everything.
    canvas.add(stretch("BlackScreen", (0, 0, 0, 1)))
    return canvas


# ---- the controller --------------------------------------------------------------------------

def build_play_ui():
    gates = {cp["gate"]: "/Gates/" + cp["gate"] for cp in COMPOUNDS.values()}
    C = "/Canvas"
    return Obj("PlayUI", comps=[comp(
        "PlayUI",
        rccCamera="/DrivingCamera",
        Levels=["/Levels/Level%d" % (i + 1) for i in range(len(LEVELS))],
        Vehicles=["/Vehicles/" + v["name"] for v in VEHICLES],
        dialoguePanel=C + "/DialoguePanel",
        passwords=PASSWORDS,
        mypassword=C + "/DialoguePanel/Code",
        enterPassword=C + "/DialoguePanel/Entry",
        MiniMap=C + "/MiniMap",
        mapArrow=C + "/MiniMap/mapArrow",
        blackScreen=C + "/BlackScreen",
        CheckPointTime=[lv["time"] for lv in LEVELS],
        TimeText=C + "/PlayPanel/Timer/TimeText",
        timer=C + "/PlayPanel/Timer",
        pauseButton=C + "/PlayPanel/PauseButton",
        controlButtons=C + "/ControlButtons",
        playPanel=C + "/PlayPanel",
        LevelCompletedPanel=C + "/LevelCompletedPanel",
        pausePanel=C + "/PausePanel",
        gameOverPanel=C + "/GameOverPanel",
        objectivePanel=C + "/ObjectivePanel",
        levelDescriptions=[lv["text"] for lv in LEVELS],
        descriptionText=C + "/ObjectivePanel/Description",
        DirectionalLight="/DirectionalLight",
        RainAudioSource="/RainAudio",
        LightButton=C + "/PlayPanel/LightButton",
        LightOn="ui_icon_lights_on",
        LightOff="ui_icon_lights_off",
        gameOverReason=C + "/GameOverPanel/Reason",
        **gates,
    ), comp("VehicleRescue", resetButton=C + "/PlayPanel/ResetButton"),
        comp("MissionRecord", timeText=C + "/LevelCompletedPanel/Time", bestText=C + "/LevelCompletedPanel/Best",
             recordText=C + "/LevelCompletedPanel/Record",
             stars=[C + "/LevelCompletedPanel/Stars/Star%d" % (k + 1) for k in range(3)],
             earnedColor=list(style.GOLD), unearnedColor=[0.3, 0.32, 0.4, 1])])


def build_scene():
    rng = random.Random(20261223)
    markers = []
    roots = [
        Obj("DirectionalLight", rot=(50, -30, 0),
            comps=[comp("Light", type="directional", intensity=1.0, color=[1, 0.96, 0.88])]),
        *build_world(rng),
    ]
    levels = Obj("Levels")
    for i, lv in enumerate(LEVELS):
        levels.add(build_level(i, lv, rng, markers))
    roots.append(levels)
    vehicles = Obj("Vehicles")
    for i, spec in enumerate(VEHICLES):
        vehicles.add(player_vehicle(i, spec))
    roots.append(vehicles)
    roots.append(Obj("DrivingCamera", pos=(0, 12, -20), rot=(20, 0, 0), comps=[
        comp("Camera", fieldOfView=60, near=0.3, far=1500, clearColor=[0.52, 0.7, 0.9, 1], depth=0),
        comp("FollowCamera", distance=GUIDE_CAMERA[0], height=GUIDE_CAMERA[1], lookAtHeight=2, smoothing=4)]))
    roots.append(build_canvas(markers))
    roots.append(Obj("RainAudio", comps=[comp("AudioSource", enabled=False, clip="rain", loop=True, playOnAwake=True, category="effects",
                                              volume=0.7)]))
    roots.append(Obj("SoundManager", comps=[
        comp("AudioSource", playOnAwake=False, category="effects"),
        comp("SoundManager", buttonClick="click", failure="failure", success="success", popupSound="popup",
             GateOpenSound="gate")]))
    roots.append(Obj("AdsSDKManager", comps=[comp("AdsSDKManager", TestAdmobAds=False, ChildDirectedTreatment=True)]))
    roots.append(build_play_ui())
    roots.append(settings_ui.graphics_toggle("/Canvas"))
    roots.append(settings_ui.settings_controller("/Canvas", hide_while_open=["/Canvas/PausePanel"],
                                                 scene_after_reset="MainMenu"))
    return roots, None


# The mission's sky: clouds over the gradient (the weather sets its exposure).
SKY = {"textures": {"_MainTex": "skyClouds"}}


def scene_text(roots, resources):
    doc = scene_doc("GamePlay", roots, resources=resources)
    doc = {"scene": doc.pop("scene"), "sky": SKY, **doc}
    return compact_dumps(doc)


def main():
    roots, resources = build_scene()
    path = write_text(os.path.join(SCENES, "GamePlay.json"), scene_text(roots, resources))
    if not CHECK:
        print("wrote", os.path.relpath(path))
    return check_result("tools/scenegen/gameplay.py")


if __name__ == "__main__":
    sys.exit(main())
