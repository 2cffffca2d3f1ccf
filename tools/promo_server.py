#!/usr/bin/env python3
"""A local cross-promotion server for trying the title menu's promotion image.

    python3 tools/promo_server.py                 # serves tools/promo_sample on http://127.0.0.1:8765/
    python3 tools/promo_server.py --port 9000     # another port (then change crossPromoServerUrl)
    python3 tools/promo_server.py --folder DIR    # another promotion folder
    python3 tools/promo_server.py --make-icons    # (re)draws the sample icons and exits

The folder holds, per platform, the list of promoted package ids and one
PNG icon per id:

    Android/Settings/crossPromo.txt
    Android/icons/<package id>.png

The game's "crossPromoServerUrl" in assets/settings.json points here by
default, so with this server running the title menu shows the sample icons
in turn. See docs/cross-promo.md.

The server answers GET and HEAD for files inside the folder only: it listens
on the loopback interface alone, lists no directories, refuses paths that
leave the folder (also through links) and runs nothing. Only Python's
standard library is used.
"""

import argparse
import functools
import http.server
import ipaddress
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, "promo_sample")
DEFAULT_PORT = 8765


# ---- the server ------------------------------------------------------------------

class PromoHandler(http.server.SimpleHTTPRequestHandler):
    """Plain files from one folder; no listings, nothing outside the folder."""

    def handle(self):
        try:
            super().handle()
        except (BrokenPipeError, ConnectionResetError):
            pass  # the game went away mid-transfer (closed, or moved on); nothing to report

    def list_directory(self, path):
        self.send_error(404, "No listing here")
        return None

    def send_head(self):
        path = self.translate_path(self.path)
        root = os.path.realpath(self.directory)
        real = os.path.realpath(path)
        if os.path.commonpath([root, real]) != root or not os.path.isfile(real):
            self.send_error(404, "Not found")
            return None
        return super().send_head()

    def do_POST(self):
        self.send_error(405, "Only GET and HEAD")

    do_PUT = do_DELETE = do_PATCH = do_POST

    def log_message(self, fmt, *args):
        sys.stderr.write("promo_server: %s %s\n" % (self.address_string(), fmt % args))


def serve(folder, host, port):
    if host == "localhost":
        host = "127.0.0.1"
    try:
        loopback = ipaddress.ip_address(host).is_loopback
    except ValueError:
        loopback = False
    if not loopback:
        raise SystemExit("promo_server: refusing to listen on %s; use a loopback address such as 127.0.0.1" % host)
    if not os.path.isdir(folder):
        raise SystemExit("promo_server: no folder %s" % folder)
    handler = functools.partial(PromoHandler, directory=folder)
    with http.server.ThreadingHTTPServer((host, port), handler) as httpd:
        print("promo_server: serving %s on http://%s:%d/ (Ctrl+C stops)" % (folder, host, httpd.server_address[1]),
              flush=True)
        try:
            httpd.serve_forever()
        except KeyboardInterrupt:
            pass


# ---- the sample icons ----------------------------------------------------------------

def png_bytes(width, height, rgba_rows):
    """An RGBA8 PNG from rows of bytes (each row width * 4 bytes)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)  # filter 0 on every row
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def badge(size, body, stripe, mark):
    """A rounded square in `body` with a diagonal `stripe` and a round `mark`."""
    rows = []
    radius = size * 0.18
    for y in range(size):
        row = []
        for x in range(size):
            cx = min(max(x, radius), size - 1 - radius)
            cy = min(max(y, radius), size - 1 - radius)
            inside = (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
            if not inside:
                row += [0, 0, 0, 0]
                continue
            colour = body
            if abs((x - y) - size * 0.25) < size * 0.09:
                colour = stripe
            if (x - size * 0.62) ** 2 + (y - size * 0.62) ** 2 <= (size * 0.2) ** 2:
                colour = mark
            row += list(colour) + [255]
        rows.append(row)
    return rows


# Package id -> colours of its icon (body, stripe, mark).
SAMPLE_ICONS = {
    "com.convoy.game": ((20, 40, 110), (230, 40, 40), (250, 250, 250)),
    "com.example.towtruck": ((240, 160, 30), (40, 40, 40), (255, 230, 120)),
    "com.example.firerescue": ((200, 30, 30), (250, 220, 60), (255, 255, 255)),
    "com.example.cargoferry": ((30, 120, 170), (240, 240, 240), (20, 50, 80)),
}
ICON_SIDE = 96


def make_icons(folder):
    icons = os.path.join(folder, "Android", "icons")
    os.makedirs(icons, exist_ok=True)
    for package, (body, stripe, mark) in SAMPLE_ICONS.items():
        path = os.path.join(icons, package + ".png")
        with open(path, "wb") as f:
            f.write(png_bytes(ICON_SIDE, ICON_SIDE, badge(ICON_SIDE, body, stripe, mark)))
        print("wrote", os.path.relpath(path))


def main():
    parser = argparse.ArgumentParser(description="Serves a cross-promotion folder on the loopback interface.")
    parser.add_argument("--folder", default=SAMPLE, help="promotion folder (default: tools/promo_sample)")
    parser.add_argument("--host", default="127.0.0.1", help="loopback address to listen on (default: 127.0.0.1)")
    parser.add_argument("--port", type=int, default=DEFAULT_PORT, help="port (default: %d; 0 picks one)" % DEFAULT_PORT)
    parser.add_argument("--make-icons", action="store_true", help="draw the sample icons into the folder and exit")
    args = parser.parse_args()
    if args.make_icons:
        make_icons(args.folder)
        return 0
    serve(os.path.abspath(args.folder), args.host, args.port)
    return 0


if __name__ == "__main__":
    sys.exit(main())
