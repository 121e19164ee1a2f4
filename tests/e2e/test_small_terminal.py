"""The program in a terminal of 80 x 24, the default size of most terminal emulators and of tmux
and ssh sessions: the comparison screen leaves out its key help line, every other row keeps its
place and the status line is the last row; the boxes and the help open over it as on 25 rows."""

import os
import unittest

import e2e_common
from e2e_common import STATUS, ProgramCase, position

ROWS = 24
SAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "samples")
HELP_LINE = "=Next Mismtch"  # the start of the two-pane key help line


class SmallTerminal(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        for name, word in (("a.txt", "alpha"), ("b.txt", "beta")):
            with open(os.path.join(directory, name), "w") as f:
                f.writelines("%s line %d\n" % (word, i) for i in range(1, 501))

    def start(self, args):
        return self.tmux.new_pane([e2e_common.ARGS.program] + args, 80, ROWS, cwd=self.dir,
                                  env={"MP": "/nonexistent"})

    def wait_drawn(self, pane, last_row, what="the comparison screen", zoomed=False):
        """Waits until the comparison screen is drawn whole: the status line on row 24, the
        position fields (row 1, and row 23 but for file 1 zoomed), and `last_row` at the start of
        row 22, the lowest row of file 2's pane or of the zoomed box; returns its lines."""
        def drawn(lines):
            return (STATUS in lines[ROWS - 1] and position(lines[0]) is not None
                    and (zoomed or position(lines[ROWS - 2]) is not None)
                    and lines[ROWS - 3].startswith(last_row))
        return pane.wait_until(drawn, what="%s with %r on row 22" % (what, last_row))

    def test_the_first_command_of_the_readme(self):
        old, new = (os.path.join(SAMPLES, name) for name in ("old.txt", "new.txt"))
        pane = self.start(["-x", old, new])
        lines = self.wait_drawn(pane, "0010")
        self.assertEqual(pane.terminal_size(), (80, ROWS))
        # File 1 reads upward from row 11 to the middle frame line on row 12; file 2 from row 13.
        self.assertTrue(lines[0].startswith("\u2552[Line:      1][ File 1:  "), lines[0])
        self.assertTrue(lines[10].startswith("0001 "), lines[10])
        self.assertTrue(lines[11].startswith("\u255e\u2550\u2550"), lines[11])
        self.assertTrue(lines[12].startswith("0001 "), lines[12])
        self.assertTrue(lines[22].startswith("\u2558[Line:      1][ File 2:  "), lines[22])
        self.assertTrue(lines[23].startswith("[F1] Help "), lines[23])
        self.assertFalse(any(HELP_LINE in line for line in lines), "\n".join(lines))
        self.quit_program(pane)

    def test_paging_both_files_and_one_zoomed(self):
        pane = self.start(["-x", "a.txt", "b.txt"])
        self.wait_drawn(pane, "beta line 10")
        # "+" pages both files by their panes' rows less one.
        pane.send_keys("+")
        lines = self.wait_drawn(pane, "beta line 19", "both files paged")
        self.assertEqual((position(lines[0]), position(lines[ROWS - 2])), ("10", "10"))
        self.assertTrue(lines[10].startswith("alpha line 10"), lines[10])
        # Zoomed, file 1 fills rows 2 to 22 and Ctrl-End pages it by 20 rows.
        pane.send_keys("z", "1")
        self.wait_drawn(pane, "alpha line 30", "file 1 zoomed", zoomed=True)
        pane.send_keys("C-End")
        lines = self.wait_drawn(pane, "alpha line 50", "file 1 zoomed and paged", zoomed=True)
        self.assertTrue(lines[ROWS - 2].startswith("\u2558\u2550\u2550"), lines[ROWS - 2])
        self.assertEqual(position(lines[0]), "30")
        self.assertTrue(lines[1].startswith("alpha line 30"), lines[1])
        self.assertFalse(any(HELP_LINE in line or "One Line Up/Dn" in line for line in lines))
        self.quit_program(pane)

    def test_boxes_and_the_help_over_the_screen(self):
        pane = self.start(["-x", "a.txt", "b.txt"])
        before = self.wait_drawn(pane, "beta line 10")
        # The count box, and the screen as it was once Esc has closed it.
        pane.send_keys("#")
        lines = pane.wait_for_text("500 differing lines in 1 run")
        self.assertIn("Differences", lines[7])
        self.assertEqual(lines[ROWS - 1], before[ROWS - 1])
        pane.send_keys("Escape")
        pane.wait_until(lambda lines: lines == before, what="the screen back after the count box")
        # The help box over rows 1 to 22 leaves file 2's frame line and the status line in sight.
        pane.send_keys("F1")
        lines = pane.wait_for_text("Esc to skip commercial")
        self.assertIn("Mirrorpane keys", lines[1])
        self.assertTrue(lines[21].startswith("\u2558\u2550"), lines[21])
        self.assertEqual(lines[22:], before[22:])
        pane.send_keys("Escape")
        pane.wait_until(lambda lines: lines == before, what="the screen back after the help")
        # The quit question in its box over rows 7 to 11, answered with Enter.
        pane.send_keys("q")
        lines = pane.wait_for_text("Confirm Quitting (Y/N) [Y]")
        self.assertIn("[ Quit ]", lines[6])
        self.assertIn("Confirm Quitting", lines[8])
        pane.send_keys("Enter")
        self.assertEqual(pane.wait_dead(), 0)


if __name__ == "__main__":
    e2e_common.main()
