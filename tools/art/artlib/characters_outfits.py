"""What the story characters wear: one entry per .glb file of the `characters` group.

Plain data (no Blender), so the scene generators can read it too. Colours are the
display colours the stories used for their primitive people (0..1 RGB); each becomes
a cell of the file's palette texture.

Keys:
    body      "uniform" (a shirt with badge, collar and holster, the belt, a peaked cap) or
              "civilian" (plain clothes, hair or a beanie)
    shirt, trousers, shoes, skin, hair    colours
    hat       "cap", "beanie" or None (hair shows)
    hat_color the cap's or beanie's colour
    belt      the belt's colour, or None for none
    sleeves   "long" or "short"
    vest      a high-visibility vest's colour over the shirt, or None
    tie       a tie's colour (with a white shirt front), or absent
"""

WHITE = (0.95, 0.95, 0.97)
GOLD = (0.95, 0.78, 0.2)
SILVER = (0.8, 0.82, 0.85)

SKIN = {"light": (0.87, 0.7, 0.57), "tan": (0.72, 0.53, 0.4), "brown": (0.55, 0.38, 0.26),
        "fair": (0.93, 0.78, 0.66), "dark": (0.4, 0.27, 0.18)}
HAIR = {"black": (0.1, 0.08, 0.06), "brown": (0.35, 0.22, 0.1), "blond": (0.6, 0.45, 0.25),
        "grey": (0.42, 0.42, 0.42)}

_UNIFORM = {"body": "uniform", "hat": "cap", "shoes": (0.04, 0.04, 0.04), "belt": (0.05, 0.05, 0.05),
            "sleeves": "short", "vest": None}
_CIVILIAN = {"body": "civilian", "hat": None, "belt": None, "sleeves": "long", "vest": None}


def _outfit(base, **kw):
    o = dict(base)
    o.update(kw)
    return o


OUTFITS = {
    "officer": _outfit(_UNIFORM, shirt=(0.13, 0.22, 0.48), trousers=(0.07, 0.09, 0.18),
                       hat_color=(0.05, 0.07, 0.15), skin=SKIN["light"], hair=HAIR["brown"]),
    "officer_b": _outfit(_UNIFORM, shirt=(0.13, 0.22, 0.48), trousers=(0.07, 0.09, 0.18),
                         hat_color=(0.05, 0.07, 0.15), skin=SKIN["brown"], hair=HAIR["black"]),
    "officer_vest": _outfit(_UNIFORM, shirt=(0.13, 0.22, 0.48), trousers=(0.07, 0.09, 0.18),
                            hat_color=(0.05, 0.07, 0.15), skin=SKIN["tan"], hair=HAIR["black"],
                            vest=(0.85, 0.95, 0.1), sleeves="long"),
    "captain": _outfit(_UNIFORM, shirt=WHITE, trousers=(0.07, 0.09, 0.18), hat_color=(0.05, 0.07, 0.15),
                       skin=SKIN["fair"], hair=HAIR["grey"]),
    "marshal": _outfit(_UNIFORM, shirt=(0.74, 0.64, 0.44), trousers=(0.25, 0.18, 0.12),
                       hat_color=(0.2, 0.14, 0.08), shoes=(0.1, 0.07, 0.05), belt=(0.2, 0.12, 0.06),
                       skin=SKIN["brown"], hair=HAIR["black"]),
    "tactical": _outfit(_UNIFORM, shirt=(0.14, 0.15, 0.16), trousers=(0.12, 0.12, 0.13),
                        hat_color=(0.08, 0.08, 0.08), shoes=(0.03, 0.03, 0.03), belt=(0.35, 0.35, 0.3),
                        skin=SKIN["tan"], hair=HAIR["black"], sleeves="long"),
    "prisoner": _outfit(_CIVILIAN, shirt=(0.96, 0.45, 0.1), trousers=(0.93, 0.42, 0.08),
                        shoes=(0.9, 0.9, 0.9), skin=SKIN["tan"], hair=HAIR["black"], sleeves="short"),
    "prisoner_b": _outfit(_CIVILIAN, shirt=(0.96, 0.45, 0.1), trousers=(0.93, 0.42, 0.08),
                          shoes=(0.9, 0.9, 0.9), skin=SKIN["fair"], hair=HAIR["blond"], sleeves="short"),
    "prisoner_yellow": _outfit(_CIVILIAN, shirt=(0.95, 0.82, 0.15), trousers=(0.93, 0.8, 0.12),
                               shoes=(0.9, 0.9, 0.9), skin=SKIN["dark"], hair=HAIR["black"], sleeves="short"),
    "suit": _outfit(_CIVILIAN, shirt=(0.32, 0.33, 0.36), trousers=(0.28, 0.29, 0.31), shoes=(0.05, 0.05, 0.05),
                    skin=SKIN["light"], hair=HAIR["blond"], tie=(0.45, 0.08, 0.1)),
    "thief": _outfit(_CIVILIAN, shirt=(0.12, 0.12, 0.13), trousers=(0.18, 0.22, 0.36), hat="beanie",
                     hat_color=(0.55, 0.08, 0.08), shoes=(0.3, 0.3, 0.3), skin=SKIN["light"], hair=HAIR["brown"]),
    "fighter_red": _outfit(_CIVILIAN, shirt=(0.75, 0.12, 0.1), trousers=(0.2, 0.25, 0.42), shoes=(0.9, 0.9, 0.9),
                           skin=SKIN["brown"], hair=HAIR["black"], sleeves="short"),
    "fighter_green": _outfit(_CIVILIAN, shirt=(0.15, 0.5, 0.22), trousers=(0.15, 0.15, 0.17),
                             shoes=(0.2, 0.12, 0.08), skin=SKIN["fair"], hair=HAIR["blond"]),
    "fighter_white": _outfit(_CIVILIAN, shirt=(0.92, 0.92, 0.88), trousers=(0.3, 0.22, 0.15), hat="beanie",
                             hat_color=(0.1, 0.1, 0.35), shoes=(0.1, 0.1, 0.1), skin=SKIN["dark"],
                             hair=HAIR["black"], sleeves="short"),
}

# Outfits worn by more than one person at once come in looks of their own (another face, skin
# and hair), so two officers side by side are not twins: outfit -> its files.
VARIANTS = {"officer": ("officer", "officer_b"), "prisoner": ("prisoner", "prisoner_b")}

# The palette texture: a 4 x 4 grid of cells, one colour each. cell(name) gives its index.
CELLS = ["skin", "shirt", "trousers", "shoes", "hair", "hat", "belt", "gold", "eye", "pupil", "lips", "brow",
         "shirt_dark", "sole", "vest", "silver"]
GRID = 4


def cell(name):
    return CELLS.index(name)


def shade(c, f):
    return tuple(min(1.0, v * f) for v in c)


def palette(outfit):
    """The colour of each cell for an outfit, in CELLS order."""
    o = OUTFITS[outfit]
    hat = o.get("hat_color") or o["hair"]
    return [o["skin"], o["shirt"], o["trousers"], o["shoes"], o["hair"], hat, o.get("belt") or (0.05, 0.05, 0.05),
            GOLD, (0.95, 0.95, 0.93), (0.08, 0.06, 0.05), shade(o["skin"], 0.72), shade(o["hair"], 0.8),
            shade(o["shirt"], 0.72), (0.06, 0.06, 0.06), o.get("vest") or o.get("tie") or o["shirt"], SILVER]


def cell_uv(index):
    """The centre of a palette cell in UV space (v up)."""
    col, row = index % GRID, index // GRID
    return ((col + 0.5) / GRID, 1.0 - (row + 0.5) / GRID)

# The speeds (m/s) the walk and the run are keyed for at playback rate 1: a planted foot
# stays put while the body moves this fast (the scene generators set each walker's rate
# from his path's speed).
WALK_SPEED = 1.3
RUN_SPEED = 3.3
