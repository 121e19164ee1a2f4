"""The viewer in a real terminal: adapter kinds by terminal height, scrolling and paging through two
100,000-line files to their end marker rows in both layouts, the page and remapped keys, and the
quit question."""

import os
import shlex
import unittest

import e2e_common
from e2e_common import STATUS, ProgramCase, position, wait_comparison
from tmux_harness import ShellPane

LINES = 100_000
QUESTION = "any other key to type filename in directly"

class Viewer(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        for name, word in (("a.txt", "alpha"), ("b.txt", "beta")):
            with open(os.path.join(directory, name), "w") as f:
                f.writelines("%s line %d\n" % (word, i) for i in range(1, LINES + 1))

    def start(self, args, height=25):
        command = [e2e_common.ARGS.program] + args
        pane = self.tmux.new_pane(command, 80, height, cwd=self.dir, env={"MP": "/nonexistent"})
        return pane

    def ready(self, pane, rows=25):
        """Waits until the comparison screen is drawn completely (its boxes open frame by frame):
        file 2's pane ends with the line as far down as the pane has rows."""
        return wait_comparison(pane, "beta line %d" % ((rows - 5) // 2), rows)

    def positions(self, pane, rows=25):
        lines = pane.capture()
        return position(lines[0]), position(lines[rows - 3])

    def wait_positions(self, pane, expected, rows=25, timeout=60):
        def arrived(lines):
            return (position(lines[0]), position(lines[rows - 3])) == expected
        pane.wait_until(arrived, timeout, "positions %s" % (expected,))

    def test_adapter_kind_by_terminal_height(self):
        # (terminal rows, screen rows used, Welcome box rows)
        for height, rows, top, bottom in ((25, 25, 1, 24), (45, 43, 10, 33), (60, 49, 13, 36)):
            with self.subTest(height=height):
                pane = self.start([], height)
                # The File One box opens over the Welcome box last, and its question comes last.
                lines = pane.wait_until(
                    lambda lines: any(QUESTION in line for line in lines)
                    and any("Too few Filenames" in line for line in lines),
                    what="the File One prompt over the Welcome box")
                # The Welcome box spans rows top to bottom: its right-hand corners show beside the
                # File One box (rows 1 to 9), its title too where that box leaves it free.
                self.assertEqual((lines[top - 1][79:], lines[bottom - 1][79:]), ("╕", "╛"))
                if top > 9:
                    self.assertTrue(lines[top - 1].startswith("╒[ Welcome ]"), lines[top - 1])
                    self.assertEqual(lines[top - 2][79:], "")
                self.assertTrue(lines[bottom - 1].startswith("╘═"), lines[bottom - 1])
                self.assertEqual(lines[bottom][79:], "")
                self.assertIn("Mirrorpane Version 1.2", lines[rows - 1])
                pane.send_keys("Escape")
                pane.wait_dead()

    def test_tall_terminal_rows(self):
        for height, rows in ((45, 43), (60, 49)):
            with self.subTest(height=height):
                pane = self.start(["-x", "a.txt", "b.txt"], height)
                lines = self.ready(pane, rows)
                self.assertIn(STATUS, lines[rows - 1])
                self.assertEqual(position(lines[rows - 3]), "1")
                pane.send_keys("q", "Enter")
                pane.wait_dead()

    def test_scroll_and_page_to_the_end_in_both_layouts(self):
        pane = self.start(["-x", "a.txt", "b.txt"])
        self.ready(pane)
        self.assertIn("alpha line 1", pane.capture()[10])
        for layout in ("opposite", "parallel"):
            with self.subTest(layout=layout):
                # "+" pages both files past row 32767 and on to both end marker rows.
                pane.send_keys("-N", "4000", "+")
                self.wait_positions(pane, ("36001", "36001"))
                pane.send_keys("-N", "8000", "+")
                self.wait_positions(pane, ("FilEnd", "FilEnd"))
                marker_row = 10 if layout == "opposite" else 11
                self.assertIn(">>>>> End of File <<<<<", pane.capture()[marker_row])
                # From the top again: End moves file 1, PgDn file 2, Down both.
                pane.send_keys("t")
                self.wait_positions(pane, ("1", "1"))
                pane.send_keys("-N", "40000", "End")
                self.wait_positions(pane, ("40001", "1"))
                pane.send_keys("-N", "40000", "PgDn")
                self.wait_positions(pane, ("40001", "40001"))
                self.assertIn("alpha line 40001", pane.capture()[marker_row])
                self.assertIn("beta line 40001", pane.capture()[12])
                pane.send_keys("-N", "60000", "Down")
                self.wait_positions(pane, ("FilEnd", "FilEnd"))
                # Then the other layout, from the top.
                pane.send_keys("t", "s")
                self.wait_positions(pane, ("1", "1"))
        pane.send_keys("q", "Enter")
        self.assertEqual(pane.wait_dead(), 0)

    def test_page_keys_and_their_shift_forms(self):
        pane = self.start(["-x", "a.txt", "b.txt"])
        self.ready(pane)
        steps = [
            (["C-End"], ("10", "1")),       # page file 1 down
            (["C-PgDn"], ("10", "10")),     # page file 2 down
            (["S-End"], ("19", "10")),      # Shift-End acts as Ctrl-End
            (["S-PgDn"], ("19", "19")),     # Shift-PgDn acts as Ctrl-PgDn
            (["C-Home"], ("10", "19")),     # page file 1 up
            (["S-PgUp"], ("10", "10")),     # Shift-PgUp acts as Ctrl-PgUp
            (["S-Home"], ("1", "10")),      # Shift-Home acts as Ctrl-Home
            (["-"], ("1", "1")),            # both pages up
        ]
        for keys, expected in steps:
            with self.subTest(keys=keys):
                pane.send_keys(*keys)
                self.wait_positions(pane, expected)
        pane.send_keys("q", "Enter")
        pane.wait_dead()

    def test_quit_no_restores_and_enter_quits(self):
        shell = ShellPane(self.tmux)
        before = shell.terminal_settings()
        a, b = (shlex.quote(os.path.join(self.dir, n)) for n in ("a.txt", "b.txt"))
        shell.start("%s -x %s %s" % (shlex.quote(e2e_common.ARGS.program), a, b), STATUS)
        shell.pane.send_keys("End", "End", "PgDn")
        # File 1 two lines on, file 2 one: its pane then ends with its eleventh line.
        screen = shell.pane.wait_until(
            lambda lines: position(lines[0]) == "3" and position(lines[22]) == "2"
            and lines[21] == "beta line 11", what="file 1 two lines on, file 2 one")
        cells = repr(shell.pane.capture_cells())
        shell.pane.send_keys("Q")
        shell.pane.wait_for_text("Confirm Quitting (Y/N) [Y]")
        shell.pane.send_keys("N")
        shell.pane.wait_until(
            lambda lines: lines == screen and repr(shell.pane.capture_cells()) == cells,
            what="the screen as it was before the question")
        shell.pane.send_keys("Q", "Enter")
        lines = shell.wait_for_prompt()
        self.assertTrue(any("Thank you for using Mirrorpane . . ." in line for line in lines))
        self.assertTrue(any(line.startswith("╒[ Goodbye ]") for line in lines))
        self.assertEqual(shell.last_status(), 0)
        self.assertEqual(shell.terminal_settings(), before)
        self.assertEqual(shell.pane.info("#{alternate_on}"), "0")


if __name__ == "__main__":
    e2e_common.main()
