#!/usr/bin/env python3
"""Makes the browser build an installable app: web_app.py BUILD_DIR

Run by the build after convoy.html is linked. Writes into BUILD_DIR:
  icons/                the game's icon (drawn by tools/make_icons.py) as the
                        PNG sizes phones ask for, and its SVG
  convoy.webmanifest    name, icons, full screen across, the page to start
  convoy-sw.js          the service worker (src/platform/browser/service_worker.js)
                        with the list of the game's files and their version: a
                        hash of their contents, so a new build is a new version
Needs python3-pil (the icon tool's)."""

import hashlib
import io
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import make_icons  # noqa: E402  (tools/ is not a package)

ICON_SIZES = [180, 192, 512]  # 180: the home-screen icon iOS takes; 192 and 512: the manifest's
GAME_FILES = ["convoy.html", "convoy.js", "convoy.wasm", "convoy.data"]
TEMPLATE = os.path.join(ROOT, "src", "platform", "browser", "service_worker.js")


def write(path, data):
    """Writes only what changed, so the files keep their dates otherwise."""
    data = data.encode("utf-8") if isinstance(data, str) else data
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def icons(build):
    os.makedirs(os.path.join(build, "icons"), exist_ok=True)
    made = []
    for size in ICON_SIZES:
        buf = io.BytesIO()
        make_icons.png(size).save(buf, format="PNG", optimize=True)
        name = "icons/%s-%d.png" % (make_icons.NAME, size)
        write(os.path.join(build, name), buf.getvalue())
        made.append((name, size))
    svg = "icons/%s.svg" % make_icons.NAME
    write(os.path.join(build, svg), make_icons.svg())
    return made, svg


def manifest(pngs, svg):
    return json.dumps({
        "name": "Convoy",
        "short_name": "Convoy",
        "description": "Drive the prison convoy through its missions.",
        "start_url": "convoy.html",
        "scope": "./",
        "display": "fullscreen",
        "orientation": "landscape",
        "background_color": "#000000",
        "theme_color": "#000000",
        "icons": [{"src": name, "sizes": "%dx%d" % (size, size), "type": "image/png"}
                  for name, size in pngs if size != 180]
                 + [{"src": svg, "sizes": "any", "type": "image/svg+xml"}],
    }, indent=2) + "\n"


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = sys.argv[1]
    for name in GAME_FILES:
        if not os.path.isfile(os.path.join(build, name)):
            print("web_app.py: %s is missing in %s" % (name, build), file=sys.stderr)
            return 1
    pngs, svg = icons(build)
    write(os.path.join(build, "convoy.webmanifest"), manifest(pngs, svg))
    files = GAME_FILES + ["convoy.webmanifest"] + [name for name, _ in pngs] + [svg]
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode("utf-8") + b"\0")
        with open(os.path.join(build, name), "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                digest.update(block)
    with open(TEMPLATE, encoding="utf-8") as f:
        worker = f.read()
    worker = worker.replace("CONVOY_VERSION", json.dumps(digest.hexdigest()[:16]), 1)
    worker = worker.replace("CONVOY_FILES", json.dumps(files), 1)
    write(os.path.join(build, "convoy-sw.js"), worker)
    return 0


if __name__ == "__main__":
    sys.exit(main())
