"""The settings panel, shared by the title menu (menus.py) and the mission's pause panel (gameplay.py).

`settings_canvas_part(base)` is the panel's interface, a child "Settings" of the canvas at path `base`
(hidden until opened); `settings_controller(base, hide_while_open, scene_after_reset)` is the root object
"SettingsPanel" that runs it, and `graphics_toggle(base)` the root object "GraphicsToggle" whose label is
the panel's graphics row. Open it with a button bound to "/SettingsPanel" "onClickSettingsButton".
"""

import style
from scene import Obj, comp, rect, ui_image, ui_text

TARGET = "/SettingsPanel"
F = style.FONT
PANEL_SIZE = (760, 580)
ROW_SIZE = (680, 64)
ROWS_Y = (160, 80, 0, -80, -160)
DIM = (0.3, 0.32, 0.4, 1)


def _selected_mark(size):
    """Shown round the row the keys have chosen."""
    return style.framed(ui_image("Selected", color=style.GOLD, size=(size[0] + 16, size[1] + 12), active=False),
                        style.OUTLINE_FRAME)


def _stepper_row(name, label, y, less, more):
    """A volume: its name and value, a minus button, a bar and a plus button."""
    row = Obj(name, comps=[rect(pos=(0, y), size=ROW_SIZE)])
    row.add(_selected_mark(ROW_SIZE))
    row.add(ui_text("Value", label, pos=(-200, 0), size=(260, 56), font=F["label"], align="middleLeft"))
    row.add(style.button("Less", "\u2212", TARGET, less, pos=(20, 0), size=(64, 56), color=style.NEUTRAL,
                         font=F["title"]))
    row.add(style.bar("Bar", "Fill", style.BAR_BLUE, pos=(168, 0), size=(200, 20)))
    row.add(style.button("More", "+", TARGET, more, pos=(316, 0), size=(64, 56), color=style.NEUTRAL,
                         font=F["title"]))
    return row


def _button_row(name, label, target, method, y, color):
    row = style.button(name, label, target, method, pos=(0, y), size=(460, ROW_SIZE[1]), color=color,
                       font=F["label"])
    row.add(_selected_mark((460, ROW_SIZE[1])))
    return row


def settings_canvas_part(base):
    """The interface under the canvas at `base`: a dimmed screen, the panel and the reset's confirmation."""
    root = Obj("Settings", active=False, comps=[rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0))])
    root.add(ui_image("Shade", color=style.SHADE, anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)))
    panel = root.add(style.panel("Panel", size=PANEL_SIZE))
    panel.add(ui_text("Title", "Settings", pos=(0, PANEL_SIZE[1] / 2 - 48), size=(600, 60), font=F["title"]))
    panel.add(_stepper_row("MusicRow", "Music 100%", ROWS_Y[0], "onClickMusicLess", "onClickMusicMore"))
    panel.add(_stepper_row("SoundRow", "Sound 100%", ROWS_Y[1], "onClickSoundLess", "onClickSoundMore"))
    panel.add(_button_row("ControlsRow", "Controls: Arrows", TARGET, "onClickControlMode", ROWS_Y[2],
                          style.PRIMARY))
    panel.add(_button_row("GraphicsRow", "Graphics: Sharp", "/GraphicsToggle", "Toggle", ROWS_Y[3],
                          style.PRIMARY))
    panel.add(_button_row("ResetRow", "Reset progress", TARGET, "onClickResetProgress", ROWS_Y[4], style.DANGER))
    done = panel.add(_button_row("DoneRow", "Done", TARGET, "onClickCloseSettings", -242, style.GO))
    done.comps[0]["sizeDelta"] = [260, 64]
    confirm = root.add(Obj("Confirm", active=False, comps=[rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0))]))
    confirm.add(ui_image("Shade", color=style.SHADE, anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)))
    box = confirm.add(style.panel("Box", size=(620, 320)))
    box.add(ui_text("Title", "Reset all progress?", pos=(0, 105), size=(560, 56), font=F["title"]))
    box.add(ui_text("Body", "Cash, vehicles, open levels and best times are lost. Your settings stay.",
                    pos=(0, 25), size=(540, 90), font=F["body"], color=style.MUTED))
    box.add(style.button("ConfirmButton", "Reset", TARGET, "onClickConfirmReset", pos=(-130, -95), size=(220, 70),
                         color=style.DANGER))
    box.add(style.button("CancelButton", "Cancel", TARGET, "onClickCancelReset", pos=(130, -95), size=(220, 70),
                         color=style.NEUTRAL))
    return root


def settings_controller(base, hide_while_open=(), scene_after_reset="MainMenu"):
    S = base + "/Settings"
    P = S + "/Panel"
    return Obj("SettingsPanel", comps=[comp(
        "SettingsPanel", panel=S, confirmPanel=S + "/Confirm",
        musicText=P + "/MusicRow/Value", soundText=P + "/SoundRow/Value", controlText=P + "/ControlsRow/Label",
        musicBar=P + "/MusicRow/Bar/Fill", soundBar=P + "/SoundRow/Bar/Fill",
        rows=[P + "/" + r for r in ("MusicRow", "SoundRow", "ControlsRow", "GraphicsRow", "ResetRow", "DoneRow")],
        hideWhileOpen=list(hide_while_open), sceneAfterReset=scene_after_reset)])


def graphics_toggle(base):
    """The picture's quality: the panel's graphics row names the choice in force."""
    return Obj("GraphicsToggle", comps=[comp("GraphicsToggle", label=base + "/Settings/Panel/GraphicsRow/Label")])
