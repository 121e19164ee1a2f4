"""H in a real terminal: the characters that differ in every pair of rows in view are drawn in
the highlight colours (the main colours on the highlighted current rows), H again takes them
away, and W on the configuration screen keeps the choice on the eighteenth line of the
configuration file, so that the next start shows the marks at once."""

import os

import e2e_common
from e2e_common import ProgramCase, wait_comparison
from tmux_harness import wait_for

MAIN = (7, 0)    # light grey on black, the built-in main colours (ANSI numbers)
HILITE = (0, 7)  # black on light grey, the built-in highlight colours
MARKS_ON_LINE = "True    Mark Every Differing Character in View (T/F)"

# File 2 has an X inserted in every line: "row 5 aXbc" against "row 5 abc".
LINES = 100


class Marks(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        for name, text in (("a.txt", "row %d abc\n"), ("b.txt", "row %d aXbc\n")):
            with open(os.path.join(directory, name), "w") as f:
                f.writelines(text % i for i in range(1, LINES + 1))

    def tearDown(self):
        path = os.path.join(self.dir, "MirrPane.cnf")
        if os.path.exists(path):
            os.remove(path)

    def start(self, switches=("-x",)):
        """The program on the two files in the text view (the built-in settings give hex, the
        file that W writes text); waits for the comparison screen."""
        pane = self.tmux.new_pane([e2e_common.ARGS.program, *switches, "a.txt", "b.txt"], 80, 25,
                                  cwd=self.dir, env={"MP": "/nonexistent"})
        wait_comparison(pane, "row 10 aXbc")
        return pane

    @staticmethod
    def colours(pane, x, y):
        """The (foreground, background) of the cell in column x, row y (both from 1)."""
        cell = pane.capture_cells()[y - 1][x - 1]
        return cell.fg, 0 if cell.bg is None else cell.bg

    def wait_marks(self, pane, shown):
        """Waits until the X of file 2's current row (row 13) and of the row below it (row 14),
        column 8, are marked (or plain when not `shown`); the rest of those rows stays as it
        was."""
        current, other = (MAIN, HILITE) if shown else (HILITE, MAIN)
        expected = {(8, 13): current, (8, 14): other, (7, 13): HILITE, (9, 14): MAIN,
                    (8, 11): HILITE, (8, 10): MAIN}
        wait_for(lambda: all(self.colours(pane, x, y) == c for (x, y), c in expected.items()),
                 "the marks %s" % ("shown" if shown else "gone"))

    def test_h_marks_the_differences_and_takes_them_away(self):
        pane = self.start()
        self.wait_marks(pane, False)
        pane.send_keys("H")
        self.wait_marks(pane, True)
        # A move of file 2 alone pairs its rows with file 1's next ones: "row 2 aXbc" against
        # "row 1 abc" differ in the digit as well.
        pane.send_keys("PgDn")
        wait_for(lambda: self.colours(pane, 5, 13) == MAIN and self.colours(pane, 8, 13) == MAIN,
                 "the marks of the new pairs")
        pane.send_keys("PgUp", "H")
        self.wait_marks(pane, False)
        self.quit_program(pane)

    def test_the_configuration_file_keeps_the_marks(self):
        pane = self.start()
        pane.send_keys("H", "C")
        pane.wait_for_text("Configuration Function")
        pane.send_keys("W")
        wait_comparison(pane, "row 10 aXbc")
        config = os.path.join(self.dir, "MirrPane.cnf")
        wait_for(lambda: os.path.exists(config), "the configuration file written")
        with open(config, newline="") as f:
            lines = f.read().split("\r\n")
        self.assertEqual(lines[17], MARKS_ON_LINE)
        self.assertEqual(lines[-1], "")
        self.quit_program(pane)
        # The file says text view: no switch this time, and the marks are there from the start.
        pane = self.start(switches=())
        self.wait_marks(pane, True)
        self.quit_program(pane)


if __name__ == "__main__":
    e2e_common.main()
