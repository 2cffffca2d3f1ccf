#!/usr/bin/env python3
"""Plays the game in its window the way a person does, on the X display in
$DISPLAY: mouse clicks (the game takes the mouse as a finger), keys and the
window losing focus, sent through the X server's test extension (libXtst).
Reads what happened from the game's log. Standard library only.

  play.py GAME WORKDIR

1. The menus: the title's ad card is closed with its close control; PLAY,
   the garage's Select and the level map's PLAY take the player into the
   mission; the choices are saved when the game is told to stop.
2. A mission: Drive, the arrow key held, then the window loses focus: the
   mission pauses as its pause button does (the pause asks for an ad card).
3. Escape on the title quits the game.
"""

import ctypes
import os
import re
import signal
import subprocess
import sys
import time

CARD_CLOSE = (998, 152)   # the ad card's close control, in a 1280x720 window
TITLE_PLAY = (640, 434)
GARAGE_SELECT = (1120, 640)
LEVELS_PLAY = (640, 640)
MISSION_DRIVE = (640, 520)
CUTSCENE_SKIP = (1170, 60)  # over nothing that answers when the level has no cut-scene

XK_UP, XK_ESCAPE = 0xFF52, 0xFF1B


class Display:
    def __init__(self):
        self.x = ctypes.CDLL("libX11.so.6")
        self.t = ctypes.CDLL("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                      ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                      ctypes.POINTER(ctypes.c_uint)]
        self.x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                                 ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                                 ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        self.t.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                ctypes.c_ulong]
        self.t.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        # Xlib's own handler ends the process on any protocol error; a focus
        # request for a window that is not mapped yet fails with BadMatch,
        # which focus() waits out instead.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.x.XSetErrorHandler.argtypes = [handler_type]
        self.x_errors = 0

        def on_error(_display, _event):
            self.x_errors += 1
            return 0

        self._on_error = handler_type(on_error)  # kept alive as long as the display
        self.x.XSetErrorHandler(self._on_error)
        self.d = self.x.XOpenDisplay(None)
        if not self.d:
            raise RuntimeError("cannot open the X display %r" % os.environ.get("DISPLAY"))
        self.root = self.x.XDefaultRootWindow(self.d)
        self.window, self.origin = None, (0, 0)

    def find(self, title, timeout):
        """Waits for a window named `title` and gives it the keyboard."""
        end = time.time() + timeout
        while time.time() < end:
            w = self._find(self.root, title.encode())
            if w:
                self.window = w
                x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
                self.x.XTranslateCoordinates(self.d, w, self.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                             ctypes.byref(child))
                self.origin = (x.value, y.value)
                self.focus(True)
                return
            time.sleep(0.2)
        raise RuntimeError("no window named %r appeared" % title)

    def _find(self, w, title):
        name = ctypes.c_char_p()
        if self.x.XFetchName(self.d, w, ctypes.byref(name)) and name.value:
            hit = name.value == title
            self.x.XFree(name)
            if hit:
                return w
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.d, w, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                                 ctypes.byref(n)):
            return None
        kids = [children[i] for i in range(n.value)]
        if children:
            self.x.XFree(children)
        for k in kids:
            found = self._find(k, title)
            if found:
                return found
        return None

    def focus(self, on, timeout=10.0):
        # RevertToPointerRoot = 1; without a window manager, focus on the root takes it from the game.
        # A window that is not mapped yet cannot take the focus: try again until it can.
        end = time.time() + timeout
        while True:
            before = self.x_errors
            self.x.XSetInputFocus(self.d, self.window if on else self.root, 1, 0)
            self.x.XSync(self.d, 0)
            if self.x_errors == before:
                return
            if time.time() > end:
                raise RuntimeError("the window never took the keyboard focus")
            time.sleep(0.1)

    def click(self, pos):
        x, y = self.origin[0] + pos[0], self.origin[1] + pos[1]
        self.t.XTestFakeMotionEvent(self.d, -1, x, y, 0)
        self.x.XFlush(self.d)
        time.sleep(0.1)
        self.t.XTestFakeButtonEvent(self.d, 1, 1, 0)
        self.x.XFlush(self.d)
        time.sleep(0.15)
        self.t.XTestFakeButtonEvent(self.d, 1, 0, 0)
        self.x.XFlush(self.d)

    def key(self, keysym, down):
        self.t.XTestFakeKeyEvent(self.d, self.x.XKeysymToKeycode(self.d, keysym), 1 if down else 0, 0)
        self.x.XFlush(self.d)


class Game:
    """The game running in its window, with its log read as it is written."""

    def __init__(self, exe, workdir, name, args):
        self.logfile = os.path.join(workdir, name + ".log")
        self.out = open(self.logfile, "w")
        env = dict(os.environ, CONVOY_AUDIO="off")
        self.proc = subprocess.Popen([exe] + args, stdout=self.out, stderr=subprocess.STDOUT, env=env,
                                     stdin=subprocess.DEVNULL)
        self.seen = 0  # log characters already looked at by wait()

    def text(self):
        with open(self.logfile, errors="replace") as f:
            return f.read()

    def wait(self, pattern, timeout):
        """Waits for a log line matching `pattern` after the last one waited for."""
        end = time.time() + timeout
        rx = re.compile(pattern)
        while time.time() < end:
            log = self.text()
            m = rx.search(log, self.seen)
            if m:
                self.seen = m.end()
                return
            if self.proc.poll() is not None:
                raise RuntimeError("the game ended (exit %d) before logging %r" % (self.proc.returncode, pattern))
            time.sleep(0.1)
        raise RuntimeError("the game did not log %r within %g s" % (pattern, timeout))

    def card_up(self):
        shown = [m.start() for m in re.finditer(r"Ads: (interstitial|video ad|rewarded video) shown", self.text())]
        gone = [m.start() for m in re.finditer(r"Ads: (interstitial|video ad|rewarded video) "
                                               r"(closed|finished|skipped|failed)", self.text())]
        return bool(shown) and (not gone or gone[-1] < shown[-1])

    def stop(self, timeout=20):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)  # the window is asked to close
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise RuntimeError("the game did not end within %g s of being asked to" % timeout)
        finally:
            self.out.close()


def press(x, game, pos):
    """Clicks at `pos`, first closing an ad card that is in the way with its close control."""
    if game.card_up():
        x.click(CARD_CLOSE)
        game.wait(r"Ads: (interstitial|video ad|rewarded video) (closed|finished|skipped)", 5)
    x.click(pos)


def menus(exe, work, x):
    # The publisher's caps hold back interstitials in the first minute of a
    # run; lifted here, so that the title's card comes up to be closed.
    game = Game(exe, work, "menus", ["--prefs", os.path.join(work, "menus.sqlite3"),
                                     "--ad-setting", "interstitialStartDelay=0"])
    try:
        x.find("Convoy", 30)
        game.wait(r"Ads: banner shown", 20)
        # The title asks for an ad card 3 s in; it stays up until it is closed.
        game.wait(r"Ads: interstitial shown", 20)
        time.sleep(0.5)
        x.click(CARD_CLOSE)
        game.wait(r"Ads: interstitial closed", 5)
        press(x, game, TITLE_PLAY)
        game.wait(r"Scene TruckSelection", 10)
        time.sleep(1.0)
        press(x, game, GARAGE_SELECT)
        game.wait(r"truck selected is0", 5)
        game.wait(r"Scene LevelSelection", 10)
        time.sleep(1.0)
        press(x, game, LEVELS_PLAY)
        if "which level is going to played0" not in game.text():
            time.sleep(1.0)  # a card that came up as the first click landed
            press(x, game, LEVELS_PLAY)
        game.wait(r"which level is going to played0", 5)
        game.wait(r"Scene GamePlay", 10)
    finally:
        rc = game.stop()
    if rc != 0:
        raise RuntimeError("the game ended with exit %d after being asked to close" % rc)
    return game


def mission(exe, work, x, prefs):
    game = Game(exe, work, "mission", ["--prefs", prefs, "--scene", "GamePlay"])
    try:
        x.find("Convoy", 30)
        game.wait(r"Scene GamePlay", 20)
        for _ in range(8):  # the level's cut-scene, skipped once its Skip button is up
            time.sleep(1.0)
            press(x, game, CUTSCENE_SKIP)
        time.sleep(5.0)  # the hand-off and the fade from black (which holds presses back)
        press(x, game, MISSION_DRIVE)
        time.sleep(0.5)
        x.key(XK_UP, True)
        time.sleep(1.5)
        if "showAdmobInter" in game.text()[game.seen:]:
            raise RuntimeError("the mission paused before the window lost focus")
        x.focus(False)
        x.key(XK_UP, False)
        # The pause asks for an ad card, as the pause button does.
        game.wait(r"showAdmobInter", 5)
        x.focus(True)
    finally:
        rc = game.stop()
    if rc != 0:
        raise RuntimeError("the game ended with exit %d after being asked to close" % rc)


def escape_quits(exe, work, x):
    game = Game(exe, work, "escape", ["--prefs", os.path.join(work, "escape.sqlite3")])
    try:
        x.find("Convoy", 30)
        game.wait(r"Ads: banner shown", 20)
        x.key(XK_ESCAPE, True)
        time.sleep(0.1)
        x.key(XK_ESCAPE, False)
        rc = game.proc.wait(10)
    except subprocess.TimeoutExpired:
        raise RuntimeError("Escape on the title did not quit the game")
    finally:
        game.stop()
    if rc != 0:
        raise RuntimeError("the game quit with exit %d after Escape" % rc)


def check_prefs(exe, work, prefs, lines):
    script = os.path.join(work, "check.scn")
    with open(script, "w") as f:
        f.write("".join(l + "\n" for l in lines))
    r = subprocess.run([exe, "--headless", "--script", script, "--prefs", prefs], capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError("the saved choices are not as played:\n" + r.stdout[-2000:] + r.stderr[-2000:])


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    exe, work = argv
    x = Display()
    steps = [
        ("menus by mouse, ad card closed with its close control", lambda: menus(exe, work, x)),
        ("choices saved at quit", lambda: check_prefs(exe, work, os.path.join(work, "menus.sqlite3"),
                                                       ["expect pref SelectedTruck 0", "expect pref LevelSelected 0",
                                                        "prefs set LevelSelected 3"])),
        ("Drive pressed, arrow key held; losing focus pauses the mission",
         lambda: mission(exe, work, x, os.path.join(work, "menus.sqlite3"))),
        ("Escape on the title quits", lambda: escape_quits(exe, work, x)),
    ]
    failed = 0
    for name, step in steps:
        try:
            step()
            print("ok   " + name)
        except Exception as e:  # each step reports and the next still runs
            failed += 1
            print("FAIL %s: %s" % (name, e))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
