#!/usr/bin/env python3
"""tools/art/build.py --check on a small tree of its own: what it must call stale.

    python3 tests/art/build_check_test.py        (scripts/test runs it)
"""

import os
import shutil
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "art"))
import build  # noqa: E402


class CheckTest(unittest.TestCase):
    def setUp(self):
        self.saved = (build.ROOT, build.ART, build.LIB, build.MESHES)
        self.roots = []
        self.make_tree()

    def tearDown(self):
        build.ROOT, build.ART, build.LIB, build.MESHES = self.saved
        for root in self.roots:
            shutil.rmtree(root)

    def make_tree(self):
        """A fresh repository with one built group "cars"; build.py looks at it from now on."""
        self.root = tempfile.mkdtemp(prefix="convoy-art-check.")
        self.roots.append(self.root)
        build.ROOT = self.root
        build.ART = os.path.join(self.root, "tools", "art")
        build.LIB = os.path.join(build.ART, "artlib")
        build.MESHES = os.path.join(self.root, "assets", "resources", "meshes")
        os.makedirs(build.LIB)
        self.write("tools/art/artlib/common.py", "X = 1\n")
        self.write("tools/art/artlib/paint.py", "from . import shade\n")
        self.write("tools/art/artlib/shade.py", "Z = 0\n")
        self.write("tools/art/artlib/unused.py", "Y = 2\n")
        self.write("data/palette.txt", "red\n")
        # The group imports common on a line with a trailing comment, and reaches shade through paint.
        self.write("tools/art/cars.py", "from artlib import common as C  # noqa: E402\n"
                                         "from artlib.paint import shade\n# art-input: data/palette.txt\n")
        self.out = self.write("assets/resources/meshes/cars/car.glb", "glTF")
        build.write_manifest("cars", [self.out])

    def write(self, rel, text):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        return path

    def test_fresh_build_is_up_to_date_and_lists_what_it_reaches(self):
        self.assertEqual(build.check_group("cars"), [])
        self.assertEqual([build.rel(p) for p in build.sources("cars")],
                         ["data/palette.txt", "tools/art/artlib/common.py", "tools/art/artlib/paint.py",
                          "tools/art/artlib/shade.py", "tools/art/cars.py"])

    def test_each_kind_of_staleness_is_named(self):
        cases = [
            ("a module the script imports", lambda: self.write("tools/art/artlib/common.py", "X = 2\n"),
             "common.py changed"),
            ("a module reached through another", lambda: self.write("tools/art/artlib/shade.py", "Z = 1\n"),
             "shade.py changed"),
            ("a named input", lambda: self.write("data/palette.txt", "blue\n"), "palette.txt changed"),
            ("a new import", lambda: self.write("tools/art/cars.py", "from artlib import common, unused\n"
                                                 "from artlib.paint import shade\n# art-input: data/palette.txt\n"),
             "unused.py is a new source"),
            ("a missing output", lambda: os.remove(self.out), "car.glb is missing"),
            ("an edited output", lambda: self.write("assets/resources/meshes/cars/car.glb", "glTF2"),
             "differs from what the build wrote"),
            ("a stray mesh", lambda: self.write("assets/resources/meshes/cars/old.glb", "x"), "old.glb was not made"),
            ("a removed script", lambda: os.remove(os.path.join(build.ART, "cars.py")), "script tools/art/cars.py is gone"),
        ]
        for what, change, message in cases:
            with self.subTest(what):
                self.make_tree()
                change()
                problems = build.check_group("cars")
                self.assertTrue(any(message in p for p in problems), (what, problems))

    def test_unrelated_module_changes_nothing(self):
        self.write("tools/art/artlib/unused.py", "Y = 3\n")
        self.assertEqual(build.check_group("cars"), [])

    def test_unbuilt_group_and_bad_manifest_are_problems(self):
        self.write("tools/art/trees.py", "")
        self.assertIn("never built", build.check_group("trees")[0])
        self.write("assets/resources/meshes/cars/SOURCES.sha256", "not a line\n")
        self.assertIn("line 1", build.check_group("cars")[0])


if __name__ == "__main__":
    unittest.main()
