"""The configuration file in a real terminal: a MirrPane.cnf in the start-up directory sets the
colours and the view the program starts with, and a write that fails, or that a signal cuts
short, leaves it as it was."""

import os
import shlex
import shutil
import signal
import tempfile
import time
import unittest

import e2e_common
from e2e_common import STATUS, ProgramCase, hex_group, wait_comparison, write_text_files

# Main screen yellow (14) on blue (1), text view, 80-byte hex rows, parallel scrolling.
CONFIG = [
    "14      Main Screen foreground color (0-15)",
    " 1      Main Screen background color (0-7)",
    " 0      Help Screen foreground color (0 to 15)",
    " 7      Help Screen background color (0 to 7)",
    " 0      HiLi Screen foreground color (0 to 31)",
    " 7      HiLi Screen background color (0 to 7)",
    "False   Non-WordStar(tm) Mode Selected (T/F) (prints all, even graphics chars)",
    "ASCII   Ascii Mode to display files (ASCII/Hex)",
    "80      Characters to Display in Hex Mode (24 or 80)",
    "False   Do not Ignore characters (T/F).Ignore Characters on next line.",
    "09 0A 0D 20 ",
    "False   Display Control Characters/High Graphics chars as [.] (T/F)",
    "Slow    Slow Video Mode Selected (Slow/Fast)",
    "R       Reversed Mismatched line Selected (Flashing/Reverse/Normal)",
    "P       Parallel Scrolling Mode Selected (Parallel/Opposite)",
    "False   Do not Sound the Bell at all (T/F)",
]

# The terminal's colour numbers of the PC colours used here.
ANSI_YELLOW_BRIGHT, ANSI_BLUE, ANSI_GREY = 11, 4, 7


class ConfigFile(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        write_text_files(directory, ["a.txt", "b.txt"], 40)

    def tearDown(self):
        path = os.path.join(self.dir, "MirrPane.cnf")
        if os.path.exists(path):
            os.remove(path)

    def start(self, text_view, env=None, before=""):
        """The program on the two files, with no configuration file anywhere but the start-up
        directory, `env` added to its environment and the shell command `before` run ahead of it
        in its shell; waits for the comparison screen in the text or the hex view."""
        env = dict(env or {}, MP="/nonexistent", XDG_CONFIG_HOME="/nonexistent", HOME=self.dir)
        command = " ".join(shlex.quote(part) for part in [e2e_common.ARGS.program, "a.txt", "b.txt"])
        pane = self.tmux.new_pane(before + command, 80, 25, cwd=self.dir, env=env)
        # File 2's pane ends with its tenth line, or its tenth row of 24 bytes.
        last = "b.txt 9" if text_view else hex_group(os.path.join(self.dir, "b.txt"), 9 * 24)
        return pane, wait_comparison(pane, last)

    def write_config(self):
        """Writes CONFIG as MirrPane.cnf in the start-up directory; returns its bytes."""
        old = "".join(line + "\r\n" for line in CONFIG).encode()
        with open(os.path.join(self.dir, "MirrPane.cnf"), "wb") as f:
            f.write(old)
        return old

    def press_write(self, pane):
        """Changes a setting on the configuration screen and writes the file."""
        pane.send_keys("C")
        pane.wait_for_text("Configuration Function")
        pane.send_keys("S", "W")

    def assert_left_as_it_was(self, old):
        with open(os.path.join(self.dir, "MirrPane.cnf"), "rb") as f:
            self.assertEqual(f.read(), old)
        self.assertEqual(sorted(os.listdir(self.dir)), ["MirrPane.cnf", "a.txt", "b.txt"])

    def row_of(self, lines, text):
        return next(y for y, line in enumerate(lines) if line == text)

    def cell_of(self, pane, lines, text):
        """The cell of the first character of `text` on the screen."""
        for y, line in enumerate(lines):
            x = line.find(text)
            if x >= 0:
                return pane.capture_cells()[y][x]
        self.fail("%r is not on the screen:\n%s" % (text, "\n".join(lines)))

    def test_a_file_in_the_start_up_directory_sets_colours_and_view(self):
        with open(os.path.join(self.dir, "MirrPane.cnf"), "w", newline="") as f:
            f.write("".join(line + "\r\n" for line in CONFIG))
        pane, lines = self.start(text_view=True)
        # Text view although the built-in view letter gives hex; parallel scrolling: file 1 reads
        # downward like file 2.
        self.assertTrue(lines[0].startswith("\u2552[Line:"), lines[0])
        cell = self.cell_of(pane, lines, "a.txt 1")
        self.assertEqual((cell.fg, cell.bg), (ANSI_YELLOW_BRIGHT, ANSI_BLUE), cell)
        self.assertLess(self.row_of(lines, "a.txt 1"), self.row_of(lines, "a.txt 2"))
        pane.send_keys("q", "Enter")
        self.assertEqual(pane.wait_dead(), 0)

    def test_a_file_edited_here_with_line_feeds_reads_the_same(self):
        with open(os.path.join(self.dir, "MirrPane.cnf"), "w", newline="") as f:
            f.write("".join(line + "\n" for line in CONFIG))
        pane, lines = self.start(text_view=True)
        self.assertTrue(lines[0].startswith("\u2552[Line:"), lines[0])
        cell = self.cell_of(pane, lines, "b.txt 1")
        self.assertEqual((cell.fg, cell.bg), (ANSI_YELLOW_BRIGHT, ANSI_BLUE), cell)
        pane.send_keys("q", "Enter")
        self.assertEqual(pane.wait_dead(), 0)

    def test_without_a_file_the_built_in_settings_stand(self):
        pane, lines = self.start(text_view=False)
        # Hex view with 24-byte rows, in light grey on black.
        self.assertTrue(lines[0].startswith("\u2552[Byte:"), lines[0])
        cell = self.cell_of(pane, lines, "a.txt 1"[:5])
        self.assertEqual(cell.fg, ANSI_GREY, cell)
        self.assertIn(cell.bg, (0, None), cell)
        pane.send_keys("q", "Enter")
        self.assertEqual(pane.wait_dead(), 0)

    def test_a_failed_write_leaves_the_old_file_as_it_was(self):
        # MirrPane.cnf is a link to a file whose name is so long that no temporary file can be
        # made beside it: the write fails before anything is written, wherever it runs (as root
        # too), and the file the link names must stay as it was.
        target = os.path.join(self.dir, "c" * 250)
        link = os.path.join(self.dir, "MirrPane.cnf")
        old = "".join(line + "\r\n" for line in CONFIG).encode()
        with open(target, "wb") as f:
            f.write(old)
        os.symlink(target, link)
        self.addCleanup(os.remove, target)
        pane, _ = self.start(text_view=True)
        pane.send_keys("C")
        pane.wait_for_text("Configuration Function")
        pane.send_keys("S", "W")
        pane.wait_for_text("Error writing MirrPane.cnf . . .")
        pane.send_keys("Enter")
        pane.wait_for_text(STATUS)
        pane.send_keys("q", "Enter")
        self.assertEqual(pane.wait_dead(), 0)
        with open(target, "rb") as f:
            self.assertEqual(f.read(), old)
        self.assertTrue(os.path.islink(link))
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["MirrPane.cnf", "a.txt", "b.txt", "c" * 250])

    def test_a_write_past_the_file_size_limit_says_so_and_the_program_goes_on(self):
        # The limit (512 bytes in the shell's blocks) is less than the sixteen lines.
        old = self.write_config()
        pane, _ = self.start(text_view=True, before="ulimit -f 1 && ")
        self.press_write(pane)
        pane.wait_for_text("Error writing MirrPane.cnf . . .")
        pane.send_keys("Enter")
        pane.wait_for_text(STATUS)
        pane.send_keys("q", "Enter")
        self.assertEqual(pane.wait_dead(), 0)
        self.assert_left_as_it_was(old)

    def test_an_ending_signal_in_the_middle_of_a_write_leaves_no_temporary_file(self):
        # The preloaded fsync holds the program once the temporary file is written.
        old = self.write_config()
        hold_dir = tempfile.mkdtemp(prefix="mp-e2e-hold-")
        self.addCleanup(shutil.rmtree, hold_dir, True)
        held = os.path.join(hold_dir, "held")
        library = os.path.join(e2e_common.ARGS.build_dir, "tests", "e2e", "libmp_hold_fsync.so")
        # A sanitized program wants its runtime first among the libraries, before any preloaded.
        asan = os.environ.get("ASAN_OPTIONS", "")
        env = {"LD_PRELOAD": library, "MP_E2E_HOLD_FSYNC": held,
               "ASAN_OPTIONS": (asan + ":" if asan else "") + "verify_asan_link_order=0"}
        pane, _ = self.start(text_view=True, env=env)
        self.press_write(pane)
        deadline = time.monotonic() + 30
        while not os.path.exists(held):
            self.assertLess(time.monotonic(), deadline, "the write never reached fsync")
            time.sleep(0.05)
        temporaries = [name for name in os.listdir(self.dir) if name.startswith(".MirrPane.cnf.")]
        self.assertEqual(len(temporaries), 1, os.listdir(self.dir))
        (program,) = pane.foreground_children()
        os.kill(program, signal.SIGTERM)
        self.assertEqual(pane.wait_dead(), 128 + signal.SIGTERM)
        self.assert_left_as_it_was(old)


if __name__ == "__main__":
    e2e_common.main()
