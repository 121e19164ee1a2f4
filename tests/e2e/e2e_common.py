"""What the end-to-end test scripts of the program share: the binaries under test, and reading
the comparison screen."""

import argparse
import re
import sys
import unittest

ARGS = argparse.Namespace(program=None, probe=None, build_dir=None)


def main():
    """Parses --program/--probe/--build-dir, then runs the unittest cases of the calling script."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program")
    parser.add_argument("--probe")
    parser.add_argument("--build-dir")
    args, rest = parser.parse_known_args()
    ARGS.program, ARGS.probe, ARGS.build_dir = args.program, args.probe, args.build_dir
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest)


def position(line):
    """The position field of a frame line (column 9 on, widened to the right when it must)."""
    match = re.match(r".\[(?:Line|Byte):\s*(FilEnd|\d+)", line)
    return match.group(1) if match else None


def write_text_files(directory, names, lines):
    """Writes files of `lines` numbered lines each ("<name> <n>")."""
    import os
    for name in names:
        with open(os.path.join(directory, name), "w") as f:
            f.writelines("%s %d\n" % (name, i) for i in range(lines))
