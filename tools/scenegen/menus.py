#!/usr/bin/env python3
"""Generates the three menu scenes of Convoy:

    assets/scenes/MainMenu.json        the title menu
    assets/scenes/TruckSelection.json  the garage
    assets/scenes/LevelSelection.json  the level map

and, for the scenario tests, copies of them without an ad manager under
tests/scenarios/menus/fixtures/ (MainMenuNoAds.json and so on).

Run it from anywhere:  python3 tools/scenegen/menus.py
The generated files are committed; edit this script, not them.

Interface layout: a 1280 x 720 reference canvas. Everything that slides (the
title menu's entrance, the level map's pages) is anchored at the canvas
centre and placed by its transform's position, as are the end-points it
slides to, so that reaching an end-point's world x and y puts an object
exactly on it.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cutscenes  # noqa: E402
import extras  # noqa: E402
import settings_ui  # noqa: E402
import style  # noqa: E402
import townkit  # noqa: E402
import vehicles  # noqa: E402
from scene import (CHECK, ROOT, Obj, check_result, comp, path_of, rect, ui_button, ui_image, ui_text,  # noqa: E402
                   write_scene)

FIXTURES = os.path.join(ROOT, "tests", "scenarios", "menus", "fixtures")

# ---- colours -----------------------------------------------------------------------

# The interface's colours come from style.py; POLICE_BLUE also paints the models.
NAVY = style.BACKDROP
POLICE_BLUE = (0.10, 0.24, 0.62, 1)
BUTTON_BLUE = style.PRIMARY
BUTTON_GREEN = style.GO
BUTTON_ORANGE = style.ACCENT
BUTTON_GREY = style.NEUTRAL
PANEL = style.PANEL
WHITE = style.WHITE
GOLD = style.GOLD
OVERLAY = (0.03, 0.05, 0.10, 0.92)
F = style.FONT


# ---- shared pieces --------------------------------------------------------------------

def camera(pos=(0, 0, -10), rot=(0, 0, 0), clear=NAVY, fov=60):
    return Obj("Main Camera", tag="MainCamera", pos=pos, rot=rot,
               comps=[comp("Camera", fieldOfView=fov, near=0.3, far=500, clearColor=list(clear), depth=0)])


def canvas(children):
    c = Obj("Canvas", comps=[comp("Canvas", sortingOrder=0, referenceResolution=[1280, 720]),
                             rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0))])
    c.add(*children)
    return c


def full_screen(name, color, active=True):
    return ui_image(name, color=color, anchor=(0, 0), anchor_max=(1, 1), size=(0, 0), active=active)


def at(obj, x, y):
    """Places a centre-anchored interface object by its transform (canvas units)."""
    obj.pos = [x, y, 0]
    return obj


def button(name, label, target, method, arg=None, size=(220, 70), color=BUTTON_BLUE, font=F["label"],
           anchor=(0.5, 0.5), pos=(0, 0), parent_path="/Canvas", active=True):
    """A labelled button whose pressed tint and sprite swaps use its own image."""
    return style.button(name, label, target, method, arg=arg, anchor=anchor, pos=pos, size=size, color=color,
                        font=font, active=active, self_path=parent_path + "/" + name)


def loading_overlay(active):
    overlay = full_screen("Loading", OVERLAY, active=active)
    overlay.add(ui_text("Label", "Loading...", size=(600, 80), font=F["title"]))
    overlay.add(ui_text("Hint", "Police convoy getting ready", pos=(0, -60), size=(700, 50), font=F["body"],
                        color=style.MUTED))
    return overlay


def sound_manager():
    """The sound manager: one-shot sounds on its own source, the music on its child."""
    sm = Obj("SoundManager", comps=[
        comp("SoundManager", backgroundLoop="/SoundManager/Music", buttonClick="click", failure="failure",
             success="success", popupSound="popup", GateOpenSound="gate"),
        comp("AudioSource", playOnAwake=False, volume=1.0, category="effects"),
    ])
    sm.add(Obj("Music", comps=[comp("AudioSource", clip="music", loop=True, playOnAwake=True, volume=0.45, category="music")]))
    return sm


def ad_manager():
    return Obj("AdsSDKManager", comps=[comp("AdsSDKManager", TestAdmobAds=False, ChildDirectedTreatment=True)])


def services(with_ads):
    return [sound_manager()] + ([ad_manager()] if with_ads else [])


def dressed_rate_dialogue():
    """The rating prompt (extras.py) in the interface's style: its panel and buttons framed."""
    dialogue = extras.rate_dialogue()
    for panel in dialogue.children:
        style.framed(panel, style.PANEL_FRAME)
        panel.comps[[c["type"] for c in panel.comps].index("Image")]["color"] = list(PANEL)
        for b in panel.children:
            if any(c["type"] == "Button" for c in b.comps):
                style.framed(b, style.BUTTON_FRAME)
    return dialogue


def write_fixture(name, roots):
    """A test copy of a scene: tests/scenarios/menus/fixtures/<name>.json."""
    return write_scene(name, roots, folder=FIXTURES)


# ---- the title menu -----------------------------------------------------------------------

# Resting places of the four sliding objects, and where they start (off-screen).
TITLE_END = (0, 170)
# More Games and Rate Us stay inside a 4:3 screen (960 units wide).
MORE_END = (-330, -70)
RATE_END = (330, -70)
PLAY_END = (0, -70)
TITLE_START = (0, 620)
MORE_START = (-1200, -70)
RATE_START = (1200, -70)
PLAY_START = (0, -560)


def end_point(name, xy, size):
    return at(Obj(name, comps=[rect(size=size)]), *xy)


def main_menu(with_ads=True):
    script = "/mainMenuScript"
    title = at(Obj("Title", comps=[rect(size=(900, 200))]), *TITLE_START)
    title.add(style.panel("Badge", color=(0.16, 0.32, 0.78, 1), pos=(0, 10), size=(760, 130)))
    title.add(ui_text("Name", "CONVOY", pos=(0, 22), size=(740, 100), font=F["hero"], color=WHITE))
    title.add(ui_text("Tagline", "Police Transport", pos=(0, -38), size=(740, 40), font=F["label"], color=GOLD))
    title.add(ui_image("StripeRed", color=(0.85, 0.12, 0.12, 1), pos=(-190, -82), size=(380, 10)))
    title.add(ui_image("StripeBlue", color=(0.2, 0.45, 1.0, 1), pos=(190, -82), size=(380, 10)))

    more = at(button("MoreButton", "More Games", script, "moreApps", size=(240, 80), color=BUTTON_GREY),
              *MORE_START)
    rate = at(button("RateButton", "Rate Us", script, "RateUs", size=(240, 80), color=BUTTON_ORANGE), *RATE_START)
    play = at(button("PlayButton", "PLAY", script, "play", size=(320, 110), color=BUTTON_GREEN, font=F["headline"]),
              *PLAY_START)

    children = [
        # The menu stands over the convoy in the town (title_street): a light shade keeps the
        # title and the buttons clear of the picture.
        full_screen("Shade", (0.02, 0.04, 0.1, 0.18)),
        end_point("TitleEndPoint", TITLE_END, (900, 200)),
        end_point("MoreEndPoint", MORE_END, (240, 80)),
        end_point("RateEndPoint", RATE_END, (240, 80)),
        end_point("PlayEndPoint", PLAY_END, (320, 110)),
        title, more, rate, play,
        button("PrivacyButton", "Privacy Policy", script, "OnClickPrivacy", anchor=(0, 0), pos=(130, 36),
               size=(220, 44), color=style.QUIET, font=F["caption"]),
        button("GarageButton", "Garage", script, "Trucks", anchor=(1, 0), pos=(-110, 36), size=(180, 44),
               color=style.QUIET, font=F["caption"]),
        # Volumes, controls, the picture's quality and resetting progress.
        button("SettingsButton", "Settings", settings_ui.TARGET, "onClickSettingsButton", anchor=(1, 0),
               pos=(-310, 36), size=(200, 44), color=style.QUIET, font=F["caption"]),
        style.framed(extras.cross_promo_image(), style.FLAT_FRAME),
        dressed_rate_dialogue(),
        settings_ui.settings_canvas_part("/Canvas"),
        # Shipped up; the menu takes it down when it is created.
        loading_overlay(active=True),
    ]
    menu = Obj("mainMenuScript", comps=[comp(
        "mainMenuScript",
        title="/Canvas/Title", moreButton="/Canvas/MoreButton", rate="/Canvas/RateButton",
        playButton="/Canvas/PlayButton",
        titleEndPoint="/Canvas/TitleEndPoint", moreEndPoint="/Canvas/MoreEndPoint",
        rateEndPoint="/Canvas/RateEndPoint", playEndPoint="/Canvas/PlayEndPoint",
        Loading="/Canvas/Loading")])
    # While the settings are open, the title's own controls are out of the way.
    under = ["/Canvas/" + n for n in ("Title", "MoreButton", "RateButton", "PlayButton", "PrivacyButton",
                                      "GarageButton", "SettingsButton")]
    settings = settings_ui.settings_controller("/Canvas", hide_while_open=under, scene_after_reset="MainMenu")
    cam = camera(pos=(0.5, 1.9, -9), rot=(-3, -7, 0), clear=(0.5, 0.68, 0.9, 1), fov=55)
    return ([cam] + title_street() + [canvas(children), menu, settings_ui.graphics_toggle("/Canvas"), settings,
             extras.rate_us_script()] + services(with_ads))


def title_street():
    """The title's backdrop: the convoy waiting at the kerb of a town street - the prison bus
    and its patrol car with the beacons flashing - between rows of the town's buildings, with
    lamps, trees and a bus stop on the pavements, under the afternoon sun."""
    sun = Obj("Sun", rot=(50, 30, 0), comps=[comp("Light", type="directional", intensity=1.1,
                                                       color=[1, 0.95, 0.85])])
    street = Obj("Street")
    street.add(part("Grass", (0, 0, 0), (40, 1, 40), (1, 1, 1, 1), shape="plane"))
    street.children[-1].comps[0].update(material="grassMat", castShadows=False)
    for name, pos, size, mat in (("Asphalt", (0, 0.01, 40), (16, 0.02, 200), "roadMat"),
                                 ("KerbL", (-8.2, 0.09, 40), (0.4, 0.18, 200), "kerbMat"),
                                 ("KerbR", (8.2, 0.09, 40), (0.4, 0.18, 200), "kerbMat"),
                                 ("PavementL", (-9.9, 0.015, 40), (3, 0.03, 200), "pavementMat"),
                                 ("PavementR", (9.9, 0.015, 40), (3, 0.03, 200), "pavementMat")):
        p = street.add(part(name, pos, size, (1, 1, 1, 1)))
        p.comps[0].update(material=mat, castShadows=False)
    # Rows of buildings, shop fronts to the road.
    for side, kinds in ((-1, ("facade_b", "facade_a", "facade_d", "facade_f", "facade_c")),
                        (1, ("facade_c", "facade_e", "facade_a", "facade_b", "facade_d"))):
        z = -20.0
        for k, kind in enumerate(kinds):
            w, d, _ = townkit.KIT[kind]
            x = side * (townkit_front() + d / 2)
            street.add(townkit.piece("Building%s%d" % ("W" if side < 0 else "E", k + 1), "town/" + kind,
                                     (x, z + w / 2), 90 if side < 0 else 270))
            z += w + 1.0
    for k, z in enumerate((-12, 18, 48, 78)):
        side = 1 if k % 2 == 0 else -1
        street.add(townkit.street_lamp("Lamp%d" % (k + 1), (side * 9.2, z), 270 if side > 0 else 90,
                                       {"type": "point", "intensity": 1.4, "range": 24, "color": [1.0, 0.84, 0.6],
                                        "atNight": True}))
    for k, (x, z) in enumerate(((-14.5, -4), (14.5, 8), (-14.5, 30), (14.5, 36), (-14.5, 62))):
        street.add(townkit.tree("Tree%d" % (k + 1), (x, z), k))
    street.add(townkit.furniture("BusStop", "bus_stop", (-12.3, 12), 90))
    street.add(townkit.furniture("Bench", "bench", (11.0, 26), 270))
    street.add(townkit.furniture("Bin", "bin", (11.0, 27.6), 270))
    street.add(townkit.traffic_light("Signal", (9.6, 58), 180))
    # The convoy at the kerb, toward the camera: the bus, and behind it its patrol car.
    bus = vehicles.model("bus", "Bus")
    bus.pos, bus.rot = [5.0, 0, 8], [0, 180, 0]
    car = vehicles.police_car("PatrolCar")
    car.pos, car.rot = [5.2, 0, 21.5], [0, 180, 0]
    cutscenes.flashing_lights(car)
    street.add(bus, car)
    return [sun, street]


def townkit_front():
    """Metres from the street's middle to the fronts of its buildings (the town's own setback)."""
    return 18.0


# ---- the garage ------------------------------------------------------------------------------

def part(name, pos, size, color, shape="cube", rot=None):
    return Obj(name, pos=pos, rot=rot, scale=size, comps=[comp("MeshRenderer", shape=shape, color=list(color))])


# The mission's own vehicles (tools/scenegen/vehicles.py), in the catalogue order of the
# driving presets: 0 prison bus, 1 box truck, 2 armoured truck, 3 pickup with a cage, 4 heavy truck.

def prison_bus():
    return vehicles.model("bus", "PrisonBus")


def box_truck():
    return vehicles.model("boxTruck", "BoxTruck", active=False)


def armored_truck():
    return vehicles.model("armoredTruck", "ArmoredTruck", active=False)


def pickup_truck():
    return vehicles.model("pickupTruck", "PickupTruck", active=False)


def heavy_truck():
    return vehicles.model("heavyTruck", "HeavyTruck", active=False)


# The four ratings, 0..1, from the presets' numbers: speed = top speed / 140 km/h,
# acceleration = motor force per tonne / 5, brake = brake force per tonne / 16;
# stability is judged from weight, track and height.
TRUCKS = [
    # (model, speed, brake, acceleration, stability, price in Cash)
    (prison_bus, 0.57, 0.83, 0.58, 0.75, 0),
    (box_truck, 0.79, 0.89, 0.80, 0.60, 2),
    (armored_truck, 0.50, 0.83, 0.50, 0.95, 4),
    (pickup_truck, 0.93, 0.94, 0.92, 0.55, 6),
    (heavy_truck, 0.68, 0.82, 0.43, 0.85, 8),
]


def showroom():
    floor = part("Floor", (0, 0, 0), (8, 1, 8), (0.22, 0.23, 0.26, 1), shape="plane")
    # The garage's hall, open toward the camera; it casts no shadow, so the sun still lights the stand.
    wall = Obj("Garage", pos=(0, 0, 4), rot=(0, 180, 0),
               comps=[comp("MeshRenderer", mesh="town/garage", castShadows=False)])
    stand = Obj("Stand", comps=[comp("ActionManager", actionType=4)])  # one slow turn every 15 s
    stand.add(part("Turntable", (0, 0.06, 0), (13.5, 0.06, 13.5), (0.32, 0.34, 0.38, 1), shape="cylinder"))
    stand.add(part("Rim", (0, 0.04, 0), (14.2, 0.04, 14.2), (0.85, 0.65, 0.15, 1), shape="cylinder"))
    for model, *_ in TRUCKS:
        t = model()
        t.pos = [0, 0.12, 0]
        t.rot = [0, 35, 0]
        stand.add(t)
    sun = Obj("Sun", rot=(48, -35, 0),
              comps=[comp("Light", type="directional", intensity=1.15, color=[1, 0.97, 0.9])])
    return [floor, wall, stand, sun]


def rating_row(name, label, y, color):
    row = at(Obj(name + "Row", comps=[rect(size=(380, 34))]), 0, y)
    row.add(ui_text("Label", label, pos=(-120, 0), size=(140, 34), font=F["caption"], align="middleLeft"))
    row.add(style.bar("Back", name, color, pos=(70, 0), size=(220, 18)))
    return row


def truck_selection(with_ads=True):
    script = "/truckSelection"
    stats = style.panel("Stats", anchor=(0, 0), pos=(230, 130), size=(420, 200))
    stats.add(ui_text("Heading", "Performance", pos=(0, 72), size=(380, 40), font=F["body"], color=GOLD))
    stats.add(rating_row("SpeedBar", "Speed", 30, style.BAR_GREEN))
    stats.add(rating_row("BrakeBar", "Brake", -6, style.BAR_RED))
    stats.add(rating_row("AccelerationBar", "Acceleration", -42, style.BAR_BLUE))
    stats.add(rating_row("StabilityBar", "Stability", -78, style.BAR_GOLD))

    cash = style.card("Cash", anchor=(1, 1), pos=(-150, -45), size=(260, 60))
    cash.add(ui_text("Label", "Cash", pos=(-70, 0), size=(100, 50), font=F["body"], color=GOLD))
    cash.add(ui_text("CashText", "0$", pos=(45, 0), size=(140, 50), font=F["label"]))

    buy_panel = style.panel("BuyDialogue", anchor=(0.5, 0), pos=(0, 120), size=(360, 130), active=False)
    buy_panel.add(ui_text("Locked", "Locked", pos=(0, 35), size=(340, 40), font=F["label"], color=style.BAD))
    buy_panel.add(ui_text("Price", "Price", pos=(-70, -20), size=(140, 40), font=F["body"]))
    buy_panel.add(ui_text("CostText", "0$", pos=(60, -20), size=(160, 40), font=F["label"], color=GOLD))

    # The two choices of driving controls, each with its selection mark "Image".
    panel = style.panel("ControlSelection", size=(620, 320), scale=(0, 0, 0))
    panel.add(ui_text("Heading", "Driving controls", pos=(0, 115), size=(560, 50), font=F["title"], color=GOLD))
    arrow = at(button("Arrow", "Arrow buttons", script, "onClickControlsButton", arg=0, size=(240, 120),
                      color=BUTTON_BLUE, font=F["body"], parent_path="/Canvas/ControlSelection"), -140, -10)
    arrow.add(style.card("Image", color=style.BAR_GREEN, pos=(0, -80), size=(200, 10)))
    steering = at(button("Steering", "Steering wheel", script, "onClickControlsButton", arg=1, size=(240, 120),
                         color=BUTTON_BLUE, font=F["body"], parent_path="/Canvas/ControlSelection"), 140, -10)
    # The arrow buttons are the driving controls' starting mode.
    steering.add(style.card("Image", color=style.BAR_GREEN, pos=(0, -80), size=(200, 10), active=False))
    panel.add(arrow, steering)

    children = [
        ui_text("Heading", "GARAGE", anchor=(0.5, 1), pos=(0, -45), size=(600, 70), font=F["headline"], color=WHITE),
        button("BackButton", "Back", script, "BackButton", anchor=(0, 1), pos=(100, -45), size=(160, 60),
               color=BUTTON_GREY),
        cash,
        button("ControlsButton", "Controls", script, "onClickControlButton", anchor=(1, 1), pos=(-150, -120),
               size=(200, 56), color=BUTTON_GREY, font=F["body"]),
        button("LeftButton", "<", script, "LeftButtonClicked", anchor=(0, 0.5), pos=(70, 40), size=(90, 120),
               font=F["display"]),
        button("RightButton", ">", script, "RightButtonClicked", anchor=(1, 0.5), pos=(-70, 40), size=(90, 120),
               font=F["display"]),
        stats,
        style.in_use_badge("InUse", anchor=(0.5, 1), pos=(0, -125)),
        buy_panel,
        button("BuyButton", "Buy", script, "BuyButtonClicked", anchor=(1, 0), pos=(-160, 80), size=(240, 90),
               color=BUTTON_ORANGE, font=F["title"], active=False),
        button("PlayButton", "Select", script, "SelectButtonClicked", anchor=(1, 0), pos=(-160, 80),
               size=(240, 90), color=BUTTON_GREEN, font=F["title"]),
        panel,
        loading_overlay(active=True),
    ]
    garage = Obj("truckSelection", comps=[comp(
        "truckSelection",
        trucks=[path_of("Stand", m().name) for m, *_ in TRUCKS],
        selectedTruck=0,
        speed=[t[1] for t in TRUCKS], brake=[t[2] for t in TRUCKS], acceleration=[t[3] for t in TRUCKS],
        stability=[t[4] for t in TRUCKS],
        speedBar="/Canvas/Stats/SpeedBarRow/Back/SpeedBar", brakeBar="/Canvas/Stats/BrakeBarRow/Back/BrakeBar",
        AccelerationBar="/Canvas/Stats/AccelerationBarRow/Back/AccelerationBar",
        stabilityBar="/Canvas/Stats/StabilityBarRow/Back/StabilityBar",
        cost=[t[5] for t in TRUCKS], lockStatus=[i != 0 for i in range(len(TRUCKS))],
        CashText="/Canvas/Cash/CashText", CostText="/Canvas/BuyDialogue/CostText",
        BuyDialogue="/Canvas/BuyDialogue", BuyButton="/Canvas/BuyButton", PlayButton="/Canvas/PlayButton",
        Loading="/Canvas/Loading", ControlSelection="/Canvas/ControlSelection",
        Steering="/Canvas/ControlSelection/Steering", Arrow="/Canvas/ControlSelection/Arrow",
        InUse="/Canvas/InUse")])
    cam = camera(pos=(0, 4.6, -14.5), rot=(13, 0, 0), clear=(0.05, 0.07, 0.12, 1), fov=45)
    return [cam] + showroom() + [canvas(children), garage] + services(with_ads)


# ---- the level map -------------------------------------------------------------------------------

LEVELS = 10
# Paging end-points: 1..4 are the four slots in view, 0 and 5 wait off-screen.
# The four slots fit a 4:3 screen (960 units wide) between the page controls.
PAGE_X = [-1200, -300, -100, 100, 300, 1200]
BUTTON_SIDE = 180
PAGE_Y = -10


def level_button(k):
    name = "Level%d" % (k + 1)
    side = BUTTON_SIDE
    x = PAGE_X[k + 1] if k < 4 else PAGE_X[5]
    b = Obj(name, pos=[x, PAGE_Y, 0], comps=[
        rect(size=(side, side)),
        comp("Image", color=list(BUTTON_BLUE), sprite=style.BUTTON_FRAME),
        # Every level ships locked; the map opens those reached.
        comp("Button", enabled=False, targetImage="/Canvas/Map/" + name,
             onClick=[{"target": "/levelSelectionScript", "method": "OnClickLevelButton", "arg": k}]),
    ])
    b.add(ui_text("Number", str(k + 1), pos=(0, 15), size=(side - 40, 120), font=F["hero"]))
    b.add(ui_text("Caption", "Mission", pos=(0, -70), size=(side - 40, 40), font=F["body"], color=style.MUTED))
    # A won level's stars and best time, in place of the caption (LevelRecords shows them).
    record = b.add(Obj("Record", active=False, comps=[rect(pos=(0, -58), size=(side - 20, 60))]))
    for s in range(3):
        record.add(ui_image("Star%d" % (s + 1), color=(0.3, 0.32, 0.4, 1), pos=(-34 + 34 * s, 8), size=(30, 30),
                            sprite="ui_star"))
    record.add(ui_text("BestTime", "", pos=(0, -18), size=(side - 40, 26), font=F["caption"], color=style.WHITE))
    # The chosen level's frame.
    b.add(style.framed(ui_image("Glow", color=GOLD, size=(side + 14, side + 14), active=False), style.OUTLINE_FRAME))
    lock = b.add(style.card("Lock", color=(0.05, 0.07, 0.12, 0.96), size=(side, side)))
    lock.add(style.framed(ui_image("Shackle", color=(0.75, 0.75, 0.78, 1), pos=(0, 30), size=(56, 56)),
                          style.OUTLINE_FRAME))
    lock.add(style.card("Body", color=(0.92, 0.72, 0.2, 1), pos=(0, -8), size=(84, 60)))
    # The tile's number under its padlock, so that a page of locked tiles still says which missions they are.
    lock.add(ui_text("Number", str(k + 1), pos=(0, -64), size=(side - 20, 50), font=F["title"],
                     color=(0.9, 0.9, 0.9, 1)))
    return b


def level_selection(with_ads=True):
    script = "/levelSelectionScript"
    level_map = Obj("Map", comps=[rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0))])
    for k, x in enumerate(PAGE_X):
        level_map.add(at(Obj("Position%d" % k, comps=[rect(size=(BUTTON_SIDE, BUTTON_SIDE))]), x, PAGE_Y))
    level_map.add(*[level_button(k) for k in range(LEVELS)])

    children = [
        full_screen("Background", (0.12, 0.26, 0.16, 1)),
        ui_image("RoadA", color=(0.2, 0.2, 0.22, 1), anchor=(0, 0.5), anchor_max=(1, 0.5), pos=(0, -10),
                 size=(0, 60)),
        ui_text("Heading", "SELECT MISSION", anchor=(0.5, 1), pos=(0, -50), size=(700, 70), font=F["headline"]),
        level_map,
        button("BackButton", "Back", script, "OnClickBackButton", anchor=(0, 1), pos=(100, -50), size=(160, 60),
               color=BUTTON_GREY),
        # The page controls: "NextPage" slides the buttons left (later missions
        # come into view), "PreviousPage" slides them back.
        button("PreviousPage", "<", script, "onClickRightButton", anchor=(0, 0.5), pos=(50, -10), size=(70, 140),
               font=F["display"]),
        button("NextPage", ">", script, "onClickLeftButton", anchor=(1, 0.5), pos=(-50, -10), size=(70, 140),
               font=F["display"]),
        button("PlayButton", "PLAY", script, "gameplayScene", anchor=(0.5, 0), pos=(0, 80), size=(300, 100),
               color=BUTTON_GREEN, font=F["headline"]),
        loading_overlay(active=False),
    ]
    chooser = Obj("levelSelectionScript", comps=[comp(
        "levelSelectionScript",
        mapButtons=["/Canvas/Map/Level%d" % (k + 1) for k in range(LEVELS)],
        positions=["/Canvas/Map/Position%d" % k for k in range(len(PAGE_X))],
        leftButton="/Canvas/NextPage", rightButton="/Canvas/PreviousPage",
        Loading="/Canvas/Loading"),
        comp("LevelRecords", tiles=["/Canvas/Map/Level%d" % (k + 1) for k in range(LEVELS)],
             earnedColor=list(style.GOLD), unearnedColor=[0.3, 0.32, 0.4, 1])])
    return [camera(clear=(0.08, 0.16, 0.10, 1)), canvas(children), chooser] + services(with_ads)


SCENES = {
    "MainMenu": main_menu,
    "TruckSelection": truck_selection,
    "LevelSelection": level_selection,
}


def main():
    for name, build in SCENES.items():
        written = [write_scene(name, build(with_ads=True)), write_fixture(name + "NoAds", build(with_ads=False))]
        if not CHECK:
            print("\n".join(written))
    return check_result("tools/scenegen/menus.py")


if __name__ == "__main__":
    sys.exit(main())
