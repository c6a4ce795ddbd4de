#!/usr/bin/env python3
"""The layer check on a small tree: a lower library, a higher one that links it, and the
graph CMake would write for them."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check_layers.py")

LIBRARY = """file(GLOB {var} CONFIGURE_DEPENDS ${{CMAKE_CURRENT_SOURCE_DIR}}/*.cpp)
add_library({name} STATIC ${{{var}}})
"""


def graph(*edges):
    names = sorted({n for e in edges for n in e})
    lines = ['digraph "x" {']
    lines += [f'    "node{i}" [ label = "{n}", shape = octagon ];' for i, n in enumerate(names)]
    lines += [f'    "node{names.index(a)}" -> "node{names.index(b)}"  // {a} -> {b}' for a, b in edges]
    return "\n".join(lines + ["}"]) + "\n"


class CheckLayersTest(unittest.TestCase):
    def make_tree(self, root, low_source, edges):
        for folder, name, source in (("low", "low", low_source),
                                     ("high", "high", '#include "low/Low.h"\n')):
            os.makedirs(os.path.join(root, folder))
            with open(os.path.join(root, folder, "CMakeLists.txt"), "w") as f:
                f.write(LIBRARY.format(var=name.upper() + "_SOURCES", name=name))
            with open(os.path.join(root, folder, name.capitalize() + ".h"), "w") as f:
                f.write("#pragma once\n")
            with open(os.path.join(root, folder, name.capitalize() + ".cpp"), "w") as f:
                f.write(source)
        with open(os.path.join(root, "layers.dot"), "w") as f:
            f.write(graph(*edges))

    def run_check(self, root):
        return subprocess.run([sys.executable, CHECK, "--root", root, "--dot",
                               os.path.join(root, "layers.dot")], capture_output=True, text=True)

    def test_cases(self):
        cases = [
            # (what the lower library's file includes, link edges, passes, printed)
            ("#include <vector>\n", [("high", "low")], True, ""),
            ('#include "low/Low.h"\n', [("high", "low")], True, ""),
            ('// fine\n#include "high/High.h"\n', [("high", "low")], False,
             'low/Low.cpp:2: #include "high/High.h"'),
            ("\n", [("high", "low"), ("low", "high")], False, "form a cycle"),
        ]
        for source, edges, passes, printed in cases:
            with self.subTest(source=source, edges=edges), tempfile.TemporaryDirectory() as root:
                self.make_tree(root, source, edges)
                result = self.run_check(root)
                self.assertEqual(result.returncode == 0, passes, result.stdout + result.stderr)
                self.assertIn(printed, result.stdout)


if __name__ == "__main__":
    unittest.main()
