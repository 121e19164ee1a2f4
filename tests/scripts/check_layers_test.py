#!/usr/bin/env python3
"""The include-layer check (.ci/check-layers) on scratch trees of a few files: it passes a clean
tree and catches an include that points up a layer, written as an angle include or as a path
with "..", and units that include each other.

Usage: check_layers_test.py CHECK_LAYERS"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = None  # the path of .ci/check-layers

# A clean tree: each file includes only from its own layer or lower ones, in every form.
CLEAN = {
    "platform/keys.h": "#pragma once\n#include <cstdint>\n",
    "base/settings.h": '#pragma once\n#include "platform/keys.h"\n',
    "windows/x.h": "#pragma once\n#include <base/settings.h>\n",
    "windows/x.cpp": '#include "windows/x.h"\n#include "x.h"\n#include <vector>\n',
    "display/screen.cpp": '#include "../windows/x.h"\n#include <windows/x.h>\n',
    "main.cpp": '#include "display/../windows/x.h"\n',
}


class CheckLayers(unittest.TestCase):
    def run_check(self, extra):
        """Runs the check on the clean tree with `extra` files added or replaced; returns its
        exit status and what it wrote to standard error."""
        with tempfile.TemporaryDirectory(prefix="mp-layers-") as src:
            for name, text in {**CLEAN, **extra}.items():
                os.makedirs(os.path.join(src, os.path.dirname(name)), exist_ok=True)
                with open(os.path.join(src, name), "w") as f:
                    f.write(text)
            result = subprocess.run([sys.executable, CHECK, src], capture_output=True, text=True,
                                    timeout=60)
        return result.returncode, result.stderr

    def test_a_clean_tree_passes(self):
        self.assertEqual(self.run_check({}), (0, ""))

    def test_faults_are_caught(self):
        cases = [
            ("angle include upward", {"ui/box.cpp": "#include <windows/x.h>\n"},
             "ui/box.cpp:1: layer 2 includes windows/x.h of layer 3 above it"),
            ("path with .. upward",
             {"ui/box.cpp": '#include <cstdio>\n#include "../windows/x.h"\n'},
             "ui/box.cpp:2: layer 2 includes windows/x.h of layer 3 above it"),
            ("units that include each other",
             {"windows/y.h": '#pragma once\n#include "windows/x.h"\n',
              "windows/x.h": '#pragma once\n#include "windows/y.h"\n'},
             "units include each other: windows/x, windows/y"),
        ]
        for what, files, message in cases:
            with self.subTest(what):
                status, errors = self.run_check(files)
                self.assertEqual(status, 1, errors)
                self.assertIn("check-layers: " + message, errors.splitlines())


if __name__ == "__main__":
    CHECK = sys.argv.pop(1)
    unittest.main()
