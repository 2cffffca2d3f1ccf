"""The interface's one look, shared by every scene generator (the menus, the
garage, the mission and the stories): the palette, the steps of the font
sizes and the rounded frames of buttons, panels and fields.

The frames are sprites drawn by tools/make_ui_sprites.py. The window draws a
sprite named ui_frame_* nine-sliced and tinted with the image's colour, so
one white frame serves every colour and size:

    ui_frame_button   a face with a light top edge and a darker lip below
    ui_frame_panel    a panel whose body is darker than its rim
    ui_frame_field    a flat entry field with a darker rim
    ui_frame_flat     a plain rounded card (timer, counters, tiles)
    ui_frame_outline  the rim alone (the chosen level's frame)

    import style
    b = style.button("Play", "PLAY", "/menu", "play", size=(320, 110), color=style.GO, font=style.FONT["hero"])
    p = style.panel("Pause", size=(640, 420))
"""

from scene import Obj, comp, rect, ui_button, ui_image, ui_text

# ---- palette --------------------------------------------------------------------------

# Buttons, by what they do.
PRIMARY = (0.16, 0.42, 0.90, 1)   # go on, choose
GO = (0.15, 0.68, 0.33, 1)        # play, drive, confirm
ACCENT = (0.98, 0.58, 0.12, 1)    # buy, rate, clear
DANGER = (0.86, 0.25, 0.21, 1)    # leave, quit
NEUTRAL = (0.30, 0.35, 0.46, 1)   # back, secondary choices
QUIET = (0.0, 0.0, 0.0, 0.42)     # small links over a picture

# Surfaces. A panel's colour is its rim's: its body is drawn darker.
PANEL = (0.15, 0.20, 0.33, 0.96)
PANEL_WIN = (0.10, 0.36, 0.18, 0.96)
PANEL_LOSS = (0.46, 0.11, 0.10, 0.96)
CARD = (0.06, 0.08, 0.14, 0.78)   # flat cards over the game or a backdrop
TRACK = (0.16, 0.18, 0.24, 1)     # the unlit part of a bar
BACKDROP = (0.06, 0.10, 0.20, 1)  # the menus' screen colour
SHADE = (0.0, 0.0, 0.0, 0.62)     # dims the screen under a dialogue
FIELD = (0.96, 0.97, 0.99, 1)

# Texts.
WHITE = (1, 1, 1, 1)
MUTED = (0.78, 0.84, 0.95, 1)
GOLD = (1.0, 0.82, 0.25, 1)
INK = (0.07, 0.09, 0.15, 1)       # dark text on a light field
BAD = (1.0, 0.45, 0.40, 1)

# Bars and gauges.
BAR_GREEN = (0.25, 0.82, 0.38, 1)
BAR_RED = (0.96, 0.36, 0.30, 1)
BAR_BLUE = (0.32, 0.62, 1.0, 1)
BAR_GOLD = (0.98, 0.76, 0.20, 1)

# The speakers of a story's conversation, in the order they speak.
SPEAKERS = [(1.0, 0.80, 0.30), (0.45, 0.78, 1.0)]

# ---- font sizes (reference pixels of the 1280 x 720 canvas) ----------------------------

FONT = {
    "caption": 20,   # captions under icons, small links
    "body": 24,      # running text, rating labels
    "label": 28,     # button labels, values
    "title": 40,     # panel titles, big values
    "headline": 52,  # screen headings
    "display": 72,   # the game's name on the main screen
    "hero": 96,      # the title and the level numbers
}

# ---- frames ---------------------------------------------------------------------------

BUTTON_FRAME = "ui_frame_button"
PANEL_FRAME = "ui_frame_panel"
FIELD_FRAME = "ui_frame_field"
FLAT_FRAME = "ui_frame_flat"
OUTLINE_FRAME = "ui_frame_outline"


def framed(obj, frame=FLAT_FRAME):
    """Gives the object's image a frame; returns the object."""
    for c in obj.comps:
        if c["type"] == "Image":
            c["sprite"] = frame
    return obj


def hex_color(rgb):
    return "#" + "".join("%02x" % int(round(max(0.0, min(1.0, v)) * 255)) for v in rgb[:3])


def speaker(name, k):
    """A speaker's name marked with the colour of the k-th speaker."""
    return "<color=%s>%s</color>" % (hex_color(SPEAKERS[k % len(SPEAKERS)]), name)


# ---- pieces ---------------------------------------------------------------------------------

def button(name, label, target, method, arg=None, anchor=(0.5, 0.5), pos=(0, 0), size=(220, 70), color=PRIMARY,
           font=None, active=True, label_color=WHITE, self_path=None):
    """A labelled button on the button frame (see scene.ui_button)."""
    b = ui_button(name, label, target, method, arg=arg, anchor=anchor, pos=pos, size=size, color=color,
                  font=FONT["label"] if font is None else font, active=active, label_color=label_color,
                  self_path=self_path)
    # The label sits a little above the lip.
    for child in b.children:
        for c in child.comps:
            if c["type"] == "RectTransform":
                c["anchoredPosition"] = [0, 2]
    return framed(b, BUTTON_FRAME)


def icon_button(name, sprite, target, method, anchor=(0.5, 0.5), pos=(0, 0), size=(90, 90), self_path=None,
                caption=None):
    """A round icon button: the sprite carries its own backing; an optional caption below."""
    b = ui_button(name, "", target, method, anchor=anchor, pos=pos, size=size, color=WHITE, self_path=self_path)
    framed(b, sprite)
    b.children = []
    if caption:
        b.children = [ui_text("Label", caption, pos=(0, -size[1] / 2 - 16), size=(size[0] + 40, 28),
                              font=FONT["caption"], color=WHITE)]
    return b


def panel(name, color=PANEL, anchor=(0.5, 0.5), pos=(0, 0), size=(640, 420), active=True, scale=None,
          anchor_max=None):
    """A rounded panel."""
    return framed(ui_image(name, color=color, anchor=anchor, pos=pos, size=size, active=active, scale=scale,
                           anchor_max=anchor_max), PANEL_FRAME)


def card(name, color=CARD, anchor=(0.5, 0.5), pos=(0, 0), size=(200, 60), active=True, scale=None, **fields):
    """A flat rounded card."""
    return framed(ui_image(name, color=color, anchor=anchor, pos=pos, size=size, active=active, scale=scale,
                           **fields), FLAT_FRAME)


def in_use_badge(name, anchor=(0.5, 0.5), pos=(0, 0), active=False):
    """The garages' mark on the vehicle in use: a green card reading "IN USE"."""
    badge = card(name, color=GO, anchor=anchor, pos=pos, size=(200, 50), active=active)
    badge.add(ui_text("Label", "IN USE", size=(190, 46), font=FONT["label"], color=WHITE))
    return badge


def field(name, anchor=(0.5, 0.5), pos=(0, 0), size=(300, 60), active=True):
    """A light entry field (its text goes in INK)."""
    return framed(ui_image(name, color=FIELD, anchor=anchor, pos=pos, size=size, active=active), FIELD_FRAME)


def bar(name, fill_name, color, pos=(0, 0), size=(220, 18), amount=1.0):
    """A rating bar: a rounded track holding a fill of `color` named `fill_name`
    (the fill is drawn plain: a fill method is not nine-sliced)."""
    back = card(name, color=TRACK, pos=pos, size=size)
    back.add(ui_image(fill_name, color=color, size=(size[0] - 6, size[1] - 6), fillMethod="horizontal",
                      fillAmount=amount))
    return back


def text(name, words, role="body", **kw):
    """A text at one of the font steps."""
    return ui_text(name, words, font=FONT[role], **kw)


def speedometer(vehicle_paths, path, anchor=(0.5, 0), pos=(0, 112), size=200):
    """The mission's speedometer: the dial, the lit arc (filled by the Speedometer
    component with the reading), the digits and "km/h" under them. `path` is
    the speedometer's own absolute path."""
    s = Obj("Speedometer", comps=[rect(anchor=anchor, pos=pos, size=(size, size)),
                                  comp("Speedometer", vehicles=list(vehicle_paths), readout=path + "/Readout",
                                       arc=path + "/Arc")])
    s.add(ui_image("Dial", color=WHITE, size=(size, size), sprite="ui_gauge_face"))
    s.add(ui_image("Arc", color=BAR_GREEN, size=(size, size), sprite="ui_gauge_arc", fillMethod="radial360",
                   fillAmount=0.125))
    s.add(ui_text("Readout", "0", pos=(0, 6), size=(size - 60, 60), font=FONT["title"], color=WHITE))
    s.add(ui_text("Unit", "km/h", pos=(0, -32), size=(size - 80, 28), font=FONT["caption"], color=MUTED))
    return s
