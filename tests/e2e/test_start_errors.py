"""A terminal smaller than 80 x 24, one that cannot place the cursor, or no terminal at all,
stops the program at start with one clear line and status 1, leaving the terminal untouched; a
command line that cannot run stops it with status 2 before it touches the terminal. A locale whose
character set is not UTF-8 gets a screen of ASCII only. A compared file that cannot be opened ends
the program with the box's lines and the reason on standard error."""

import os
import subprocess
import unittest

import e2e_common
from tmux_harness import DEFAULT_TIMEOUT, TmuxServer


def binaries():
    """(name, path) of the binaries under test: the probe, and the program when given."""
    named = [("probe", e2e_common.ARGS.probe), ("program", e2e_common.ARGS.program)]
    return [(name, path) for name, path in named if path]


class StartErrors(unittest.TestCase):
    def test_terminal_smaller_than_80_by_24(self):
        with TmuxServer() as tmux:
            for name, path in binaries():
                for width, height in ((79, 24), (80, 23), (70, 20)):
                    with self.subTest(binary=name, size=(width, height)):
                        pane = tmux.new_pane([path, "a.txt", "b.txt"], width=width, height=height)
                        self.assertEqual(pane.wait_dead(), 1)
                        lines = [line for line in pane.capture(history=True) if line]
                        self.assertEqual(
                            lines[0], "mirrorpane: the terminal must be at least 80 x 24 "
                            "(it is %d x %d)" % (width, height))
                        self.assertEqual(lines[1], "E2E-EXIT 1")
                        self.assertEqual(pane.info("#{alternate_on}"), "0")

    def test_terminal_that_cannot_place_the_cursor(self):
        with TmuxServer() as tmux:
            # A description of our own without cursor addressing, beside the system's "dumb".
            source = os.path.join(tmux.dir, "nocup.ti")
            with open(source, "w") as f:
                f.write("nocup|a terminal without cursor addressing,\n\tcols#80, lines#25, bel=^G,\n")
            terminfo = os.path.join(tmux.dir, "terminfo")
            subprocess.run(["tic", "-o", terminfo, source], check=True, capture_output=True)
            for term, env in (("dumb", ""), ("nocup", "TERMINFO=%s " % terminfo)):
                for name, path in binaries():
                    with self.subTest(binary=name, term=term):
                        pane = tmux.new_pane("%sTERM=%s %s a.txt b.txt" % (env, term, path))
                        self.assertEqual(pane.wait_dead(), 1)
                        lines = [line for line in pane.capture(history=True) if line]
                        self.assertEqual(
                            lines[0],
                            "mirrorpane: the terminal cannot place the cursor (TERM=%s)" % term)
                        self.assertEqual(lines[1], "E2E-EXIT 1")
                        self.assertEqual(pane.info("#{alternate_on}"), "0")

    def test_a_command_line_that_cannot_run(self):
        if not e2e_common.ARGS.program:
            self.skipTest("the program is not given")
        try_help = "Try 'mirrorpane --help' for the switches."
        cases = [
            (["--bogus", "a.txt", "b.txt"], ["mirrorpane: unknown switch: --bogus", try_help]),
            (["-wq", "a.txt", "b.txt"], ["mirrorpane: unknown switch: -wq", try_help]),
            (["--config", "none.cnf", "a.txt", "b.txt"],
             ["mirrorpane: none.cnf: No such file or directory"]),
            (["old", "new"], ["mirrorpane: old and new are directories"]),
        ]
        with TmuxServer() as tmux:
            for name in ("old", "new"):
                os.mkdir(os.path.join(tmux.dir, name))
            for name in ("a.txt", "b.txt"):
                with open(os.path.join(tmux.dir, name), "w") as f:
                    f.write("one\n")
            for args, said in cases:
                with self.subTest(args=args):
                    pane = tmux.new_pane([e2e_common.ARGS.program] + args, cwd=tmux.dir)
                    self.assertEqual(pane.wait_dead(), 2)
                    lines = [line for line in pane.capture(history=True) if line]
                    self.assertEqual(lines, said + ["E2E-EXIT 2"])
                    self.assertEqual(pane.info("#{alternate_on}"), "0")

    def test_a_file_that_cannot_be_opened_says_why(self):
        if not e2e_common.ARGS.program:
            self.skipTest("the program is not given")
        with TmuxServer() as tmux:
            with open(os.path.join(tmux.dir, "a.txt"), "w") as f:
                f.write("one\n")
            os.mkfifo(os.path.join(tmux.dir, "fifo"))
            cases = [(["a.txt", "fifo"], 2, "fifo", "Is not a regular file"),
                     (["fifo", "a.txt"], 1, "fifo", "Is not a regular file")]
            if os.geteuid() != 0:  # root opens a file of mode 000
                with open(os.path.join(tmux.dir, "locked"), "w") as f:
                    f.write("one\n")
                os.chmod(os.path.join(tmux.dir, "locked"), 0)
                cases.append((["a.txt", "locked"], 2, "locked", "Permission denied"))
            for args, number, name, reason in cases:
                with self.subTest(args=args):
                    pane = tmux.new_pane(["env", "MP=/nonexistent", e2e_common.ARGS.program,
                                          "-x"] + args, cwd=tmux.dir)
                    self.assertEqual(pane.wait_dead(), 1)
                    lines = [line for line in pane.capture(history=True) if line]
                    self.assertEqual(lines[-4:], [
                        "mirrorpane: [ File Error ]",
                        "Error opening File %d:  %s/%s . . ." % (number, tmux.dir, name)
                        if number == 1 else "Error opening File 2:  %s . . ." % name,
                        "mirrorpane: %s: %s" % ((tmux.dir + "/" + name) if number == 1 else name,
                                                reason),
                        "E2E-EXIT 1"])
                    self.assertEqual(pane.info("#{alternate_on}"), "0")

    def test_locale_without_utf8_gets_ascii(self):
        if not e2e_common.ARGS.program:
            self.skipTest("the program is not given")
        with TmuxServer() as tmux:
            directory = tmux.dir
            for name in ("a.txt", "b.txt"):
                with open(os.path.join(directory, name), "wb") as f:
                    f.write(b"caf\x82 line\n" * 40)  # code page 437's e acute
            pane = tmux.new_pane("LC_ALL=C MP=/nonexistent %s -x a.txt b.txt" %
                                 e2e_common.ARGS.program, cwd=directory)
            # Drawn whole once file 2's pane shows its last row.
            lines = pane.wait_until(lambda lines: "[Q] to Quit" in lines[24]
                                    and lines[21] == "caf. line"
                                    and e2e_common.position(lines[22]) == "1",
                                    what="the comparison screen in ASCII")
            self.assertTrue(lines[0].startswith("+[Line:      1][ File 1:  "), lines[0])
            self.assertTrue(lines[0].endswith("=+"), lines[0])
            self.assertTrue(lines[11].startswith("+====="), lines[11])
            self.assertEqual(lines[12].rstrip(), "caf. line")
            self.assertTrue(all(ord(c) < 128 for line in lines for c in line), lines)
            pane.send_keys("q", "Enter")
            self.assertEqual(pane.wait_dead(), 0)

    def test_input_that_is_no_terminal(self):
        for name, path in binaries():
            with self.subTest(binary=name):
                with open(os.devnull) as devnull:
                    result = subprocess.run([path, "a.txt", "b.txt"], stdin=devnull,
                                            capture_output=True, text=True,
                                            timeout=DEFAULT_TIMEOUT)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr,
                                 "mirrorpane: standard input and output must be a terminal\n")


if __name__ == "__main__":
    e2e_common.main()
