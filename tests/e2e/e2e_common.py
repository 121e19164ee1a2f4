"""What the end-to-end test scripts of the program share: the binaries under test, and reading
the comparison screen."""

import argparse
import os
import re
import shutil
import sys
import tempfile
import unittest

from tmux_harness import TmuxServer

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
    for name in names:
        with open(os.path.join(directory, name), "w") as f:
            f.writelines("%s %d\n" % (name, i) for i in range(lines))


def write_repeated_lines(directory, names, size, line):
    """Writes files of `size` bytes, each the same `line` (bytes, ending in a line end) over and
    over; returns their paths."""
    paths = [os.path.join(directory, name) for name in names]
    chunk = line * ((4 << 20) // len(line))
    for path in paths:
        with open(path, "wb") as f:
            written = 0
            while written < size:
                part = chunk[:size - written]
                f.write(part)
                written += len(part)
    return paths


def enter_text_view(pane, status):
    """Switches to the text view when the settings started the hex view."""
    lines = pane.wait_until(lambda lines: position(lines[0]) is not None,
                            what="the comparison screen")
    if "[Byte:" in lines[0]:
        pane.send_keys("X")
        pane.wait_until(lambda lines: "[Line:" in lines[0] and status in lines[-1],
                        what="the text view")


class ProgramCase(unittest.TestCase):
    """A test of the program: a scratch directory for the whole class, filled by make_files(dir),
    and a private tmux server for each test."""

    @classmethod
    def make_files(cls, directory):
        pass

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="mp-e2e-%s-" % cls.__name__.lower())
        cls.make_files(cls.dir)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def setUp(self):
        self.tmux = TmuxServer()
        self.addCleanup(self.tmux.kill)
