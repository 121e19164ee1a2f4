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


STATUS = "[Q] to Quit"  # the end of the comparison screen's status line


def wait_comparison(pane, last_row, rows=25, what="the comparison screen"):
    """Waits until the comparison screen is drawn whole and returns its lines: the status line,
    both position fields, and `last_row` at the start of the lowest row of file 2's pane. A frame
    goes out row by row from the top and a redraw of the panes ends with that row and the lower
    position field below it, so once both are right every row above them is right too (while the
    boxes open, the rows show their sides instead)."""
    def drawn(lines):
        return (STATUS in lines[rows - 1] and position(lines[0]) is not None
                and position(lines[rows - 3]) is not None and lines[rows - 4].startswith(last_row))
    return pane.wait_until(drawn, what="%s with %r on its last row" % (what, last_row))


def shows_path(text, path, before=""):
    """Whether `text` shows `path` right after `before` and ending there: whole, or cut as a field
    too narrow for it cuts it, a part before the file's name put as "...". So a test that looks
    for a path in the scratch directory holds however long the path of that directory is."""
    def ends(at):
        return at == len(text) or text[at].isspace() or text[at] in "\u2502\u2551"  # │ ║
    name = len(os.path.basename(path)) + 1  # the name with the "/" before it
    for match in re.finditer(re.escape(before), text):
        shown = text[match.end():]
        if shown.startswith(path) and ends(match.end() + len(path)):
            return True
        head, dots, rest = shown.partition("...")
        if not dots or not path.startswith(head):
            continue
        for kept in range(name, len(path) - len(head)):
            if rest.startswith(path[-kept:]) and ends(match.end() + len(head) + len(dots) + kept):
                return True
    return False


def check_help_of_copy(test, tmux, program, work):
    """A copy of the program (installed or unpacked) compares two files started in `work`, with
    no MP and a bare environment, and shows its help on F1: it found its support files."""
    for name in ("a.txt", "b.txt"):
        with open(os.path.join(work, name), "w") as f:
            f.write("one\ntwo\n")
    pane = tmux.new_pane("env -i TERM=screen PATH=/usr/bin:/bin %s -x a.txt b.txt" % program,
                         80, 25, cwd=work)
    lines = pane.wait_for_text("[Q] to Quit")
    test.assertFalse(any("Cannot find my Helpfile" in line for line in lines))
    pane.send_keys("F1")
    pane.wait_for_text("Mirrorpane keys")
    pane.send_keys("Escape")
    pane.wait_until(lambda lines: not any("Mirrorpane keys" in line for line in lines))
    pane.send_keys("q", "Enter")
    test.assertEqual(pane.wait_dead(), 0)


def hex_group(path, offset):
    """The first group of a hex row as the hex view shows it: 4 bytes of the file at `offset`."""
    with open(path, "rb") as f:
        f.seek(offset)
        return f.read(4).hex().upper()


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


def write_sparse_files(directory, names, size):
    """Writes sparse files of `size` zero bytes; returns their paths."""
    paths = [os.path.join(directory, name) for name in names]
    for path in paths:
        with open(path, "wb") as f:
            f.truncate(size)
    return paths


def write_at(path, offset, data):
    """Overwrites the bytes of a file at `offset` with `data`."""
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(data)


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

    def start_program(self, files, status):
        """Starts the program on `files` in an 80 x 25 pane, with no settings file, and waits for
        the status line `status`; returns the pane."""
        pane = self.tmux.new_pane([ARGS.program] + files, 80, 25, cwd=self.dir,
                                  env={"MP": "/nonexistent"})
        pane.wait_for_text(status)
        return pane

    def quit_program(self, pane):
        """Quits with "q" and Enter and checks that the program ended well."""
        pane.send_keys("q", "Enter")
        self.assertEqual(pane.wait_dead(), 0)
