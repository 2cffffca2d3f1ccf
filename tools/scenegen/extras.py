"""Scene pieces for the rating prompt, the cross-promotion image, the
mission's compass arrow and slowly spinning decorations.

The scene generators (menus.py, gameplay.py) import these functions and
attach what they return; each function says where its piece belongs.

    from extras import rate_dialogue, rate_us_script, cross_promo_image
    canvas_children.append(cross_promo_image())
    canvas_children.append(rate_dialogue())      # last: drawn over the menu
    roots.append(rate_us_script())

Nothing here writes a file. Running this module prints the pieces as JSON,
for a look:  python3 tools/scenegen/extras.py
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from scene import Obj, comp, rect, ui_button, ui_image, ui_text  # noqa: E402

# This game's own store package id: the cross-promotion never shows it, and
# a RateUs button opens its store page.
APPLICATION_PACKAGE = "com.convoy.game"

PANEL = (0.05, 0.07, 0.12, 0.95)
DIM = (0, 0, 0, 0.6)
WHITE = (1, 1, 1, 1)
GOLD = (1.0, 0.82, 0.25, 1)
GREEN = (0.16, 0.58, 0.30, 1)
BLUE = (0.15, 0.35, 0.75, 1)
GREY = (0.30, 0.33, 0.38, 1)
ARROW_YELLOW = (1.0, 0.8, 0.1, 1)


def _mesh(shape, color, **extra):
    return comp("MeshRenderer", shape=shape, color=list(color), **extra)


# ---- rating prompt (title menu) ------------------------------------------------------

def rate_dialogue(script_path="/RateUsScript", name="RateDialogue", parent_path="/Canvas"):
    """The rate dialogue: a dimmed full-screen backdrop with a centred panel and
    the three buttons Rate Now, Later and Never, bound to the RateUsScript on
    the object at `script_path`.

    Attach as the last child of the menu's canvas (so it is drawn over
    everything), i.e. at `parent_path` + "/" + `name`. It ships hidden; the
    rate script shows it when the visit count asks for it."""
    own = parent_path + "/" + name
    dialogue = Obj(name, active=False, comps=[rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)),
                                              comp("Image", color=list(DIM))])
    panel = dialogue.add(ui_image("Panel", color=PANEL, size=(640, 380)))
    panel.add(ui_text("Title", "Enjoying Convoy?", pos=(0, 130), size=(600, 70), font=42, color=GOLD))
    panel.add(ui_text("Message", "A rating in the store helps the convoy roll on.", pos=(0, 55), size=(580, 60),
                      font=24, color=WHITE))
    panel_path = own + "/Panel"
    for label, method, x, color in (("Rate Now", "RateNow", -200, GREEN), ("Later", "RateLater", 0, BLUE),
                                    ("Never", "RateNever", 200, GREY)):
        button_name = method + "Button"
        panel.add(ui_button(button_name, label, script_path, method, pos=(x, -100), size=(180, 70), color=color,
                            font=26, self_path=panel_path + "/" + button_name))
    return dialogue


def rate_us_script(dialogue_path="/Canvas/RateDialogue", is_main_menu=True, name="RateUsScript"):
    """The object carrying the RateUsScript. Attach as a root object of the
    scene (its path is then "/" + `name`, the default `script_path` of
    rate_dialogue). It must not sit inside the dialogue: hiding the dialogue
    would stop its one-second wait. Only the title menu's copy counts visits
    (`is_main_menu` True)."""
    return Obj(name, comps=[comp("RateUsScript", rateDialogue=dialogue_path, isMainMenu=is_main_menu)])


def rate_us_button(label="Rate Us", name="RateUsButton", parent_path="/Canvas", pos=(0, 0), size=(220, 70),
                   anchor=(0.5, 0.5), package=APPLICATION_PACKAGE, color=(0.90, 0.52, 0.12, 1)):
    """A plain rate button (RateUs) that opens this game's store page. Attach
    under `parent_path`; the title menu already has its own Rate Us control,
    so this is for other screens that want one."""
    own = parent_path + "/" + name
    b = ui_button(name, label, own, "OnClick", anchor=anchor, pos=pos, size=size, color=color, self_path=own)
    b.comps.append(comp("RateUs", AndroidBundleID=package))
    return b


# ---- cross-promotion (title menu) -------------------------------------------------------

def cross_promo_image(name="CrossPromo", parent_path="/Canvas", anchor=(1, 1), pos=(-100, -110), size=(128, 128),
                      package=APPLICATION_PACKAGE, caption="More Games"):
    """The clickable promotion image: an Image that shows the promoted apps'
    icons in turn, a Button whose click opens the store page of the one on
    show, and the CustomCrossPromo that drives both. A caption sits below.

    Attach under the title menu's canvas (`parent_path`), by default in its
    top-right corner, clear of the title and the three menu controls. Until
    the icons arrive (or when no server answers) it is a plain tile."""
    own = parent_path + "/" + name
    promo = Obj(name, comps=[
        rect(anchor=anchor, pos=pos, size=size),
        comp("Image", color=[0.18, 0.22, 0.32, 0.9]),
        comp("Button", targetImage=own, onClick=[{"target": own, "method": "onClick"}]),
        comp("CustomCrossPromo", ApplicationPackage=package),
    ])
    promo.add(ui_text("Caption", caption, pos=(0, -size[1] / 2 - 18), size=(size[0] + 60, 30), font=20,
                      color=WHITE))
    return promo


# ---- mission scene ---------------------------------------------------------------------------

def compass_arrow(target_path=None, height=4.5, color=ARROW_YELLOW, name="CompassArrow", ahead=0.0, flat=False):
    """A 3D arrow that always points at the object at `target_path`: a flat
    shaft along its forward axis (the CompassArrow and its renderer) with a
    cone for a tip. It has no colliders.

    Attach as a child of each player vehicle, /Vehicles/<Vehicle>/CompassArrow,
    with `height` about 1.5 m above the roof (roof = centre y + size y / 2):
    PoliceBus 4.7, BoxTruck 4.2, ArmoredTruck 4.65, PickupTruck 3.6,
    HeavyTruck 5.0. `target_path` None leaves the target to be set when the
    level is known; the arrow keeps its heading (one warning) until then.

    `flat` makes it an arrow lying on the road `ahead` metres in front of the
    vehicle (`height` then a hand's breadth): larger, opaque and faintly
    lit, drawn like the road so that walls and buildings hide it."""
    sx, sy, sz = 0.5, 0.25, 2.2          # the shaft
    tip_w, tip_t, tip_l = 1.1, 0.3, 0.9  # the tip, in world metres
    look = {}
    if flat:
        sx, sy, sz = 1.6, 0.04, 6.0
        tip_w, tip_t, tip_l = 4.8, 0.04, 4.0
        color = (color[0], color[1], color[2], 1.0)
        look = {"glow": [0.35, 0.28, 0.03, 1]}
    fields = {"color": list(color)}
    if target_path:
        fields["target"] = target_path
    arrow = Obj(name, pos=(0, height, ahead), scale=(sx, sy, sz),
                comps=[_mesh("cube", color, castShadows=False, **look), comp("CompassArrow", **fields)])
    # The cone's tip is its +y; turned 90 degrees about x it points forward.
    # Its scale undoes the shaft's so the tip keeps the sizes above.
    arrow.add(Obj("Tip", pos=(0, 0, 0.5 + tip_l / 2 / sz), rot=(90, 0, 0),
                  scale=(tip_w / sx, tip_l / sz, tip_t / sy), comps=[_mesh("cone", color, castShadows=False, **look)]))
    return arrow


def spinner():
    """The spinner component (5 degrees per second of game time about the
    world's vertical), for any decorative object whose outline is not round:
    obj.comps.append(spinner())."""
    return comp("rotate")


def spinner_decoration(name="PoliceBadge", pos=(0, 4.6, 0), color=GOLD):
    """A slowly turning police badge: a gold disc with a star of four points.
    The spinner sits on "Badge"; nothing here has a collider.

    Attach on each prison compound's sign, above its board:
    /World/Prisons/<Compound>/Sign/PoliceBadge at the default `pos`
    (the board's top is at 4 m)."""
    holder = Obj(name, pos=pos)
    badge = holder.add(Obj("Badge", comps=[spinner()]))
    badge.add(Obj("Disc", rot=(90, 0, 0), scale=(1.4, 0.08, 1.4), comps=[_mesh("cylinder", color)]))
    star = (0.1, 0.2, 0.62, 1)
    badge.add(Obj("StarUpright", pos=(0, 0, -0.06), rot=(0, 0, 0), scale=(0.3, 1.0, 0.06),
                  comps=[_mesh("cube", star)]))
    badge.add(Obj("StarAcross", pos=(0, 0, -0.06), rot=(0, 0, 90), scale=(0.3, 1.0, 0.06),
                  comps=[_mesh("cube", star)]))
    badge.add(Obj("BackUpright", pos=(0, 0, 0.06), scale=(0.3, 1.0, 0.06), comps=[_mesh("cube", star)]))
    badge.add(Obj("BackAcross", pos=(0, 0, 0.06), rot=(0, 0, 90), scale=(0.3, 1.0, 0.06),
                  comps=[_mesh("cube", star)]))
    return holder


def main():
    pieces = {
        "rate_dialogue": rate_dialogue(),
        "rate_us_script": rate_us_script(),
        "cross_promo_image": cross_promo_image(),
        "compass_arrow": compass_arrow("/Levels/Level1/ParkingBay"),
        "spinner_decoration": spinner_decoration(),
    }
    print(json.dumps({k: v.to_json() for k, v in pieces.items()}, indent=1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
