"""Generates assets/scenes/Showroom.json: the one-scene menu flow.

The scene holds the run-wide components (game state, navigation, analytics,
sounds), the live 3D backdrop the main screen and the garage look at, and
the five screens as templates that the navigation manager copies:

    GDPR -> MainView -> SelectionView -> MapView -> LoadingView -> "GamePlay"

Interface layout is in the canvas's reference pixels (1280x720, y up).
Objects that tweens move (titles, the consent panel, the level buttons) are
placed by their transform position, an offset from the centre of their
parent's rectangle, because tweens move transforms; their end-points are
placed the same way in the same parent.

    python3 tools/scenegen/showroom.py
"""

import sys

import style
import townkit
import vehicles
from scene import CHECK, Obj, check_result, comp, path_of, rect, ui_image, ui_text, write_scene

SCENE = "Showroom"
HIDDEN = [0, 0, 0]  # notices and panels are hidden by a zero scale

# Colours and font sizes: the interface's one style (style.py).
NIGHT = (0.03, 0.05, 0.10, 0.82)
PANEL = style.PANEL
BLUE = style.PRIMARY
GREEN = style.GO
RED = style.DANGER
GREY = style.NEUTRAL
GOLD = style.GOLD
WHITE = style.WHITE
GOOD_NEWS = style.PANEL_WIN
F = style.FONT

ENGINE_START = "engine_start"
ENGINE_IDLE = "engine_idle"


# ---- small builders --------------------------------------------------------------

def canvas_root(name, component, order=1):
    """A screen template's root: a full-screen canvas carrying the screen's component."""
    return Obj(name, comps=[comp("Canvas", sortingOrder=order),
                            rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)),
                            component])


def moved(obj, x, y):
    """Places an interface object by its transform (see the module note)."""
    obj.pos = [x, y, 0]
    return obj


def end_point(name, x, y):
    """An invisible rectangle whose world position a tween moves something to."""
    return Obj(name, pos=[x, y, 0], comps=[rect(size=(10, 10))])


def notice(name, text, color=PANEL, size=(560, 120), pos=(0, -40)):
    """A pop-up notice: hidden at scale 0 until a screen grows it."""
    n = style.panel(name, color=color, pos=pos, size=size, scale=HIDDEN)
    n.add(ui_text("Text", text, size=(size[0] - 30, size[1] - 20), font=F["body"]))
    return n


def button(name, label, method, arg=None, target=".", **kw):
    return style.button(name, label, target, method, arg=arg, **kw)


def currency_bar():
    """The coin balance in the upper-right corner, with the add-currency control."""
    bar = style.card("TopBar", anchor=(1, 1), pos=(-190, -40), size=(340, 60))
    bar.add(ui_image("Coin", color=GOLD, pos=(-140, 0), size=(36, 36), sprite="ui_disc"))
    bar.add(ui_text("Currency", "0", pos=(-20, 0), size=(180, 50), font=F["label"], align="middleLeft"))
    bar.add(button("AddCurrency", "+", "OnAddCurrencyButtonClicked", pos=(130, 0), size=(56, 48), color=GREEN))
    return bar


# ---- the backdrop ------------------------------------------------------------------

def box(name, pos, scale, color, shape="cube", rot=None):
    return Obj(name, pos=pos, rot=rot, scale=scale, comps=[comp("MeshRenderer", shape=shape, color=list(color))])


def vehicle_model(name, kind):
    """The mission's vehicle of that kind (tools/scenegen/vehicles.py)."""
    return vehicles.model(kind, name)


def live_scene():
    live = Obj("LiveScene", tag="LiveScene")

    env = live.add(Obj("Environment", active=False))
    env.add(box("Ground", [0, 0, 0], [80, 1, 80], (1, 1, 1, 1), shape="plane"))
    env.add(box("Road", [0, 0.02, 0], [8, 0.02, 80], (1, 1, 1, 1)))
    # The mission's own surfaces: grass, asphalt, and a pavement with its kerb on each side.
    env.children[-2].comps[0].update(material="grassMat", castShadows=False)
    env.children[-1].comps[0].update(material="asphaltMat", castShadows=False)
    for name, x in (("KerbW", -4.2), ("KerbE", 4.2)):
        kerb = env.add(box(name, [x, 0.09, 0], [0.4, 0.18, 80], (1, 1, 1, 1)))
        kerb.comps[0].update(material="kerbMat", castShadows=False)
    for name, x in (("PavementW", -5.9), ("PavementE", 5.9)):
        pave = env.add(box(name, [x, 0.015, 0], [3, 0.03, 80], (1, 1, 1, 1)))
        pave.comps[0].update(material="pavementMat", castShadows=False)
    # The depot the convoy leaves from: a row of the town's buildings along the road's west side,
    # a watchtower and railings across it, lamps and trees on the verges.
    for name, kind, z in (("Depot", "facade_b", 12), ("DepotNorth", "facade_a", 33), ("DepotSouth", "facade_d", -8),
                          ("DepotFar", "facade_e", -30)):
        w, d, _ = townkit.KIT[kind]
        env.add(townkit.piece(name, "town/" + kind, (-7 - d / 2, z), 90))
    env.add(townkit.piece("Tower", "town/prison_tower", (15, 22)))
    # The garage round the stand, open toward the garage's camera; it casts no shadow, so the
    # sun still lights the vehicle on show.
    env.add(townkit.piece("Garage", "town/garage", (30, 4), 180, castShadows=False))
    env.add(box("Stand", [30, 0.15, 0], [13, 0.3, 13], (0.7, 0.7, 0.75, 1), shape="cylinder"))
    for k in range(12):
        env.add(townkit.furniture("Fence%02d" % (k + 1), "fence", (8.5, -8.75 + 2.5 * k), 90))
    for k, z in enumerate((-14, 8, 30)):
        env.add(townkit.street_lamp("Lamp%d" % (k + 1), (-5, z), 90, {"type": "point", "intensity": 1.4, "range": 24,
                                                                    "color": [1.0, 0.84, 0.6], "atNight": True}))
    env.add(townkit.furniture("BusStop", "bus_stop", (5.6, -4), 270))
    env.add(townkit.furniture("Bench", "bench", (5.2, 20), 270))
    env.add(townkit.furniture("Bin", "bin", (5.2, 21.8), 270))
    for i, (x, z) in enumerate(((10.5, -20), (7, 30), (6.5, -28), (-6, 45))):
        env.add(townkit.tree("Tree%d" % (i + 1), (x, z), i))

    # Both views frame the mission's full-size vehicles (the bus is 11 m long): the main view from
    # ahead and to the right, the garage's from farther back.
    live.add(Obj("MainViewCamera", active=False, pos=[6.0, 2.6, 9.5], rot=[7, 210, 0],
                 comps=[comp("Camera", fieldOfView=55, far=400, clearColor=[0.45, 0.62, 0.82, 1], depth=1)]))
    live.add(Obj("SelectionViewCamera", active=False, pos=[30, 4.4, -16.5], rot=[10, 0, 0],
                 comps=[comp("Camera", fieldOfView=50, far=400, clearColor=[0.2, 0.24, 0.32, 1], depth=1)]))

    # The main screen's truck: its engine sounds play on its own source, and
    # its animation (a roll forward and a settle) runs once per run.
    truck = vehicle_model("MainViewTruck", "bus")
    truck.active = False
    truck.pos = [0, 0, 0]
    truck.comps += [
        comp("AudioSource", playOnAwake=False, volume=0.9, category="effects"),
        comp("Animator", enabled=False, defaultState="TruckShow", states=[
            {"name": "TruckShow", "duration": 3, "loop": False, "tracks": [
                {"property": "position", "keys": [[0, [0, 0, -3]], [1.6, [0, 0, 0.2]], [2.2, [0, 0, 0]],
                                                  [3, [0, 0, 0]]]},
                {"property": "rotation", "keys": [[0, [0, 0, 0]], [1.6, [-1.5, 0, 0]], [2.2, [0.8, 0, 0]],
                                                  [3, [0, 0, 0]]]},
            ]}]),
    ]
    live.add(truck)

    # The garage's stand: one model shown at a time, in catalog order.
    stand = live.add(Obj("SelectionViewTrucks", pos=[30, 0.3, 0], rot=[0, 215, 0]))
    for k, kind in enumerate(vehicles.KINDS):
        model = vehicle_model("Truck%d" % (k + 1), kind)
        model.active = False
        model.pos = [0, 0.3, 0]
        stand.add(model)
    return live


# ---- the screens -----------------------------------------------------------------

def consent_screen():
    root = canvas_root("GDPR", comp("GDPRConsent", publisher="KESTRELPLAY", nextScene="MAINMENU",
                                    popup="./Popup", popupEndPoint="./PopupEndPoint"))
    root.add(ui_image("Shade", color=NIGHT, anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)))
    # The panel starts above the screen and drops to its end-point.
    popup = moved(style.panel("Popup", size=(760, 440)), 0, 720)
    popup.add(ui_text("Title", "Your privacy", pos=(0, 160), size=(700, 60), font=F["title"]))
    popup.add(ui_text("Body", "We keep your progress on this device and show ads to keep the game free.\n"
                              "Agree to carry on, or read how we use your data.",
                      pos=(0, 40), size=(680, 150), font=F["body"]))
    popup.add(button("IAgree", "I AGREE", "OnIAgreeButtonClicked", target=".", pos=(0, -100),
                     size=(300, 76), color=GREEN, font=F["title"]))
    popup.add(button("PrivacyPolicy", "Privacy policy", "OnPrivacyPolicyButtonClicked", target=".",
                     pos=(0, -180), size=(260, 50), color=GREY, font=F["body"]))
    root.add(popup)
    root.add(end_point("PopupEndPoint", 0, 0))
    return root


def main_screen():
    root = canvas_root("MainView", comp(
        "MainView", quitPopup="./QuitPopup", currency="./TopBar/Currency",
        videoCoinsRewardedMsg="./CoinsRewarded", videoNotAvailableMsg="./VideoNotAvailable",
        LoadingImage="./LoadingImage", EngineStartSound=ENGINE_START, EngineRunningSound=ENGINE_IDLE))
    root.add(ui_text("Title", "CONVOY", anchor=(0, 1), pos=(250, -70), size=(460, 90), font=F["display"]))
    root.add(ui_text("Subtitle", "Police transport", anchor=(0, 1), pos=(250, -135), size=(460, 40), font=F["body"]))
    root.add(currency_bar())
    root.add(button("Play", "PLAY", "OnPlayButtonClicked", anchor=(0, 0), pos=(230, 250), size=(300, 90),
                    color=GREEN, font=F["title"]))
    root.add(button("RateUs", "Rate us", "OnRateUsButtonClicked", anchor=(0, 0), pos=(150, 140), size=(140, 56),
                    font=F["caption"]))
    root.add(button("MoreFun", "More games", "OnMoreFunButtonClicked", anchor=(0, 0), pos=(310, 140),
                    size=(160, 56), font=F["caption"]))
    root.add(button("Reward", "Free coins", "OnRewardButtonClicked", anchor=(1, 0), pos=(-150, 140),
                    size=(200, 60), color=style.ACCENT, font=F["body"]))
    root.add(button("PrivacyPolicy", "Privacy policy", "OnPrivacyPolicyButtonClicked", anchor=(0, 0),
                    pos=(150, 60), size=(180, 44), color=style.QUIET, font=F["caption"]))
    root.add(notice("CoinsRewarded", "Coins added to your balance!", color=GOOD_NEWS))
    root.add(notice("VideoNotAvailable", "No video is available right now. Try again later."))

    quit_popup = style.panel("QuitPopup", size=(560, 260), scale=HIDDEN)
    quit_popup.add(ui_text("Question", "Leave the convoy?", pos=(0, 60), size=(500, 60), font=F["title"]))
    quit_popup.add(button("Yes", "YES", "OnQuitYesButtonClicked", target=".", pos=(-120, -60),
                          size=(180, 64), color=RED))
    quit_popup.add(button("No", "NO", "OnQuitNoButtonClicked", target=".", pos=(120, -60),
                          size=(180, 64), color=GREEN))
    root.add(quit_popup)

    loading = ui_image("LoadingImage", color=(0.04, 0.05, 0.08, 1), anchor=(0, 0), anchor_max=(1, 1), size=(0, 0),
                       active=False)
    loading.add(ui_text("Text", "Loading...", pos=(0, 0), size=(400, 80), font=F["title"]))
    root.add(loading)
    return root


def rating_row(name, label, y):
    row = Obj(name, comps=[rect(pos=(0, y), size=(420, 44))])
    row.add(ui_text("Label", label, pos=(-140, 0), size=(140, 40), font=F["body"], align="middleLeft"))
    row.add(style.card("Back", color=style.TRACK, pos=(40, 0), size=(200, 18)))
    row.add(ui_image("Bar", color=style.BAR_GREEN, pos=(40, 0), size=(194, 12), fillMethod="horizontal"))
    row.add(ui_text("Value", "0%", pos=(175, 0), size=(70, 40), font=F["body"], align="middleRight"))
    return row


def control_choice(name, label, code, x):
    choice = button(name, label, "OnArrowSteerClick", arg=code, target=".", pos=(x, -20),
                    size=(170, 110), color=GREY, font=F["body"])
    # The selection mark; the screen turns it on for the chosen control.
    choice.add(style.card("Image", color=style.BAR_GREEN, pos=(0, 44), size=(150, 10), active=False))
    return choice


def selection_screen():
    root = canvas_root("SelectionView", comp(
        "SelectionView", title="./Title", titleEndPoint="./TitleEndPoint", currency="./TopBar/Currency",
        lessCurrencyMsg="./LessCurrency", vehicleUnlockedMsg="./VehicleUnlocked",
        videoCoinsRewardedMsg="./CoinsRewarded", videoNotAvailableMsg="./VideoNotAvailable",
        lockSprite="./Lock", buyButton="./Buy", priceText="./Lock/Price", goButton="./Go",
        handlingBar="./Ratings/Handling/Bar", gripBar="./Ratings/Grip/Bar",
        suspensionBar="./Ratings/Suspension/Bar", handlingText="./Ratings/Handling/Value",
        gripText="./Ratings/Grip/Value", suspensionText="./Ratings/Suspension/Value",
        ControlSelection="./ControlSelection", Steering="./ControlSelection/Steering",
        Arrow="./ControlSelection/Arrow", Joystick="./ControlSelection/Joystick", inUseMark="./InUse"))
    # The title drops from above the screen to its end-point.
    root.add(moved(ui_text("Title", "GARAGE", size=(400, 80), font=F["headline"]), 0, 460))
    root.add(end_point("TitleEndPoint", 0, 300))
    root.add(currency_bar())
    root.add(button("Back", "<", "OnBackButtonClicked", anchor=(0, 1), pos=(60, -40), size=(72, 60), color=GREY))
    root.add(button("LeftArrow", "<", "OnLeftArrowButtonClicked", pos=(-420, 0), size=(80, 110)))
    root.add(button("RightArrow", ">", "OnRightArrowButtonClicked", pos=(420, 0), size=(80, 110)))

    ratings = style.panel("Ratings", anchor=(0, 0), pos=(250, 130), size=(440, 170))
    ratings.add(rating_row("Handling", "Handling", 50))
    ratings.add(rating_row("Grip", "Grip", 0))
    ratings.add(rating_row("Suspension", "Suspension", -50))
    root.add(ratings)

    lock = style.card("Lock", pos=(0, -150), size=(260, 70), active=False)
    lock.add(style.card("Padlock", color=GOLD, pos=(-90, -4), size=(40, 34)))
    lock.add(ui_text("Price", "0", pos=(25, 0), size=(170, 60), font=F["title"]))
    root.add(lock)
    # Where the lock shows on a locked vehicle, the mark of the one in use.
    root.add(style.in_use_badge("InUse", pos=(0, -150)))
    root.add(button("Buy", "BUY", "OnBuyButtonClicked", anchor=(1, 0), pos=(-170, 120), size=(240, 80),
                    color=style.ACCENT, font=F["title"], active=False))
    root.add(button("Go", "GO", "OnPlayButtonClicked", anchor=(1, 0), pos=(-170, 120), size=(240, 80),
                    color=GREEN, font=F["title"], active=False))
    root.add(button("Controls", "Controls", "OnControlSelectionButtonClick", anchor=(1, 0), pos=(-170, 40),
                    size=(200, 52), color=GREY, font=F["body"]))

    panel = style.panel("ControlSelection", size=(640, 260), scale=HIDDEN)
    panel.add(ui_text("Title", "Driving controls", pos=(0, 90), size=(600, 50), font=F["title"]))
    panel.add(control_choice("Steering", "Steering wheel", 0, -200))
    panel.add(control_choice("Arrow", "Arrows", 1, 0))
    panel.add(control_choice("Joystick", "Joystick", 2, 200))
    root.add(panel)

    root.add(notice("LessCurrency", "Not enough coins for this truck."))
    root.add(notice("VehicleUnlocked", "Truck unlocked!", color=GOOD_NEWS))
    root.add(notice("CoinsRewarded", "Coins added to your balance!", color=GOOD_NEWS))
    root.add(notice("VideoNotAvailable", "No video is available right now. Try again later."))
    return root


# Paging: four level buttons in view on end-points 1..4; end-points 0 and 5
# lie outside the screen, where the buttons wait that are out of view.
# (far enough out to stay hidden on screens as wide as 21:9, with the banner up).
END_X = [-1400, -375, -125, 125, 375, 1400]
MAP_Y = 10


def level_button(n):
    b = button("Level%d" % n, str(n), "OnLevelButtonClicked", arg=n, target=".", size=(200, 200),
               color=BLUE, font=F["headline"])
    b.pos = [END_X[n] if n <= 4 else END_X[5], MAP_Y, 0]
    b.children[0].comps[0]["anchoredPosition"] = [0, 20]  # the number sits above the stars
    # Drawn over the button: the chosen level's highlight, the lock, the stars.
    b.add(style.framed(ui_image("Glow", color=GOLD, size=(216, 216), active=False), style.OUTLINE_FRAME))
    lock = b.add(style.card("Lock", color=(0.05, 0.07, 0.12, 0.9), size=(200, 200)))
    lock.add(style.framed(ui_image("Shackle", color=(0.75, 0.75, 0.78, 1), pos=(0, 36), size=(40, 44)),
                          style.OUTLINE_FRAME))
    lock.add(style.card("Padlock", color=GOLD, pos=(0, 10), size=(58, 44)))
    # The level's number under the padlock (the button's own is behind it).
    lock.add(ui_text("Number", str(n), pos=(0, -45), size=(180, 48), font=F["title"]))
    stars = b.add(Obj("Stars", comps=[rect(pos=(0, -62), size=(180, 50))]))
    for s in (1, 2, 3):
        star = stars.add(ui_image("Star%d" % s, color=(0.2, 0.2, 0.25, 1), pos=((s - 2) * 52, 0), size=(42, 42),
                                  sprite="ui_star"))
        star.add(ui_image("Gold", color=GOLD, size=(34, 34), sprite="ui_star"))
    return b


def map_screen():
    levels = ["./Map/Level%d" % n for n in range(1, 16)]
    root = canvas_root("MapView", comp(
        "MapView", currency="./TopBar/Currency", title="./Title", titleEndPoint="./TitleEndPoint",
        videoCoinsRewardedMsg="./CoinsRewarded", videoNotAvailableMsg="./VideoNotAvailable", upgrade="./Upgrade",
        handlingText="./HudInfo/Handling/Value", gripText="./HudInfo/Grip/Value",
        suspensionText="./HudInfo/Suspension/Value", map="./Map", hudInfo="./HudInfo", levels=levels,
        mapButtons=levels, positions=["./Map/End%d" % i for i in range(6)],
        leftButton="./LeftButton", rightButton="./RightButton"))
    root.add(ui_image("Shade", color=(0.06, 0.09, 0.14, 0.8), anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)))
    root.add(moved(ui_text("Title", "SELECT LEVEL", size=(520, 80), font=F["headline"]), 0, 460))
    root.add(end_point("TitleEndPoint", 0, 300))
    root.add(currency_bar())
    root.add(button("Back", "<", "OnBackButtonClicked", anchor=(0, 1), pos=(60, -40), size=(72, 60), color=GREY))

    # The map pops in from scale 0; its buttons and end-points share its space.
    m = Obj("Map", pos=[0, 60, 0], scale=HIDDEN, comps=[rect(size=(1000, 240))])
    for i, x in enumerate(END_X):
        m.add(end_point("End%d" % i, x, MAP_Y))
    for n in range(1, 16):
        m.add(level_button(n))
    root.add(m)
    # The left control moves the map left, bringing higher levels into view.
    root.add(button("LeftButton", ">", "onClickLeftButton", pos=(590, 60), size=(70, 110)))
    root.add(button("RightButton", "<", "onClickRightButton", pos=(-590, 60), size=(70, 110)))

    hud = style.panel("HudInfo", pos=(0, -230), size=(900, 130), scale=HIDDEN)
    for i, (name, label) in enumerate((("Handling", "Handling"), ("Grip", "Grip"), ("Suspension", "Suspension"))):
        row = hud.add(Obj(name, comps=[rect(pos=(-300 + i * 190, 0), size=(180, 100))]))
        row.add(ui_text("Label", label, pos=(0, 22), size=(180, 36), font=F["body"]))
        row.add(ui_text("Value", "0%", pos=(0, -18), size=(180, 44), font=F["title"]))
    hud.add(button("Play", "PLAY", "OnPlayButtonClicked", target=".", pos=(320, 0), size=(200, 80),
                   color=GREEN, font=F["title"]))
    root.add(hud)

    root.add(notice("CoinsRewarded", "Coins added to your balance!", color=GOOD_NEWS))
    root.add(notice("VideoNotAvailable", "No video is available right now. Try again later."))
    # Stays up until its own control dismisses it: the control plays the
    # notice's "Dismiss" state, which puts its scale back to 0.
    upgrade = style.panel("Upgrade", size=(620, 240), scale=HIDDEN)
    upgrade.comps.append(comp("Animator", states=[
        {"name": "Dismiss", "duration": 0.05, "loop": False,
         "tracks": [{"property": "scale", "keys": [[0, HIDDEN], [0.05, HIDDEN]]}]}]))
    upgrade.add(ui_text("Text", "This level needs a better truck.\nBuy one in the garage first.", pos=(0, 40),
                        size=(580, 110), font=F["body"]))
    upgrade.add(style.button("Close", "OK", "./Upgrade", "play", arg="Dismiss", pos=(0, -70), size=(160, 60),
                             color=GREEN))
    root.add(upgrade)
    return root


def loading_screen():
    root = canvas_root("LoadingView", comp("LoadingView"), order=2)
    cover = root.add(ui_image("Cover", color=(0.04, 0.05, 0.08, 1), anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)))
    cover.add(ui_text("Text", "Loading mission...", size=(600, 80), font=F["title"]))
    cover.add(ui_text("Hint", "Stop at every gate and type the code to pass.", pos=(0, -80), size=(800, 50),
                      font=F["body"], color=(0.8, 0.85, 0.9, 1)))
    return root


# ---- the scene ---------------------------------------------------------------------

def build():
    roots = [
        Obj("GameManager", comps=[comp("GameManager", ShowDebugLogs=True)]),
        Obj("UniversalAnalytics", comps=[comp("UniversalAnalytics", showDebugLogs=True)]),
        Obj("SoundManager", comps=[
            comp("SoundManager", backgroundLoop=path_of("SoundManager", "Music"), buttonClick="click",
                 failure="failure", success="success", popupSound="popup", GateOpenSound="gate"),
            comp("AudioSource", playOnAwake=False, category="effects")],
            children=[Obj("Music", comps=[comp("AudioSource", clip="music", loop=True, volume=0.35, category="music")])]),
        Obj("Main Camera", tag="MainCamera", pos=[0, 6, -18], rot=[12, 0, 0],
            comps=[comp("Camera", fieldOfView=60, far=500, clearColor=[0.08, 0.1, 0.16, 1], depth=0)]),
        Obj("Sun", rot=[50, -30, 0],
            comps=[comp("Light", type="directional", intensity=1.1, color=[1, 0.96, 0.9])]),
        live_scene(),
        Obj("NavigationManager", comps=[comp(
            "NavigationManager", launchScene="GDPR", GDPR="GDPR", mainMenu="MainView", selection="SelectionView",
            map="MapView", loading="LoadingView")]),
    ]
    templates = {
        "GDPR": consent_screen(),
        "MainView": main_screen(),
        "SelectionView": selection_screen(),
        "MapView": map_screen(),
        "LoadingView": loading_screen(),
    }
    return roots, templates


if __name__ == "__main__":
    roots, templates = build()
    path = write_scene(SCENE, roots, templates=templates)
    if not CHECK:
        print(path)
    sys.exit(check_result("tools/scenegen/showroom.py"))
