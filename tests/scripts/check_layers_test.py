#!/usr/bin/env python3
"""The include-layer check (.ci/check-layers) on scratch trees of a few files: it passes a clean
tree and catches an include that points up a layer, however it is written (an angle include, a
path with "..", a comment or a line continuation inside the directive, a file of another ending
than .h and .cpp), and units that include each other.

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
    # Comments, continuations and other endings that stay inside the layers.
    "windows/tables.inc": '#include /* keys */ "platform/keys.h"\n',
    "windows/names.def": "#include \\\n  <base/settings.h>\n",
    "windows/x_table.txt": '# /* lower */ include "../platform/keys.h"\n',
    "windows/w.cpp": ('#include "tables.inc"\n#include "names.def"\n#include "x_table.txt"\n'
                      '// #include "commands/go.h"\n'
                      '/* #include "commands/go.h"\n   #include <commands/go.h> */\n'
                      'const char* Text = "/*";\n#include "windows/x.h" // */\n'
                      "const char* Raw = R\"(\n#include \"commands/go.h\"\n)\";\n"
                      "int Big = 1'000; char Quote = '\"';\n#include \"windows/x.h\"\n"),
    "commands/go.h": '#pragma once\n#include "windows/x.h"\n',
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
            ("block comment before the name",
             {"windows/z.cpp": '#include /* x */ "commands/go.h"\n'},
             "windows/z.cpp:1: layer 3 includes commands/go.h of layer 6 above it"),
            ("block comment after the hash",
             {"windows/z.cpp": '#include <vector>\n# /*c*/ include "commands/go.h"\n'},
             "windows/z.cpp:2: layer 3 includes commands/go.h of layer 6 above it"),
            ("block comment before the hash",
             {"windows/z.cpp": '/*c*/ #include <commands/go.h>\n'},
             "windows/z.cpp:1: layer 3 includes commands/go.h of layer 6 above it"),
            ("block comment over two lines",
             {"windows/z.cpp": '#include /* one\n two */ "commands/go.h"\n'},
             "windows/z.cpp:1: layer 3 includes commands/go.h of layer 6 above it"),
            ("a comment that ends just before the directive",
             {"windows/z.cpp": '/* one\n */ #include "commands/go.h"\n'},
             "windows/z.cpp:1: layer 3 includes commands/go.h of layer 6 above it"),
            ("continuation before the name",
             {"windows/z.cpp": '#include <vector>\n#include \\\n"commands/go.h"\n'},
             "windows/z.cpp:2: layer 3 includes commands/go.h of layer 6 above it"),
            ("continuation inside the word",
             {"windows/z.cpp": '#inc\\\nlude "commands/go.h"\n'},
             "windows/z.cpp:1: layer 3 includes commands/go.h of layer 6 above it"),
            ("continuation after the hash, CRLF line ends",
             {"windows/z.cpp": '#\\\r\ninclude <commands/go.h>\r\n'},
             "windows/z.cpp:1: layer 3 includes commands/go.h of layer 6 above it"),
            ("a string that only looks like a comment",
             {"windows/z.cpp": 'const char* Open = "/*";\n#include "commands/go.h" // */\n'},
             "windows/z.cpp:2: layer 3 includes commands/go.h of layer 6 above it"),
            ("a quote character before a string that looks like a comment",
             {"windows/z.cpp": 'char Quote = \'"\'; const char* Open = "/*";\n'
                               '#include "commands/go.h" // */\n'},
             "windows/z.cpp:2: layer 3 includes commands/go.h of layer 6 above it"),
            ("a digit separator before a string that looks like a comment",
             {"windows/z.cpp": 'int Big = 1\'000; const char* Open = "\'/*";\n'
                               '#include "commands/go.h" // */\n'},
             "windows/z.cpp:2: layer 3 includes commands/go.h of layer 6 above it"),
            ("digraph hash", {"windows/z.cpp": '%:include "commands/go.h"\n'},
             "windows/z.cpp:1: layer 3 includes commands/go.h of layer 6 above it"),
            ("upward include in a .inc file",
             {"windows/z.inc": '#include "commands/go.h"\n'},
             "windows/z.inc:1: layer 3 includes commands/go.h of layer 6 above it"),
            ("upward include in a .def file",
             {"windows/z.def": '\n#include <commands/go.h>\n'},
             "windows/z.def:2: layer 3 includes commands/go.h of layer 6 above it"),
            ("upward include in an included file of any ending",
             {"windows/z.cpp": '#include "z.table"\n',
              "windows/z.table": '{1, 2},\n#include "../commands/go.h"\n'},
             "windows/z.table:2: layer 3 includes commands/go.h of layer 6 above it"),
            ("an included file of another ending includes one above it, through a second one",
             {"windows/z.cpp": '#include "z.part"\n',
              "windows/z.part": '#include "z.more"\n',
              "windows/z.more": '#include "commands/go.h"\n'},
             "windows/z.more:1: layer 3 includes commands/go.h of layer 6 above it"),
            ("include named by a macro",
             {"windows/z.cpp": '#define Header "commands/go.h"\n#include Header\n'},
             "windows/z.cpp:2: includes a file named by a macro, which cannot be checked"),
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
