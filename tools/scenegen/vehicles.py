"""The game's vehicles as object trees of primitive shapes, written once and
used by every scene that shows them: the mission (the player's vehicles, the
parked police cars, the traffic), the garages (TruckSelection, Showroom) and
the stories.

    import vehicles
    body = vehicles.body("bus")            # the "Body" group of the prison bus
    wheels = vehicles.wheels("bus")        # WheelFL, WheelFR, WheelRL, WheelRR
    car = vehicles.police_car("PoliceCar3")

Vehicle frame: metres, x to the right, y up, z forward; the origin on the
ground between the axles (the car controller's frame). The five player
vehicles follow the driving presets' chassis and wheel layout (LAYOUTS, the
same numbers as src/platform/vehicle/tuning.cpp), so a body fits its collider
and its wheels stand where the simulated ones turn.

Each vehicle is drawn by the meshes that tools/art/vehicles.py models
(assets/resources/meshes/vehicles/<kind>.glb): a renderer per addressable node
("vehicles/bus:Body", "vehicles/bus:WheelFL", ...), placed where the node's
origin is (the vehicle's origin for the body and lamps, the hub for a wheel).
The objects the game's components use keep their names and places: the
wheels (WheelFL .. WheelRR) that the car controller turns, the tail lamps
(Body/TailLampL, TailLampR), the brake lamps in a group "Body/BrakeLights"
that the BrakeLights component lights while the vehicle brakes, the roof
beacons (LightBarRed, LightBarBlue), the head lamps' glow and the bus's door.
With MESHES off, the same trees are built from primitive shapes instead.
"""

import math

from scene import Obj, comp

# Draw the vehicles with the meshes of tools/art/vehicles.py (False: primitive shapes).
MESHES = True

# ---- materials and colours -----------------------------------------------------------

# Glows (a renderer's `glow`, added to its lit colour) of the lamps and beacons, and the glossy
# glass material (assets/resources/materials/vehicleGlass.json).
HEAD_LAMP = [0.95, 0.92, 0.78, 1]
TAIL_LAMP = [0.62, 0.05, 0.03, 1]
BRAKE_LAMP = [1.0, 0.16, 0.1, 1]
BEACON_RED = [0.8, 0.06, 0.04, 1]
BEACON_BLUE = [0.08, 0.22, 0.9, 1]
GLASS_MAT = "vehicleGlass"

WHITE = (0.93, 0.94, 0.96)
POLICE_BLUE = (0.08, 0.18, 0.52)
STRIPE_YELLOW = (0.98, 0.78, 0.1)
GLASS = (0.1, 0.14, 0.2)
DARK = (0.07, 0.07, 0.08)
TRIM = (0.22, 0.23, 0.25)
STEEL = (0.58, 0.6, 0.63)
CHROME = (0.78, 0.8, 0.82)
LENS = (0.82, 0.82, 0.78)
TAIL_RED = (0.55, 0.05, 0.04)
TYRE = (0.06, 0.06, 0.065)
RIM = (0.7, 0.72, 0.75)
HUB = (0.28, 0.29, 0.31)


def r4(v):
    return round(float(v), 4)


def part(name, centre, size, color, shape="cube", rot=None, material=None, shadows=True, active=True, glow=None):
    """One primitive of `size` (metres) at `centre`; `glow` makes it a lamp."""
    fields = {"shape": shape, "color": [r4(c) for c in color]}
    if material:
        fields["material"] = material
    if glow:
        fields["glow"] = list(glow)
    if not shadows:
        fields["castShadows"] = False
    return Obj(name, pos=tuple(r4(v) for v in centre), rot=rot, scale=tuple(r4(v) for v in size), active=active,
               comps=[comp("MeshRenderer", **fields)])


def span(name, x, y, z, color, **kw):
    """A box between the corners given per axis as (low, high); a single number for x is a
    half-width (the box symmetric about the middle)."""
    if not isinstance(x, tuple):
        x = (-x, x)
    return part(name, ((x[0] + x[1]) / 2, (y[0] + y[1]) / 2, (z[0] + z[1]) / 2),
                (x[1] - x[0], y[1] - y[0], z[1] - z[0]), color, **kw)


def gaps(z0, z1, axles, radius, clearance=0.1):
    """The stretches of [z0, z1] that are not over a wheel: where the body's skirts go."""
    cuts = sorted((a - radius - clearance, a + radius + clearance) for a in axles)
    out, at = [], z0
    for a, b in cuts:
        if a > at:
            out.append((at, min(a, z1)))
        at = max(at, b)
    if at < z1:
        out.append((at, z1))
    return [(a, b) for a, b in out if b - a > 0.05]


def pitch_between(front, back):
    """Euler x (degrees) that lays a box's z axis from `back` (y, z) to `front` (y, z)."""
    dy, dz = front[0] - back[0], front[1] - back[1]
    return r4(math.degrees(math.atan2(-dy, dz)))


def renderer(mesh, color=None, glow=None, shadows=True):
    """A MeshRenderer drawing the mesh resource `mesh` ("vehicles/bus:Body")."""
    fields = {"mesh": mesh}
    if color:
        fields["color"] = [r4(c) for c in color]
    if glow:
        fields["glow"] = list(glow)
    if not shadows:
        fields["castShadows"] = False
    return comp("MeshRenderer", **fields)


def mesh_part(name, mesh, pos=None, active=True, **kw):
    """An object drawing `mesh` at `pos` (default: its parent's origin, where the vehicle
    files put the origin of every node but the wheels and the door leaf)."""
    return Obj(name, pos=tuple(r4(v) for v in pos) if pos else None, active=active, comps=[renderer(mesh, **kw)])


# ---- wheels ----------------------------------------------------------------------------------

def wheel(name, pos, radius, width, spin=None, mesh=None, scale=None):
    """A wheel: an unrotated pivot (what the car controller turns and steers) drawing the wheel
    `mesh` (its origin at the hub), or with primitives a tyre, a rim and a hub bar across the
    rim that shows it turning. `spin` (degrees per second) turns it on its own, for the
    stories' cars."""
    w = Obj(name, pos=tuple(r4(v) for v in pos))
    if spin:
        w.comps.append(comp("ContinuousRotation", degreesPerSecond=[spin, 0, 0]))
    if MESHES and mesh:
        w.comps.append(renderer(mesh))
        if scale:
            w.scale = (r4(scale),) * 3
        return w
    side = 1 if pos[0] >= 0 else -1
    w.add(part("Tyre", (0, 0, 0), (2 * radius, width / 2, 2 * radius), TYRE, shape="cylinder", rot=(0, 0, 90)))
    w.add(part("Rim", (side * 0.01, 0, 0), (1.25 * radius, width / 2 + 0.01, 1.25 * radius), RIM, shape="cylinder",
               rot=(0, 0, 90), shadows=False))
    w.add(part("Hub", (side * (width / 2 + 0.015), 0, 0), (0.03, 1.1 * radius, 0.22 * radius), HUB, shadows=False))
    return w


WHEEL_NAMES = ("WheelFL", "WheelFR", "WheelRL", "WheelRR")


def wheels(kind, spin=None):
    """The four wheels of a player vehicle, where its controller's wheels stand at rest."""
    lay = LAYOUTS[kind]
    hx, hz, r = lay["track"] / 2, lay["wheelbase"] / 2, lay["wheel"]
    at = [(-hx, hz), (hx, hz), (-hx, -hz), (hx, -hz)]
    return [wheel(n, (x, r, z), r, lay["tyre"], spin, mesh="vehicles/%s:%s" % (kind, n))
            for n, (x, z) in zip(WHEEL_NAMES, at)]


# ---- lamps and beacons -------------------------------------------------------------------------

def lamp_pair(prefix, x, y, z, size, color, material=None, facing=1, glow=None):
    """Two lamps at +-x on a face at z (facing +1 front, -1 back)."""
    d = size[2] / 2 * facing
    return [part(prefix + "L", (-x, y, z + d), size, color, material=material, shadows=False, glow=glow),
            part(prefix + "R", (x, y, z + d), size, color, material=material, shadows=False, glow=glow)]


def rear_lamps(body, x, y, z, size):
    """Tail lamps (always glowing softly) and, over them, the brake lamps, dark until the
    BrakeLights component lights the group."""
    body.add(*lamp_pair("TailLamp", x, y, z, size, TAIL_RED, facing=-1, glow=TAIL_LAMP))
    brake = body.add(Obj("BrakeLights", active=False))
    big = (size[0] * 1.08, size[1] * 1.08, size[2] + 0.02)
    brake.add(*lamp_pair("Lamp", x, y, z, big, (0.9, 0.1, 0.08), facing=-1, glow=BRAKE_LAMP))


def light_bar(body, y, z, width=1.2, name_red="LightBarRed", name_blue="LightBarBlue", lit=True):
    """The roof beacons on a dark base: red on the left, blue on the right."""
    body.add(part("LightBarBase", (0, y + 0.04, z), (width + 0.1, 0.08, 0.34), DARK, shadows=False))
    half = width / 2
    body.add(part(name_red, (-half / 2, y + 0.15, z), (half - 0.04, 0.14, 0.28), (0.9, 0.12, 0.1),
                  glow=BEACON_RED if lit else None, shadows=False))
    body.add(part(name_blue, (half / 2, y + 0.15, z), (half - 0.04, 0.14, 0.28), (0.12, 0.3, 0.95),
                  glow=BEACON_BLUE if lit else None, shadows=False))


def head_lamp_glow(x, y, z, size):
    """The lit lenses of the head lamps (in front of the body's own lenses), for the
    HeadLights group that the light switch turns on: GlowL and GlowR. (x, y) name the
    vehicle: each kind's head lamps stand somewhere of their own (HEAD_LAMPS)."""
    kind = next((k for k, (hx, hy, _) in HEAD_LAMPS.items() if (hx, hy) == (x, y)), None)
    if MESHES and kind:
        return [mesh_part("Glow" + s, "vehicles/%s:HeadLampGlow%s" % (kind, s), shadows=False) for s in "LR"]
    return lamp_pair("Glow", x, y, z + 0.01, size, (1, 0.97, 0.88), glow=HEAD_LAMP)


# ---- the player's vehicles ----------------------------------------------------------------------

# The driving presets' chassis box (size and centre) and wheel layout; `tyre` is the width of
# the visual tyres. `lamps` is where the head lamps sit: (x, y, z, size).
LAYOUTS = {
    "bus": {"size": (2.5, 2.4, 11.0), "center": (0, 2.0, -0.8), "wheelbase": 5.8, "track": 2.1, "wheel": 0.5,
            "tyre": 0.4},
    "boxTruck": {"size": (2.2, 2.0, 6.5), "center": (0, 1.7, -0.5), "wheelbase": 3.6, "track": 1.8,
                 "wheel": 0.42, "tyre": 0.36},
    "armoredTruck": {"size": (2.5, 2.3, 8.0), "center": (0, 2.0, -0.4), "wheelbase": 4.6, "track": 2.0,
                     "wheel": 0.55, "tyre": 0.46},
    "pickupTruck": {"size": (2.0, 1.5, 5.4), "center": (0, 1.35, -0.3), "wheelbase": 3.2, "track": 1.7,
                    "wheel": 0.4, "tyre": 0.34},
    "heavyTruck": {"size": (2.55, 2.6, 9.5), "center": (0, 2.2, -0.6), "wheelbase": 5.4, "track": 2.1,
                   "wheel": 0.55, "tyre": 0.46},
}

# The catalogue order of the garages and the mission's vehicle list.
KINDS = ["bus", "boxTruck", "armoredTruck", "pickupTruck", "heavyTruck"]


def extent(kind):
    """(half width, front z, rear z, axle zs, wheel radius) of a player vehicle."""
    lay = LAYOUTS[kind]
    sx, _, sz = lay["size"]
    cz = lay["center"][2]
    hz = lay["wheelbase"] / 2
    return sx / 2, cz + sz / 2, cz - sz / 2, (hz, -hz), lay["wheel"]


def arch_lips(body, hw, y, axles, radius, color=DARK):
    """A dark lip over each axle's wheels, proud of both sides: the wheel arches."""
    for k, a in enumerate(axles):
        body.add(span("Arch%d" % (k + 1), hw + 0.02, (y, y + 0.12), (a - radius - 0.14, a + radius + 0.14), color))


def mirrors(body, hw, y, z):
    for side, s in (("L", -1), ("R", 1)):
        body.add(part("Mirror" + side, (s * (hw + 0.14), y, z), (0.08, 0.32, 0.14), DARK, shadows=False))


def bus_door(side=1):
    """The prison bus's passenger door, at the front on `side` (+1 right, -1 left): a pivot
    "Door" with its "Panel" (what the stories' door Animator slides open) and, drawn by the
    meshes, the shut leaf of the door on the other side ("OtherPanel")."""
    hw, front, _, _, _ = extent("bus")
    door = Obj("Door", pos=(r4(side * (hw + 0.02)), 0, r4(front - 0.8)))
    if MESHES:
        door.add(mesh_part("Panel", "vehicles/bus:DoorPanel", pos=BUS_DOOR_PANEL))
        other = (r4(-2 * side * (hw + 0.02)), BUS_DOOR_PANEL[1], BUS_DOOR_PANEL[2])
        door.add(mesh_part("OtherPanel", "vehicles/bus:DoorPanel", pos=other))
        return door
    door.add(part("Panel", BUS_DOOR_PANEL, (0.04, 2.2, 0.92), (0.2, 0.26, 0.32), material=GLASS_MAT))
    return door


BUS_DOOR_PANEL = (0, 1.62, 0)  # the door panel's shut position in its pivot


def mesh_body(kind, door_side=0, lit=True):
    """The "Body" group drawn by the meshes of `kind`: the body itself, the tail lamps, the
    brake lamps in "BrakeLights" (dark until the BrakeLights component shows them), the
    beacons and, on the bus, its door on `door_side`."""
    m = "vehicles/%s:" % kind
    b = Obj("Body", comps=[renderer(m + "Body")])
    b.add(*[mesh_part("TailLamp" + s, m + "TailLamp" + s, shadows=False) for s in "LR"])
    brake = b.add(Obj("BrakeLights", active=False))
    brake.add(*[mesh_part("Lamp" + s, m + "BrakeLamp" + s, shadows=False) for s in "LR"])
    b.add(mesh_part("LightBarRed", m + "LightBarRed", glow=BEACON_RED if lit else None, shadows=False),
          mesh_part("LightBarBlue", m + "LightBarBlue", glow=BEACON_BLUE if lit else None, shadows=False))
    if kind == "bus" and door_side:
        b.add(bus_door(door_side))
    return b


def bus_body(door_side=1):
    """White with the blue band and yellow line of the police, barred windows along the
    prisoners' compartment, the driver's cab at the front."""
    if MESHES:
        return mesh_body("bus", door_side)
    hw, front, rear, axles, r = extent("bus")
    b = Obj("Body")
    b.add(span("Shell", hw, (0.95, 3.05), (rear + 0.05, front - 0.05), WHITE))
    for k, (z0, z1) in enumerate(gaps(rear + 0.05, front - 0.05, axles, r)):
        b.add(span("Skirt%d" % (k + 1), hw, (0.5, 0.95), (z0, z1), POLICE_BLUE))
    b.add(span("Underbody", 0.8, (0.42, 1.0), (rear + 0.3, front - 0.3), DARK, shadows=False))
    arch_lips(b, hw, 0.93, axles, r)
    b.add(span("Roof", hw - 0.05, (3.05, 3.2), (rear + 0.15, front - 0.35), (0.8, 0.81, 0.83)))
    b.add(span("Band", hw + 0.02, (1.45, 1.75), (rear + 0.03, front - 0.03), POLICE_BLUE))
    b.add(span("Line", hw + 0.02, (1.79, 1.85), (rear + 0.03, front - 0.03), STRIPE_YELLOW, shadows=False))
    # The prisoners' windows, barred, and the cab's.
    w0, w1 = rear + 0.6, front - 1.6
    b.add(span("Windows", hw + 0.015, (1.95, 2.75), (w0, w1), GLASS, material=GLASS_MAT, shadows=False))
    for k in range(7):
        z = w0 + 0.25 + (w1 - w0 - 0.5) * k / 6
        b.add(span("Bar%d" % (k + 1), hw + 0.035, (1.95, 2.75), (z - 0.035, z + 0.035), STEEL, shadows=False))
    b.add(span("Rail", hw + 0.035, (2.33, 2.38), (w0, w1), STEEL, shadows=False))
    b.add(span("CabWindows", hw + 0.015, (1.75, 2.75), (front - 1.45, front - 0.2), GLASS, material=GLASS_MAT,
               shadows=False))
    b.add(span("Windscreen", hw - 0.13, (1.6, 2.9), (front - 0.06, front - 0.01), GLASS, material=GLASS_MAT,
               shadows=False))
    b.add(span("RearWindow", hw - 0.45, (2.05, 2.75), (rear + 0.01, rear + 0.06), GLASS, material=GLASS_MAT,
               shadows=False))
    b.add(span("Grille", 0.6, (0.95, 1.35), (front - 0.06, front - 0.01), TRIM, shadows=False))
    b.add(span("BumperFront", hw, (0.45, 0.82), (front - 0.1, front + 0.1), DARK))
    b.add(span("BumperRear", hw, (0.45, 0.82), (rear - 0.1, rear + 0.15), DARK))
    b.add(*lamp_pair("HeadLamp", 0.85, 1.15, front - 0.05, (0.42, 0.22, 0.04), LENS, GLASS_MAT))
    rear_lamps(b, 0.95, 1.25, rear + 0.05, (0.28, 0.4, 0.04))
    mirrors(b, hw, 2.3, front - 0.15)
    light_bar(b, 3.2, front - 1.0)
    if door_side:
        b.add(bus_door(door_side))
    return b


def box_truck_body():
    """A police van: a white cab and a white box with the blue band."""
    hw, front, rear, axles, r = extent("boxTruck")
    b = Obj("Body")
    cab0 = front - 1.5
    b.add(span("Cab", hw, (0.9, 2.35), (cab0, front - 0.05), WHITE))
    b.add(span("CabSkirt", hw, (0.5, 0.9), (axles[0] + r + 0.1, front - 0.05), WHITE))
    b.add(span("Windscreen", hw - 0.14, (1.6, 2.2), (front - 0.06, front - 0.01), GLASS, material=GLASS_MAT,
               shadows=False))
    b.add(span("CabWindows", hw + 0.015, (1.6, 2.2), (cab0 + 0.3, front - 0.25), GLASS, material=GLASS_MAT,
               shadows=False))
    b.add(span("Box", hw, (0.9, 2.75), (rear + 0.05, cab0 - 0.08), WHITE))
    b.add(span("Band", hw + 0.02, (1.22, 1.5), (rear + 0.03, front - 0.03), POLICE_BLUE))
    b.add(span("Line", hw + 0.02, (1.54, 1.6), (rear + 0.03, front - 0.03), STRIPE_YELLOW, shadows=False))
    b.add(span("RearDoors", 0.02, (0.95, 2.7), (rear + 0.02, rear + 0.06), DARK, shadows=False))
    b.add(span("Chassis", 0.8, (0.45, 0.92), (rear + 0.3, front - 0.3), DARK, shadows=False))
    arch_lips(b, hw, 0.86, axles, r)
    b.add(span("Grille", 0.6, (0.95, 1.35), (front - 0.06, front - 0.01), TRIM, shadows=False))
    b.add(span("BumperFront", hw, (0.45, 0.8), (front - 0.1, front + 0.1), DARK))
    b.add(span("BumperRear", hw, (0.45, 0.72), (rear - 0.12, rear + 0.1), DARK))
    b.add(*lamp_pair("HeadLamp", 0.72, 1.08, front - 0.05, (0.36, 0.2, 0.04), LENS, GLASS_MAT))
    rear_lamps(b, 0.85, 1.1, rear + 0.05, (0.26, 0.34, 0.04))
    mirrors(b, hw, 1.95, front - 0.3)
    light_bar(b, 2.35, front - 0.8, width=1.1)
    return b


def armored_truck_body():
    """An armoured transporter: a dark olive hull with a sloped, armoured nose, vision slits,
    side skirts over the wheels and a white band."""
    hw, front, rear, axles, r = extent("armoredTruck")
    olive, olive_dark = (0.23, 0.27, 0.22), (0.15, 0.18, 0.15)
    b = Obj("Body")
    nose = front - 1.0
    b.add(span("Hull", hw, (1.05, 3.0), (rear + 0.05, nose), olive))
    b.add(span("Nose", hw - 0.05, (1.0, 1.9), (nose, front - 0.05), olive_dark))
    # The sloped plate from the nose's top edge up to the hull's roof.
    lo, hi = (1.9, front - 0.05), (3.0, nose)
    b.add(part("Slope", (0, (lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2),
               (2 * hw - 0.1, 0.1, math.dist(lo, hi) + 0.05), olive, rot=(pitch_between(lo, hi), 0, 0)))
    tilt = pitch_between(lo, hi)
    # The driver's visor: a glass strip on the plate, a little proud of it along its normal.
    t, up = 0.45, 0.06
    ny, nz = math.cos(math.radians(tilt)), math.sin(math.radians(tilt))
    vy, vz = lo[0] + (hi[0] - lo[0]) * t + ny * up, lo[1] + (hi[1] - lo[1]) * t + nz * up
    b.add(part("Visor", (0, vy, vz), (1.7, 0.02, 0.3), GLASS, rot=(tilt, 0, 0), material=GLASS_MAT, shadows=False))
    for k, (z0, z1) in enumerate(gaps(rear + 0.05, front - 0.05, axles, r)):
        b.add(span("Skirt%d" % (k + 1), hw + 0.03, (0.55, 1.1), (z0, z1), olive_dark))
    b.add(span("Underbody", 0.8, (0.5, 1.1), (rear + 0.3, front - 0.3), DARK, shadows=False))
    arch_lips(b, hw + 0.02, 1.1, axles, r, color=olive_dark)
    b.add(span("Band", hw + 0.02, (1.75, 1.95), (rear + 0.03, nose), WHITE))
    for k, z in enumerate((-2.8, -1.2, 0.4)):
        b.add(span("Slit%d" % (k + 1), hw + 0.015, (2.3, 2.48), (z, z + 0.8), GLASS, material=GLASS_MAT,
                   shadows=False))
    b.add(span("Hatch", 0.45, (3.0, 3.12), (-1.6, -0.7), olive_dark))
    b.add(span("RearDoors", 0.02, (1.1, 2.9), (rear + 0.02, rear + 0.06), DARK, shadows=False))
    b.add(span("Ram", hw + 0.05, (0.6, 1.0), (front - 0.1, front + 0.15), DARK))
    b.add(span("BumperRear", hw, (0.6, 0.95), (rear - 0.12, rear + 0.1), DARK))
    b.add(*lamp_pair("HeadLamp", 0.8, 1.5, front - 0.05, (0.34, 0.2, 0.04), LENS, GLASS_MAT))
    rear_lamps(b, 0.95, 1.35, rear + 0.05, (0.26, 0.3, 0.04))
    light_bar(b, 3.0, nose - 0.4, width=1.0)
    return b


def pickup_truck_body():
    """A police pickup in black and white, a cage over its bed."""
    hw, front, rear, axles, r = extent("pickupTruck")
    black = (0.08, 0.08, 0.09)
    b = Obj("Body")
    cab0, cab1 = -0.35, 1.0
    b.add(span("Lower", hw, (0.82, 1.3), (rear + 0.05, front - 0.05), black))
    b.add(span("Doors", hw + 0.012, (0.86, 1.28), (cab0 + 0.05, cab1 - 0.05), WHITE))
    b.add(span("Hood", hw - 0.03, (1.3, 1.38), (cab1, front - 0.1), black))
    b.add(span("Cabin", hw - 0.04, (1.3, 1.95), (cab0, cab1), GLASS, material=GLASS_MAT, shadows=False))
    b.add(span("Roof", hw - 0.05, (1.95, 2.05), (cab0 + 0.05, cab1 - 0.12), WHITE))
    b.add(span("Underbody", 0.65, (0.45, 0.86), (rear + 0.3, front - 0.3), DARK, shadows=False))
    arch_lips(b, hw, 0.8, axles, r)
    # The cage over the bed: a roof, two rails and posts.
    b.add(span("CageTop", hw - 0.03, (1.98, 2.04), (rear + 0.1, cab0 - 0.05), STEEL))
    for side, s in (("L", -1), ("R", 1)):
        b.add(span("Rail" + side, (s * (hw - 0.03) - 0.025, s * (hw - 0.03) + 0.025), (1.62, 1.67),
                   (rear + 0.1, cab0 - 0.05), STEEL, shadows=False))
        for k, z in enumerate((rear + 0.12, (rear + cab0) / 2, cab0 - 0.07)):
            b.add(span("Post%s%d" % (side, k + 1), (s * (hw - 0.03) - 0.03, s * (hw - 0.03) + 0.03), (1.3, 1.98),
                       (z - 0.03, z + 0.03), STEEL, shadows=False))
    b.add(span("Grille", 0.55, (0.9, 1.25), (front - 0.06, front - 0.01), CHROME, shadows=False))
    b.add(span("BumperFront", hw, (0.55, 0.82), (front - 0.1, front + 0.1), CHROME))
    b.add(span("BumperRear", hw, (0.55, 0.8), (rear - 0.1, rear + 0.1), CHROME))
    b.add(*lamp_pair("HeadLamp", 0.7, 1.12, front - 0.05, (0.34, 0.16, 0.04), LENS, GLASS_MAT))
    rear_lamps(b, 0.86, 1.08, rear + 0.05, (0.16, 0.34, 0.04))
    mirrors(b, hw, 1.45, cab1 - 0.1)
    light_bar(b, 2.05, (cab0 + cab1) / 2, width=1.1)
    return b


def heavy_truck_body():
    """A heavy lorry: a tall blue cab with a roof fairing, a grey container with the gold band."""
    hw, front, rear, axles, r = extent("heavyTruck")
    blue, grey = (0.1, 0.22, 0.55), (0.6, 0.62, 0.66)
    b = Obj("Body")
    cab0 = front - 1.7
    b.add(span("Cab", hw - 0.03, (1.2, 3.4), (cab0, front - 0.05), blue))
    b.add(span("CabSkirt", hw - 0.03, (0.62, 1.2), (axles[0] + r + 0.1, front - 0.05), blue))
    b.add(span("Fairing", hw - 0.1, (3.4, 3.72), (cab0 + 0.2, front - 0.45), blue))
    b.add(span("Windscreen", hw - 0.18, (2.35, 3.2), (front - 0.06, front - 0.01), GLASS, material=GLASS_MAT,
               shadows=False))
    b.add(span("CabWindows", hw - 0.015, (2.35, 3.1), (front - 0.9, front - 0.2), GLASS, material=GLASS_MAT,
               shadows=False))
    b.add(span("Grille", 0.75, (1.3, 2.1), (front - 0.06, front - 0.01), TRIM, shadows=False))
    b.add(span("Container", hw, (1.3, 3.5), (rear + 0.05, cab0 - 0.12), grey))
    b.add(span("Band", hw + 0.02, (1.6, 1.85), (rear + 0.03, cab0 - 0.12), STRIPE_YELLOW))
    b.add(span("CabBand", hw - 0.01, (1.6, 1.85), (cab0, front - 0.03), WHITE))
    b.add(span("RearDoors", 0.02, (1.35, 3.45), (rear + 0.02, rear + 0.06), TRIM, shadows=False))
    b.add(span("Chassis", 0.85, (0.6, 1.32), (rear + 0.2, front - 0.3), DARK, shadows=False))
    b.add(span("SideGuard", hw - 0.08, (0.85, 1.02), (axles[1] + r + 0.2, axles[0] - r - 0.2), STEEL, shadows=False))
    arch_lips(b, hw - 0.01, 1.12, axles, r)
    b.add(part("Exhaust", (hw + 0.08, 2.6, cab0 - 0.25), (0.18, 0.9, 0.18), CHROME, shape="cylinder"))
    b.add(span("BumperFront", hw, (0.6, 1.0), (front - 0.08, front + 0.15), DARK))
    b.add(span("UnderrideBar", hw - 0.1, (0.62, 0.85), (rear - 0.1, rear + 0.1), DARK))
    b.add(*lamp_pair("HeadLamp", 0.85, 1.42, front - 0.05, (0.4, 0.22, 0.04), LENS, GLASS_MAT))
    rear_lamps(b, 1.0, 1.0, rear + 0.05, (0.3, 0.22, 0.04))
    mirrors(b, hw, 2.6, front - 0.3)
    light_bar(b, 3.72, front - 0.9, width=1.3)
    return b


BODIES = {"bus": bus_body, "boxTruck": box_truck_body, "armoredTruck": armored_truck_body,
          "pickupTruck": pickup_truck_body, "heavyTruck": heavy_truck_body}

# Where each body's head lamps are: (x, y, front face z, lens size), for the head light group.
HEAD_LAMPS = {
    "bus": (0.85, 1.12, (0.36, 0.2, 0.04)),
    "boxTruck": (0.72, 1.05, (0.3, 0.16, 0.04)),
    "armoredTruck": (0.85, 1.2, (0.22, 0.16, 0.04)),
    "pickupTruck": (0.72, 1.0, (0.3, 0.14, 0.04)),
    "heavyTruck": (0.9, 1.18, (0.36, 0.2, 0.04)),
}


def body(kind):
    """The "Body" group of a player vehicle (every visible part except the wheels)."""
    if MESHES:
        return mesh_body(kind, door_side=1)
    return BODIES[kind]()


def head_lamps(kind):
    """(x, y, z, size) of the head lamps' lenses, z their front face."""
    x, y, size = HEAD_LAMPS[kind]
    front = extent(kind)[1]
    return x, y, front - 0.05 + size[2], size


def model(kind, name, active=True):
    """A player vehicle as the garages show it: body and wheels, head lamps lit."""
    m = Obj(name, active=active)
    m.add(body(kind))
    m.add(*wheels(kind))
    x, y, z, size = head_lamps(kind)
    glow = m.add(Obj("HeadLamps"))
    glow.add(*head_lamp_glow(x, y, z, size))
    return m


# ---- the cars of the town and the stories ------------------------------------------------------------

CAR_WHEELS = (0.92, 1.42, 0.36, 0.26)  # half track, half wheelbase, radius, tyre width


def car_wheels(spin=None, layout=CAR_WHEELS, model="trafficCar"):
    """A car's four wheels at `layout`, drawn by the wheels of the car mesh `model` (scaled to
    the layout's radius)."""
    hx, hz, r, w = layout
    at = [(-hx, hz), (hx, hz), (-hx, -hz), (hx, -hz)]
    native = SPORTS_WHEELS[2] if model == "sportsCar" else CAR_WHEELS[2]
    scale = r / native if abs(r - native) > 1e-6 else None
    return [wheel(n, (x, r, z), r, w, spin, mesh="vehicles/%s:%s" % (model, n), scale=scale)
            for n, (x, z) in zip(WHEEL_NAMES, at)]


def sedan(root, color, roof=None, lamps=True):
    """The shared shape of a saloon car 1.9 m wide and 4.5 m long under `root`: body, glass
    house, roof, bumpers, lamps. `color` is the body's, `roof` the roof's (default the body's)."""
    hw, front, rear = 0.95, 2.25, -2.25
    root.add(span("Body", hw, (0.42, 0.98), (rear, front), color))
    root.add(span("Bonnet", hw - 0.04, (0.98, 1.02), (0.75, front - 0.15), color))
    root.add(span("Cabin", hw - 0.1, (0.98, 1.46), (-1.3, 0.75), GLASS, material=GLASS_MAT, shadows=False))
    root.add(span("Roof", hw - 0.12, (1.46, 1.52), (-1.15, 0.55), roof or color))
    root.add(span("Underbody", 0.7, (0.28, 0.5), (rear + 0.3, front - 0.3), DARK, shadows=False))
    root.add(span("BumperFront", hw + 0.02, (0.35, 0.6), (front - 0.05, front + 0.08), DARK))
    root.add(span("BumperRear", hw + 0.02, (0.35, 0.6), (rear - 0.08, rear + 0.05), DARK))
    if lamps:
        root.add(*lamp_pair("HeadLamp", 0.62, 0.82, front, (0.34, 0.14, 0.04), LENS, GLASS_MAT))
        root.add(*lamp_pair("TailLamp", 0.66, 0.84, rear, (0.3, 0.14, 0.04), TAIL_RED, facing=-1, glow=TAIL_LAMP))
    return root


def police_car(name, spin=None, beacons_lit=True):
    """A white patrol car with blue doors, a blue-and-yellow band and the roof beacons
    (LightBarRed, LightBarBlue); its wheels WheelFL .. WheelRR turn at `spin` when given."""
    car = Obj(name)
    if MESHES:
        m = "vehicles/policeCar:"
        car.add(mesh_part("Body", m + "Body"))
        car.add(*[mesh_part("TailLamp" + s, m + "TailLamp" + s, shadows=False) for s in "LR"])
        car.add(mesh_part("LightBarRed", m + "LightBarRed", glow=BEACON_RED if beacons_lit else None, shadows=False),
                mesh_part("LightBarBlue", m + "LightBarBlue", glow=BEACON_BLUE if beacons_lit else None,
                          shadows=False))
        car.add(*car_wheels(spin, model="policeCar"))
        return car
    sedan(car, WHITE)
    car.add(span("Doors", 0.965, (0.58, 0.9), (-1.25, 0.7), POLICE_BLUE))
    car.add(span("Line", 0.968, (0.9, 0.94), (-2.2, 2.2), STRIPE_YELLOW, shadows=False))
    light_bar(car, 1.52, -0.3, width=1.1, lit=beacons_lit)
    car.add(*car_wheels(spin))
    return car


def traffic_car(name, color):
    """A plain saloon in `color` (its "Body" and "Roof" parts wear it; with the meshes, its
    white "Paint" panels)."""
    car = Obj(name)
    if MESHES:
        m = "vehicles/trafficCar:"
        car.add(mesh_part("Body", m + "Body"), mesh_part("Paint", m + "Paint", color=color))
        car.add(*[mesh_part("TailLamp" + s, m + "TailLamp" + s, shadows=False) for s in "LR"])
        car.add(*car_wheels())
        return car
    sedan(car, color)
    car.add(*car_wheels())
    return car


SPORTS_WHEELS = (0.92, 1.4, 0.34, 0.26)  # the sports car's half track, half wheelbase, radius, tyre width
SPORTS_HOOD = (0, 0.87, 1.45)  # where its bonnet panel's centre (the Hood node's origin) sits


def sports_car(name, color, hood_rot=None, spin=None):
    """The stories' low coupe in `color` (its white "Paint" panels and "Hood" wear it), drawn
    by vehicles/sportsCar; `hood_rot` bends the bonnet panel up about its centre (a wreck).
    Its wheels are WheelFL .. WheelRR, turning at `spin` when given."""
    m = "vehicles/sportsCar:"
    car = Obj(name)
    car.add(mesh_part("Body", m + "Body"), mesh_part("Paint", m + "Paint", color=color))
    hood = car.add(mesh_part("Hood", m + "Hood", pos=SPORTS_HOOD, color=color))
    if hood_rot:
        hood.rot = tuple(hood_rot)
    car.add(*[mesh_part("TailLamp" + s, m + "TailLamp" + s, shadows=False) for s in "LR"])
    car.add(*car_wheels(spin, layout=SPORTS_WHEELS, model="sportsCar"))
    return car
