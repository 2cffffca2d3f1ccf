"""The game's vehicles as object trees, written once and used by every scene that shows them:
the mission (the player's vehicles, the parked police cars, the traffic), the garages
(TruckSelection, Showroom) and the stories.

    import vehicles
    body = vehicles.body("bus")            # the "Body" group of the prison bus
    wheels = vehicles.wheels("bus")        # WheelFL, WheelFR, WheelRL, WheelRR
    car = vehicles.police_car("PoliceCar3")

Vehicle frame: metres, x to the right, y up, z forward; the origin on the ground between the
axles (the car controller's frame). The five player vehicles follow the driving presets'
chassis and wheel layout (LAYOUTS, the same numbers as src/platform/vehicle/tuning.cpp), so a
body fits its collider and its wheels stand where the simulated ones turn.

Each vehicle is drawn by the meshes that tools/art/vehicles.py models
(assets/resources/meshes/vehicles/<kind>.glb): a renderer per addressable node
("vehicles/bus:Body", "vehicles/bus:WheelFL", ...), placed where the node's origin is (the
vehicle's origin for the body and lamps, the hub for a wheel, the leaf's centre for the bus's
door). The objects the game's components and scenarios use keep their names and places: the
wheels (WheelFL .. WheelRR) that the car controller turns and steers, the tail lamps
(Body/TailLampL, TailLampR), the brake lamps in a group "Body/BrakeLights" that the
BrakeLights component shows while the vehicle brakes, the roof beacons (LightBarRed,
LightBarBlue, keyed by the stories' Animators), the head lamps' glow (GlowL, GlowR) and the
bus's door (Door/Panel, which the stories slide open).
"""

from scene import Obj, comp

# ---- colours ------------------------------------------------------------------------------

# Glows (a renderer's `glow`, added to its lit colour) of the lamps and beacons, and the glossy
# glass material (assets/resources/materials/vehicleGlass.json). The vehicle meshes' lamps
# glow by their own materials; the beacons take the scene's glow, so the stories can flash
# them by keying their colour.
HEAD_LAMP = [0.95, 0.92, 0.78, 1]
TAIL_LAMP = [0.62, 0.05, 0.03, 1]
BEACON_RED = [0.8, 0.06, 0.04, 1]
BEACON_BLUE = [0.08, 0.22, 0.9, 1]
BEACON_RED_LENS = (0.9, 0.12, 0.1)
BEACON_BLUE_LENS = (0.12, 0.3, 0.95)
GLASS_MAT = "vehicleGlass"

DARK = (0.07, 0.07, 0.08)
LENS = (0.82, 0.82, 0.78)
TAIL_RED = (0.55, 0.05, 0.04)


def r4(v):
    return round(float(v), 4)


def part(name, centre, size, color, shape="cube", rot=None, material=None, shadows=True, active=True, glow=None):
    """One primitive of `size` (metres) at `centre`; `glow` makes it a lamp (for the stories'
    own set pieces)."""
    fields = {"shape": shape, "color": [r4(c) for c in color]}
    if material:
        fields["material"] = material
    if glow:
        fields["glow"] = list(glow)
    if not shadows:
        fields["castShadows"] = False
    return Obj(name, pos=tuple(r4(v) for v in centre), rot=rot, scale=tuple(r4(v) for v in size), active=active,
               comps=[comp("MeshRenderer", **fields)])


def lamp_pair(prefix, x, y, z, size, color, material=None, facing=1, glow=None):
    """Two primitive lamps at +-x on a face at z (facing +1 front, -1 back)."""
    d = size[2] / 2 * facing
    return [part(prefix + "L", (-x, y, z + d), size, color, material=material, shadows=False, glow=glow),
            part(prefix + "R", (x, y, z + d), size, color, material=material, shadows=False, glow=glow)]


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


def lamps(prefix, mesh_prefix, m):
    """The left and right lamps <prefix>L, <prefix>R drawing the nodes <mesh_prefix>L, ..R of m."""
    return [mesh_part(prefix + s, m + mesh_prefix + s, shadows=False) for s in "LR"]


def beacons(m, lit=True):
    """The roof beacons, red on the left and blue on the right, glowing when `lit`. Their meshes
    are white: the colour here (which the stories' Animators key to flash them) makes them red
    and blue."""
    return [mesh_part("LightBarRed", m + "LightBarRed", color=BEACON_RED_LENS, glow=BEACON_RED if lit else None,
                      shadows=False),
            mesh_part("LightBarBlue", m + "LightBarBlue", color=BEACON_BLUE_LENS, glow=BEACON_BLUE if lit else None,
                      shadows=False)]


# ---- wheels ----------------------------------------------------------------------------------

WHEEL_NAMES = ("WheelFL", "WheelFR", "WheelRL", "WheelRR")


def wheel(name, pos, mesh, spin=None, scale=None):
    """A wheel: an unrotated pivot (what the car controller turns and steers) drawing the wheel
    `mesh`, whose origin is its hub. `spin` (degrees per second) turns it on its own, for the
    stories' cars."""
    w = Obj(name, pos=tuple(r4(v) for v in pos), comps=[renderer(mesh)])
    if spin:
        w.comps.insert(0, comp("ContinuousRotation", degreesPerSecond=[spin, 0, 0]))
    if scale:
        w.scale = (r4(scale),) * 3
    return w


def wheels(kind, spin=None):
    """The four wheels of a player vehicle, where its controller's wheels stand at rest."""
    lay = LAYOUTS[kind]
    hx, hz, r = lay["track"] / 2, lay["wheelbase"] / 2, lay["wheel"]
    at = [(-hx, hz), (hx, hz), (-hx, -hz), (hx, -hz)]
    return [wheel(n, (x, r, z), "vehicles/%s:%s" % (kind, n), spin) for n, (x, z) in zip(WHEEL_NAMES, at)]


# ---- the player's vehicles ----------------------------------------------------------------------

# The driving presets' chassis box (size and centre) and wheel layout; `tyre` is the width of
# the tyres.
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


BUS_DOOR_PANEL = (0, 1.62, 0)  # the door leaf's shut position in its pivot


def bus_door(side=1):
    """The prison bus's passenger door, at the front on `side` (+1 right, -1 left): a pivot
    "Door" with its "Panel" (what the stories' door Animator slides open) and the shut leaf
    of the door on the other side ("OtherPanel")."""
    hw, front, _, _, _ = extent("bus")
    door = Obj("Door", pos=(r4(side * (hw + 0.02)), 0, r4(front - 0.8)))
    door.add(mesh_part("Panel", "vehicles/bus:DoorPanel", pos=BUS_DOOR_PANEL))
    other = (r4(-2 * side * (hw + 0.02)), BUS_DOOR_PANEL[1], BUS_DOOR_PANEL[2])
    door.add(mesh_part("OtherPanel", "vehicles/bus:DoorPanel", pos=other))
    return door


def body(kind, door_side=1):
    """The "Body" group of a player vehicle (every visible part except the wheels): the body
    itself, the tail lamps, the brake lamps in "BrakeLights" (dark until the BrakeLights
    component shows them), the beacons and, on the bus, its door on `door_side` (0: none)."""
    m = "vehicles/%s:" % kind
    b = Obj("Body", comps=[renderer(m + "Body")])
    b.add(*lamps("TailLamp", "TailLamp", m))
    brake = b.add(Obj("BrakeLights", active=False))
    brake.add(*lamps("Lamp", "BrakeLamp", m))
    b.add(*beacons(m))
    if kind == "bus" and door_side:
        b.add(bus_door(door_side))
    return b


def bus_body(door_side=1):
    """The prison bus: white with the blue band and yellow line of the police, barred windows
    along the prisoners' compartment, the driver's cab and the door at the front."""
    return body("bus", door_side)


# Where each body's head lamps are: (x, y, lens size), the lens's front face at the front.
HEAD_LAMPS = {
    "bus": (0.85, 1.12, (0.36, 0.2, 0.04)),
    "boxTruck": (0.72, 1.05, (0.3, 0.16, 0.04)),
    "armoredTruck": (0.85, 1.2, (0.22, 0.16, 0.04)),
    "pickupTruck": (0.72, 1.0, (0.3, 0.14, 0.04)),
    "heavyTruck": (0.9, 1.18, (0.36, 0.2, 0.04)),
}


def head_lamps(kind):
    """(x, y, z, size) of the head lamps' lenses, z their front face."""
    x, y, size = HEAD_LAMPS[kind]
    front = extent(kind)[1]
    return x, y, front - 0.05 + size[2], size


def head_lamp_glow(x, y, z, size):
    """The lit lenses of the head lamps, for the HeadLights group that the light switch turns
    on: GlowL and GlowR. (x, y) name the vehicle, as each kind's lamps stand somewhere of their
    own (HEAD_LAMPS); z and size are where head_lamps() put them."""
    kind = next((k for k, (hx, hy, _) in HEAD_LAMPS.items() if (hx, hy) == (x, y)), None)
    if kind is None:
        raise ValueError("no vehicle has its head lamps at x=%s, y=%s" % (x, y))
    return lamps("Glow", "HeadLampGlow", "vehicles/%s:" % kind)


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
SPORTS_WHEELS = (0.92, 1.4, 0.34, 0.26)  # the sports car's
SPORTS_HOOD = (0, 0.87, 1.45)  # where the sports car's bonnet panel's centre (its Hood node's origin) sits


def car_wheels(spin=None, layout=CAR_WHEELS, model="trafficCar"):
    """A car's four wheels at `layout`, drawn by the wheels of the car mesh `model` (scaled to
    the layout's radius)."""
    hx, hz, r, _ = layout
    native = SPORTS_WHEELS[2] if model == "sportsCar" else CAR_WHEELS[2]
    scale = r / native if abs(r - native) > 1e-6 else None
    at = [(-hx, hz), (hx, hz), (-hx, -hz), (hx, -hz)]
    return [wheel(n, (x, r, z), "vehicles/%s:%s" % (model, n), spin, scale) for n, (x, z) in zip(WHEEL_NAMES, at)]


def police_car(name, spin=None, beacons_lit=True):
    """A white patrol car with blue doors, a blue-and-yellow band and the roof beacons
    (LightBarRed, LightBarBlue); its wheels WheelFL .. WheelRR turn at `spin` when given."""
    m = "vehicles/policeCar:"
    car = Obj(name)
    car.add(mesh_part("Body", m + "Body"))
    car.add(*lamps("TailLamp", "TailLamp", m))
    car.add(*beacons(m, lit=beacons_lit))
    car.add(*car_wheels(spin, model="policeCar"))
    return car


def traffic_car(name, color):
    """A plain saloon in `color`: its white "Paint" panels wear it."""
    m = "vehicles/trafficCar:"
    car = Obj(name)
    car.add(mesh_part("Body", m + "Body"), mesh_part("Paint", m + "Paint", color=color))
    car.add(*lamps("TailLamp", "TailLamp", m))
    car.add(*car_wheels())
    return car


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
    car.add(*lamps("TailLamp", "TailLamp", m))
    car.add(*car_wheels(spin, layout=SPORTS_WHEELS, model="sportsCar"))
    return car
