#!/usr/bin/env python3
"""The layer check on a small tree: what it lets through, what it names, and the folders of links
the build compiles each layer against."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check-layers.py")

TABLE = """\
base       base/
data       data/  uses base/Error.h
pages_a    pages/a/  uses data base
pages_b    pages/b/  uses pages_a
top        top/  uses pages_b
"""


def write(root, path, *includes):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.writelines(f'#include "{i}"\n' for i in includes)


def tree(root, extra=()):
    write(root, "cmake/layers.txt")
    with open(os.path.join(root, "cmake/layers.txt"), "w") as f:
        f.write(TABLE)
    write(root, "base/Error.h", "base/Text.h")
    write(root, "base/Text.h")
    write(root, "base/Log.h")
    write(root, "data/Query.h", "base/Error.h")
    write(root, "pages/a/A.h", "data/Query.h", "base/Log.h")
    write(root, "pages/b/B.cpp", "pages/a/A.h")
    write(root, "top/Top.cpp", "pages/b/B.h", "pages/a/A.h")
    write(root, "pages/b/B.h")
    for path, include in extra:
        write(root, path, include)


def run(root, *args):
    return subprocess.run([sys.executable, SCRIPT, *args, root], capture_output=True, text=True)


class CheckLayersTest(unittest.TestCase):
    def test_includes_down_pass(self):
        with tempfile.TemporaryDirectory() as root:
            tree(root)
            result = run(root)
            self.assertEqual(result.returncode, 0, result.stdout)
            self.assertEqual(result.stdout, "")

    def test_includes_up_or_aside_are_named(self):
        cases = [
            ("base/Up.cpp", "data/Query.h", "base -> data"),
            ("data/Log.cpp", "base/Log.h", "data -> base"),  # only the error type is allowed
            ("pages/a/Back.cpp", "pages/b/B.h", "pages_a -> pages_b"),
            ("data/Query.cpp", "top/Top.cpp", "data -> top"),
        ]
        for path, include, pair in cases:
            with self.subTest(path=path), tempfile.TemporaryDirectory() as root:
                tree(root, [(path, include)])
                result = run(root)
                self.assertEqual(result.returncode, 1)
                self.assertIn(pair + ": 1", result.stdout)
                self.assertIn(f"{path}:1: includes {include}", result.stdout)
                self.assertEqual(run(root, "--report").returncode, 0)

    def test_a_folder_of_two_layers_fails_the_table(self):
        # A file given to another layer than its folder's, or a layer's folder inside another's,
        # would let a file include what its folder may not; the table itself is refused.
        cases = [
            ("top        top/  uses pages_b\n    data/Up.cpp\n", "top: data/Up.cpp is a file"),
            ("top        top/ pages/a/deep/  uses pages_b\n", "top: pages/a/deep/ lies inside"),
        ]
        for top, message in cases:
            with self.subTest(top=top), tempfile.TemporaryDirectory() as root:
                tree(root)
                with open(os.path.join(root, "cmake/layers.txt"), "w") as f:
                    f.write(TABLE.replace("top        top/  uses pages_b\n", top))
                for args in ((), ("--report",)):
                    result = run(root, *args)
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(message, result.stdout)

    def test_the_readme_lists_the_layer_table(self):
        layout = ["| base/ | base | x |", "| data/ | data | x |", "| pages/a/ | pages_a | x |",
                  "| pages/b/ | pages_b | x |", "| top/ | top | x |", "| web/ | | not a layer |"]
        cases = [
            (layout, 0),
            ([layout[1], layout[0]] + layout[2:], 1),  # out of order
            (layout[:-2] + layout[-1:], 1),  # a layer left out
            ([layout[0].replace("| base |", "| data |")] + layout[1:], 1),  # the wrong layer
        ]
        for rows, code in cases:
            with self.subTest(rows=rows), tempfile.TemporaryDirectory() as root:
                tree(root)
                with open(os.path.join(root, "README.md"), "w") as f:
                    f.write("# Tree\n\n## Layout\n\n| folder | layer | what |\n|---|---|---|\n")
                    f.write("\n".join(rows) + "\n\n## Next\n\n| other/ | base | x |\n")
                result = run(root)
                self.assertEqual(result.returncode, code, result.stdout)
                if code:
                    self.assertIn("README.md's folder list", result.stdout)

    def test_views_hold_what_a_layer_may_include(self):
        with tempfile.TemporaryDirectory() as root:
            tree(root, [("pages/a/Back.cpp", "pages/b/B.h")])
            views = os.path.join(root, "views")
            self.assertEqual(run(root, "--views", views).returncode, 0)

            def view(layer):
                found = set()
                for dirpath, _, files in os.walk(os.path.join(views, layer)):
                    found |= {os.path.relpath(os.path.join(dirpath, f), os.path.join(views, layer))
                              for f in files}
                return found

            # The error type and what it includes, nothing else of the base.
            self.assertEqual(view("data"), {"base/Error.h", "base/Text.h", "data/Query.h"})
            self.assertNotIn("pages/b/B.h", view("pages_a"))
            self.assertIn("pages/b/B.h", view("top"))
            with open(os.path.join(views, "clean.txt")) as f:
                self.assertEqual(f.read().split(), ["base", "data", "pages_b", "top"])


if __name__ == "__main__":
    unittest.main()
