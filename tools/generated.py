"""Writing the files a generator makes, or, with --check, comparing them with
the committed ones: the generators in tools/ share this, and scripts/test runs
each with --check, which fails when a committed file is out of date.

    out = Output("tools/make_textures.py")
    out.write(path, png_bytes)                       # bytes or text
    out.write(path, png_bytes, same=pixels_match)    # a comparison of its own
    sys.exit(out.result())
"""

import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Output:
    def __init__(self, generator, check=None):
        self.generator = generator
        self.check = "--check" in sys.argv if check is None else check
        self.checked = []
        self.stale = []

    def write(self, path, data, same=None):
        """Writes `data` (bytes or text) to `path`, or with --check compares it:
        by `same(path)` when given (for files whose bytes may differ while their
        content does not), else byte for byte. Returns the path."""
        if self.check:
            self.checked.append(path)
            if not (same(path) if same else self._equal(path, data)):
                self.stale.append(path)
            return path
        os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
        with open(path, "wb") as f:
            f.write(data.encode("utf-8") if isinstance(data, str) else data)
        return path

    @staticmethod
    def _equal(path, data):
        want = data.encode("utf-8") if isinstance(data, str) else data
        try:
            with open(path, "rb") as f:
                return f.read() == want
        except OSError:
            return False

    def result(self):
        """With --check: names each file out of date; 0 when none is (and without --check)."""
        if not self.check:
            return 0
        for p in self.stale:
            print("%s is out of date: run %s" % (os.path.relpath(p, ROOT), self.generator))
        if not self.stale:
            print("%d file(s) of %s are up to date" % (len(self.checked), self.generator))
        return 1 if self.stale else 0
