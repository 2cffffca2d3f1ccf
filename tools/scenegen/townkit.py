"""Scene pieces that wear the town's meshes (assets/resources/meshes/town, props, trees; modelled
by tools/art/town.py, props.py and trees.py): buildings of the kit, trees, street lamps,
traffic lights and the smaller street furniture.

Every mesh stands on y = 0 at its origin and faces its local +z, so an object placed at a
point with a heading shows the piece's front toward that heading. Colliders are boxes and
cylinders as before; the small furniture has none (like the lamps, it stands on the
pavement behind the kerb).
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene import Obj, comp  # noqa: E402

# The kit's buildings: (width along the front, depth, height to the parapet's top), metres,
# as tools/art/artlib/town_kit.py builds them (a 3.5 m bay, a 4.2 m shop floor, 3.2 m storeys,
# a 0.9 m parapet).
KIT = {
    "facade_a": (14.0, 12.0, 11.5),
    "facade_b": (21.0, 14.0, 14.7),
    "facade_c": (17.5, 14.0, 17.9),
    "facade_d": (14.0, 16.0, 21.1),
    "facade_e": (21.0, 18.0, 27.5),
    "facade_f": (28.0, 16.0, 24.3),
}
DEEPEST = max(d for _, d, _ in KIT.values())

# Other town pieces with their (width, depth, height).
CELL_BLOCK = (70.0, 34.0, 10.5)
PRISON_OFFICE = (30.0, 12.0, 7.3)
COURTHOUSE = (50.0, 36.0, 16.9)

LAMP_LIGHT_AT = (0.0, 6.3, 1.6)  # the street lamp's lantern, from its foot (its arm reaches forward)
TREES = ["trees/broadleaf", "trees/fir", "trees/broadleaf_round"]


def r4(v):
    return round(float(v), 4)


def mesh(name, **extra):
    """A renderer that draws the mesh resource `name` ("town/facade_a", "props/bench")."""
    return comp("MeshRenderer", mesh=name, **extra)


def piece(name, mesh_name, at, heading=0.0, y=0.0, **extra):
    """An object showing one mesh at (x, z) = at, turned to `heading` (degrees, 0 = +z)."""
    return Obj(name, pos=(r4(at[0]), r4(y), r4(at[1])), rot=(0, r4(heading % 360), 0) if heading % 360 else None,
               comps=[mesh(mesh_name, **extra)])


def solid_box(size, centre_y=None):
    """A box collider of `size` (w, h, d) standing on the object's origin."""
    w, h, d = size
    return comp("BoxCollider", center=[0, r4(h / 2 if centre_y is None else centre_y), 0], size=[r4(w), r4(h), r4(d)])


def building(name, kind, at, heading):
    """A kit building with its collider, its shop front toward `heading`."""
    w, d, h = KIT[kind]
    b = piece(name, "town/" + kind, at, heading)
    b.comps.append(solid_box((w, h, d)))
    return b


def tree(name, at, number, material=None):
    """A tree with leaf cards, standing in a trunk and a crown sphere (so that the driving
    camera's arm stops short of it). The mesh is drawn by the
    child "Crown", which wears the trees' shared material (whose foliage the loading screen
    picks for the level)."""
    # The crown's sphere sits above the tallest vehicle's roof (3.5 m), so a vehicle meets only the
    # trunk and is not tipped by the crown; the trunk has no friction, so a vehicle that clips it
    # glances off instead of catching and spinning.
    t = Obj(name, pos=(r4(at[0]), 0, r4(at[1])),
            rot=(0, (number * 137) % 360, 0),
            comps=[comp("CylinderCollider", center=[0, 1.5, 0], radius=0.25, height=3, friction=0),
                   comp("SphereCollider", center=[0, 5.2, 0], radius=1.5)])
    extra = {"material": material} if material else {}
    extra["castShadows"] = False  # its crown's cards would cast whole quads; the baked light shades it
    t.add(Obj("Crown", comps=[mesh(TREES[number % len(TREES)], **extra)]))
    return t


def street_lamp(name, at, heading, light):
    """A lamp on the pavement, its arm reaching over the road toward `heading`; the child
    "Lamp" at the lantern carries the light (`light`: the Light component's fields)."""
    lamp = piece(name, "props/street_lamp", at, heading, castShadows=False)
    lamp.add(Obj("Lamp", pos=LAMP_LIGHT_AT, comps=[comp("Light", **light)]))
    return lamp


def traffic_light(name, at, heading):
    """A signal at a junction's corner, facing the traffic that comes toward it (`heading`
    is the way its heads look); its arm reaches to its own right over the lanes."""
    return piece(name, "props/traffic_light", at, heading, castShadows=False)


def furniture(name, kind, at, heading=0.0):
    """Bench, bin, bus_stop, bollard, cone, fence, fence_run, police_barrier or a sign_... by its
    mesh name. Street furniture casts no sun shadow: on a software renderer each small caster
    costs more than its shadow shows."""
    return piece(name, "props/" + kind, at, heading, castShadows=False)


def heading_to(dx, dz):
    return math.degrees(math.atan2(dx, dz)) % 360
